#include "shell/pictures/decode_memory.h"

#include <cstdlib>

#include "shell/library/files_platform.h"
#include "shell/pictures/page_touch.h"
#include "shell/pictures/picture_store_limit.h"

namespace {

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
      // Freed first because the old contents are not needed. If malloc fails, bytes becomes 0, so
      // the next call allocates again instead of lending a null block.
      std::free(block);
      block = static_cast<uint8_t*>(std::malloc(wanted));
      bytes = block ? wanted : 0;
      TouchPages(block, static_cast<int64_t>(bytes));  // kept for the thread's run: its pages come in once
    }
    if (block) lent = true;
    return block;
  }
};
thread_local KeptBlock kept_pixels;
thread_local KeptBlock kept_file;

void GiveBackKeptPixels(DecodedBuffer*) { kept_pixels.lent = false; }
void FreePixels(DecodedBuffer* buffer) { std::free(buffer->pixels); }

}  // namespace

bool ReadWholeFile(const char* path, int64_t limit, FileInMemory* file) {
  bool changed = false;
  return ReadWholeFile(path, -1, limit, file, &changed);
}

bool ReadWholeFile(const char* path, int64_t expected_bytes, int64_t limit, FileInMemory* file, bool* changed) {
  *file = FileInMemory{};
  *changed = false;
  const bool known = expected_bytes >= 0;
  int64_t expected = expected_bytes, write_time = 0;
  if (!known && !QueryFileStamp(path, &expected, &write_time)) return false;
  if (expected <= 0 || expected > limit) return false;
  // A known size is read with one byte of room beyond it: a file that grew since fills it, one that shrank
  // falls short, and either way one read tells, without a second look at the file.
  const int64_t wanted = known ? expected + 1 : expected;
  uint8_t* bytes = kept_file.Lend(static_cast<size_t>(wanted), KeptFileBytes);
  const bool kept = bytes != nullptr;
  if (!bytes) bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(wanted)));
  if (!bytes) return false;
  int64_t read = 0;
  while (read < wanted) {
    const int asked = static_cast<int>(wanted - read);
    const int got = ReadFileBytes(path, read, bytes + read, asked);
    if (got <= 0) break;
    read += got;
    if (known && got < asked) break;  // the end of the file
  }
  *file = FileInMemory{bytes, read, kept};
  if (known && read != expected) {
    *changed = true;
    GiveBackFile(file);
    return false;
  }
  if (read > 0) return true;
  GiveBackFile(file);
  return false;
}

void GiveBackFile(FileInMemory* file) {
  if (file->kept) {
    kept_file.lent = false;
  } else {
    std::free(file->bytes);
  }
  *file = FileInMemory{};
}

uint8_t* ReservePixels(int32_t width, int32_t height, DecodedBuffer* out) {
  if (!PictureFitsStore(width, height)) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  uint8_t* pixels = kept_pixels.Lend(bytes, KeptPixelBytes);
  out->release = GiveBackKeptPixels;
  if (!pixels) {
    pixels = static_cast<uint8_t*>(std::malloc(bytes));
    out->release = FreePixels;
  }
  if (!pixels) {
    out->release = nullptr;
    return nullptr;
  }
  out->pixels = pixels;
  return pixels;
}
