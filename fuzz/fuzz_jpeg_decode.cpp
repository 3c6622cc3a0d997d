// The JPEG decoder with any file contents, at the scale the last byte picks: every error of the library must
// end in a refusal (no exit, no crash, nothing read or written outside the buffers), room is asked for at most
// once and only for a size within the limit, and a decoded picture has the scaled size of what its header
// claims with every one of its pixels written.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzed_file.h"
#include "shell/pictures/jpeg_turbo_decoder.h"

namespace {

// Small limits, so that a header claiming a large picture is refused at once and no input runs for long.
constexpr JpegLimits FuzzLimits = {1 << 20, 16 << 20, false};
constexpr uint8_t Unwritten = 0x5A;

struct Room {
  std::vector<uint8_t> pixels;
  int reserves = 0;
};

uint8_t* Reserve(void* owner, int32_t width, int32_t height) {
  Room* room = static_cast<Room*>(owner);
  room->reserves++;
  Require(width > 0 && height > 0, "room is asked for a real size");
  Require(static_cast<int64_t>(width) * height <= FuzzLimits.maxPixels, "room is asked for within the limit");
  room->pixels.assign(static_cast<size_t>(width) * height * 4, Unwritten);
  return room->pixels.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t scale = size > 0 ? 1 << (data[size - 1] & 3) : JpegFullScale;
  Room room;
  const JpegTarget target = {Reserve, &room, 0};
  JpegPicture picture;
  const JpegOutcome outcome = DecodeJpeg(data, size, scale, FuzzLimits, target, &picture);
  Require(room.reserves <= 1, "room is asked for once");
  if (outcome != JpegDecoded) {
    Require(picture.pixels == nullptr, "a refusal hands back no pixels");
    return 0;
  }
  Require(picture.measured == 1, "a decoded picture was measured");
  Require(picture.width == JpegScaledSide(picture.storedWidth, scale) &&
              picture.height == JpegScaledSide(picture.storedHeight, scale),
          "the decoded size is the stored size at the scale");
  Require(picture.pixels == room.pixels.data() &&
              room.pixels.size() == static_cast<size_t>(picture.width) * picture.height * 4,
          "the pixels are in the room given");
  // The fourth byte of each pixel is set by every conversion: one still unwritten is a row never decoded.
  for (size_t i = 3; i < room.pixels.size(); i += 4) Require(room.pixels[i] == 255, "every pixel is written");
  return 0;
}
