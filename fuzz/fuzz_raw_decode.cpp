// The camera RAW codec (LibRaw) with any file contents, through the probe and the kind table as the grid and the
// store use them, at a cell's reduction or the full size as the last byte picks: every error of the library ends
// in a refusal (no crash, nothing read or written outside the buffers), and a decoded picture has a real size
// within the store. The seeds are DNG files with and without a JPEG preview (fuzz/make_seeds.py).
#include <cstdint>

#include "fuzz/fuzzed_codec.h"
#include "fuzz/fuzzed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckCodecOnBytes(data, size, "D:\\fuzz\\input.dng");
  return 0;
}
