// The WebP codec with any file contents, through the probe and the kind table as the grid and the store use
// them, at a cell's reduction or the full size as the last byte picks: every error of the library ends in a
// refusal (no crash, nothing read or written outside the buffers), a claim beyond the store is never decoded,
// and a decoded picture has a real size within the store and no larger than the header claims.
#include <cstdint>
#include <vector>

#include "fuzz/fuzzed_file.h"
#include "fuzz/fuzzed_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckCodecOnBytes(data, size, "D:\\fuzz\\input.webp");
  return 0;
}
