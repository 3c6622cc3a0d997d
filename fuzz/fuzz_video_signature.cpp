// The video kind's container test with any file contents: it reads nothing outside what the file gives it,
// reads through its window, gives the same answer twice, agrees with the probe of the table of kinds, and
// depends on the file's first bytes only (zeros after its end change nothing).
#include <cstdint>
#include <vector>

#include "fuzz/fuzzed_file.h"
#include "shell/pictures/picture_kinds.h"
#include "shell/pictures/video_container.h"

namespace {

VideoContainer ContainerOf(FuzzedFile& file) {
  WindowedReader head(file);
  return VideoContainerOf(head);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  FuzzedFile file(copy.data(), copy.size());
  const VideoContainer first = ContainerOf(file);
  Require(file.reads <= 2, "the test reads through its window");
  Require(ContainerOf(file) == first, "the same file gives the same answer");
  // The probe tests the picture kinds first; a file of none of them that shows a container is a video.
  FuzzedFile probed(copy.data(), copy.size());
  const PictureProbe probe = ProbePicture(probed);
  Require(first != VideoContainerNone || probe.type != PictureTypeVideo, "the probe finds no video the test denies");
  Require(probe.type != PictureTypeNone || first == VideoContainerNone, "a container is no file of no kind");
  std::vector<uint8_t> longer = copy;
  longer.resize(copy.size() + 1024, 0);
  FuzzedFile padded(longer.data(), longer.size());
  Require(ContainerOf(padded) == first, "the answer rests on the bytes the file has");
  return 0;
}
