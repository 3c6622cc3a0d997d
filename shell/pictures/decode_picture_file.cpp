#include "shell/pictures/decode_picture_file.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "shell/library/files_platform.h"
#include "shell/library/texture_loader.h"
#include "shell/pictures/jpeg_turbo_decoder.h"

namespace {

std::atomic<int> jpegs_to_platform{0};

bool IsAddress(const char* path) { return std::strstr(path, "http://") != nullptr; }

// The whole file in one heap block, as the memory source of libjpeg-turbo reads it; null when it cannot be
// read, is empty or is larger than JpegFileBytes. A file that shrinks while it is read gives what was read.
uint8_t* ReadWholeFile(const char* path, int64_t* size) {
  int64_t expected = 0, write_time = 0;
  if (!QueryFileStamp(path, &expected, &write_time) || expected <= 0 || expected > JpegFileBytes) return nullptr;
  uint8_t* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(expected)));
  if (!bytes) return nullptr;
  int64_t read = 0;
  while (read < expected) {
    const int got = ReadFileBytes(path, read, bytes + read, static_cast<int>(expected - read));
    if (got <= 0) break;
    read += got;
  }
  if (read <= 0) {
    std::free(bytes);
    return nullptr;
  }
  *size = read;
  return bytes;
}

struct Room {
  uint8_t* pixels;
};

uint8_t* ReserveRoom(void* owner, int32_t width, int32_t height) {
  Room* room = static_cast<Room*>(owner);
  if (!PictureFitsStore(width, height)) return nullptr;
  room->pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
  return room->pixels;
}

// 1 decoded into out; 0 refused for good (too large: out measured); -1 for the platform's decoder to try.
int DecodeWithJpegTurbo(const char* path, int32_t scale_eighths, DecodedBuffer* out) {
  int64_t size = 0;
  uint8_t* file = ReadWholeFile(path, &size);
  if (!file) return -1;
  Room room = {nullptr};
  const JpegTarget target = {ReserveRoom, &room};
  const JpegLimits limits = {PictureStorePixels, JpegLibraryBytes};
  JpegPicture picture;
  const JpegOutcome outcome = DecodeJpeg(file, static_cast<size_t>(size), scale_eighths, limits, target, &picture);
  std::free(file);
  if (outcome == JpegDecoded) {
    out->pixels = room.pixels;
    out->width = picture.width;
    out->height = picture.height;
    out->measured = 1;
    out->heapPixels = 1;
    return 1;
  }
  std::free(room.pixels);
  if (outcome == JpegTooLarge) {
    out->width = picture.storedWidth;
    out->height = picture.storedHeight;
    out->measured = picture.measured;
    return 0;
  }
  return -1;
}

}  // namespace

int DecodePictureFile(const char* path, int32_t scale_eighths, DecodedBuffer* out) {
  *out = DecodedBuffer{};
  if (!path) return 0;
  int32_t loaded = 0;
  if (PictureTypeOfName(path, &loaded) == PictureTypeJpeg && !IsAddress(path) && !jpegs_to_platform.load()) {
    const int result = DecodeWithJpegTurbo(path, scale_eighths, out);
    if (result >= 0) return result;
    *out = DecodedBuffer{};
  }
  return DecodeToBuffer(path, CodecFor(path), out);
}

void SendJpegsToPlatform(int platform) { jpegs_to_platform.store(platform ? 1 : 0); }

void ReleasePictureFile(DecodedBuffer* buffer) {
  if (buffer->heapPixels) {
    std::free(buffer->pixels);
    *buffer = DecodedBuffer{};
    return;
  }
  ReleaseDecodedBuffer(buffer);
}
