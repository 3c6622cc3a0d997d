// The codec of the HEIF family (libheif with libde265 and dav1d) with any file contents, through the probe and
// the kind table, once under a HEIC name and once under an AVIF one: every error of the libraries ends in a
// refusal, a claim beyond the store is never decoded, and a decoded picture has a real size within the store.
// The probe's box walk (the primary item, its size, a grid's tiles) runs on every input too. The last byte's
// reduction reaches the thumbnail item of a file that has one.
#include <cstdint>

#include "fuzz/fuzzed_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckCodecOnBytes(data, size, "D:\\fuzz\\input.heic");
  CheckCodecOnBytes(data, size, "D:\\fuzz\\input.avif");
  return 0;
}
