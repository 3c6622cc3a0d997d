#pragma once
// What the fuzz targets over file contents share: a property check that stops the run, and a file whose
// reads hand out exact-size copies of the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/pictures/picture_header.h"

inline void Require(bool holds, const char* what) {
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
