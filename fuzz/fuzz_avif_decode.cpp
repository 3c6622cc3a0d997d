// The AVIF codec (libavif with dav1d) with any file contents, through the probe and the kind table: every
// error of the libraries ends in a refusal, a claim beyond the store is never decoded, and a decoded picture has
// a real size within the store. The probe's box walk (size, rotation, mirror) runs on every input too.
#include <cstdint>

#include "fuzz/fuzzed_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckCodecOnBytes(data, size, "D:\\fuzz\\input.avif");
  return 0;
}
