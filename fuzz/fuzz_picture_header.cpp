// The header reader with any file contents: it must read nothing outside what the file gives it, give
// the same answer twice, read through its window (never a read per byte), and refuse only a known claim
// of more pixels than the picture store holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/library/picture_header.h"
#include "shell/library/texture_loader.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

// Hands out exact-size copies, so that AddressSanitizer sees any read past what was returned.
class FuzzedFile : public ByteSource {
 public:
  FuzzedFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    reads++;
    Require(offset >= 0 && count >= 0, "reads ask for a real range");
    if (static_cast<uint64_t>(offset) >= size_) return 0;
    size_t copied = size_ - static_cast<size_t>(offset);
    if (copied > static_cast<size_t>(count)) copied = static_cast<size_t>(count);
    std::memcpy(out, data_ + offset, copied);
    return static_cast<int>(copied);
  }
  int reads = 0;

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  FuzzedFile file(copy.data(), copy.size());
  ClaimedSize first = ReadClaimedSize(file);
  Require(file.reads <= static_cast<int>(size / 1024) + 8, "the reader reads through its window");
  ClaimedSize second = ReadClaimedSize(file);
  Require(first.known == second.known && first.width == second.width && first.height == second.height,
          "the same file gives the same claim");
  int refused = ClaimsMoreThanStore(file);
  // Sides reach 2^32 - 1; in long double their product is exact enough to compare with 10^8.
  bool over = first.known && first.width > 0 && first.height > 0 &&
              static_cast<long double>(first.width) * first.height > PictureStorePixels;
  Require(refused == (over ? 1 : 0), "only a known claim above the store is refused");
  return 0;
}
