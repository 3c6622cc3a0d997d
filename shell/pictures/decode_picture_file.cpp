#include "shell/pictures/decode_picture_file.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "shell/library/files_platform.h"
#include "shell/pictures/texture_loader.h"
#include "shell/pictures/jpeg_turbo_decoder.h"

namespace {

std::atomic<int> jpegs_to_platform{0};

bool IsAddress(const char* path) { return std::strstr(path, "http://") != nullptr; }

// The thread's decode buffers, kept from one decode to the next for pictures of up to KeptPixelBytes (and
// files of up to KeptFileBytes): under Wine the pages of a fresh block cost more than the decode itself (a
// 4000 x 3000 photo decoded in 83 ms into pages already in place, in 270-350 ms into new ones, each page
// faulted in as the decoder first writes it). Each is lent to one decode at a time; freed when the thread ends.
constexpr size_t KeptPixelBytes = 100u << 20;  // a photo of 24 megapixels
constexpr size_t KeptFileBytes = 32u << 20;

struct KeptBlock {
  uint8_t* block = nullptr;
  size_t bytes = 0;
  bool lent = false;
  ~KeptBlock() { std::free(block); }

  // The kept block, grown to bytes, or null when it is lent or would be larger than limit.
  uint8_t* Lend(size_t wanted, size_t limit) {
    if (lent || wanted > limit) return nullptr;
    if (bytes < wanted) {
      std::free(block);
      block = static_cast<uint8_t*>(std::malloc(wanted));
      bytes = block ? wanted : 0;
    }
    if (block) lent = true;
    return block;
  }
};
thread_local KeptBlock kept_pixels;
thread_local KeptBlock kept_file;

enum PixelOwner : int32_t { OwnedByPlatform = 0, OwnedByHeap = 1, OwnedByThread = 2, OwnedByCaller = 3 };

struct Room {
  uint8_t* pixels;
  PixelOwner owner;
  uint8_t* given;     // the caller's own room, used when the picture fits it (DecodePictureFileInto)
  size_t givenBytes;
};

uint8_t* ReserveRoom(void* owner, int32_t width, int32_t height) {
  Room* room = static_cast<Room*>(owner);
  if (!PictureFitsStore(width, height)) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (room->given && bytes <= room->givenBytes) {
    room->pixels = room->given;
    room->owner = OwnedByCaller;
    return room->pixels;
  }
  room->pixels = kept_pixels.Lend(bytes, KeptPixelBytes);
  if (room->pixels) {
    room->owner = OwnedByThread;
    return room->pixels;
  }
  room->owner = OwnedByHeap;
  room->pixels = static_cast<uint8_t*>(std::malloc(bytes));
  return room->pixels;
}

// The whole file in one block (the thread's kept one when it fits), as the memory source of libjpeg-turbo
// reads it; null when it cannot be read, is empty or is larger than JpegFileBytes. A file that shrinks while it
// is read gives what was read. *kept says whether the block is the thread's (GiveBackFile).
uint8_t* ReadWholeFile(const char* path, int64_t* size, bool* kept) {
  int64_t expected = 0, write_time = 0;
  if (!QueryFileStamp(path, &expected, &write_time) || expected <= 0 || expected > JpegFileBytes) return nullptr;
  uint8_t* bytes = kept_file.Lend(static_cast<size_t>(expected), KeptFileBytes);
  *kept = bytes != nullptr;
  if (!bytes) bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(expected)));
  if (!bytes) return nullptr;
  int64_t read = 0;
  while (read < expected) {
    const int got = ReadFileBytes(path, read, bytes + read, static_cast<int>(expected - read));
    if (got <= 0) break;
    read += got;
  }
  *size = read;
  return bytes;
}

void GiveBackFile(uint8_t* bytes, bool kept) {
  if (kept) {
    kept_file.lent = false;
  } else {
    std::free(bytes);
  }
}

void GiveBack(uint8_t* pixels, int32_t owner) {
  if (owner == OwnedByThread) {
    kept_pixels.lent = false;
  } else if (owner == OwnedByHeap) {
    std::free(pixels);
  }
}

// 1 decoded into out; 0 refused for good (too large: out measured); -1 for the platform's decoder to try.
int DecodeWithJpegTurbo(const char* path, int32_t scale_eighths, uint8_t* given, size_t given_bytes,
                        DecodedBuffer* out) {
  int64_t size = 0;
  bool kept_file_block = false;
  uint8_t* file = ReadWholeFile(path, &size, &kept_file_block);
  if (!file) return -1;
  if (size <= 0) {
    GiveBackFile(file, kept_file_block);
    return -1;
  }
  Room room = {nullptr, OwnedByPlatform, given, given_bytes};
  const JpegTarget target = {ReserveRoom, &room};
  const JpegLimits limits = {PictureStorePixels, JpegLibraryBytes};
  JpegPicture picture;
  const JpegOutcome outcome = DecodeJpeg(file, static_cast<size_t>(size), scale_eighths, limits, target, &picture);
  GiveBackFile(file, kept_file_block);
  if (outcome == JpegDecoded) {
    out->pixels = room.pixels;
    out->width = picture.width;
    out->height = picture.height;
    out->measured = 1;
    out->portableOwner = room.owner;
    return 1;
  }
  GiveBack(room.pixels, room.owner);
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
  return DecodePictureFileInto(path, scale_eighths, nullptr, 0, out);
}

int DecodePictureFileInto(const char* path, int32_t scale_eighths, uint8_t* room, int64_t room_bytes,
                          DecodedBuffer* out) {
  *out = DecodedBuffer{};
  if (!path) return 0;
  int32_t loaded = 0;
  if (PictureTypeOfName(path, &loaded) == PictureTypeJpeg && !IsAddress(path) && !jpegs_to_platform.load()) {
    const int result =
        DecodeWithJpegTurbo(path, scale_eighths, room, room && room_bytes > 0 ? static_cast<size_t>(room_bytes) : 0, out);
    if (result >= 0) return result;
    *out = DecodedBuffer{};
  }
  return DecodeToBuffer(path, CodecFor(path), out);
}

void SendJpegsToPlatform(int platform) { jpegs_to_platform.store(platform ? 1 : 0); }

void ReleasePictureFile(DecodedBuffer* buffer) {
  if (buffer->portableOwner) {
    GiveBack(buffer->pixels, buffer->portableOwner);
    *buffer = DecodedBuffer{};
    return;
  }
  ReleaseDecodedBuffer(buffer);
}
