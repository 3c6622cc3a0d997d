// The header reader with any file contents: it must read nothing outside what the file gives it, give
// the same answer twice, read through its window (never a read per byte), and refuse only a known claim
// of more pixels than the picture store holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzzed_file.h"
#include "shell/pictures/picture_header.h"
#include "shell/pictures/picture_kinds.h"
#include "shell/pictures/picture_store_limit.h"

namespace {

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  FuzzedFile file(copy.data(), copy.size());
  ClaimedSize first = ReadClaimedSize(file);
  Require(file.reads <= static_cast<int>(size / 1024) + 8, "the reader reads through its window");
  ClaimedSize second = ReadClaimedSize(file);
  Require(first.known == second.known && first.width == second.width && first.height == second.height,
          "the same file gives the same claim");
  int refused = ClaimsMoreThanStore(ProbePicture(file));
  // Sides reach 2^32 - 1; in long double their product is exact enough to compare with 10^8.
  bool over = first.known && first.width > 0 && first.height > 0 &&
              static_cast<long double>(first.width) * first.height > PictureStorePixels;
  Require(refused == (over ? 1 : 0), "only a known claim above the store is refused");
  return 0;
}
