// The picture samplers on the i686 build, whose floats run on the x87 unit with 80-bit intermediates: the
// accumulated source positions must still follow the single-precision sums, so every sample count here
// is the one the native (SSE) build gets. A count that drifts by one moves a picture's last block onto or
// off the frame lines and changes which source pixels are shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/render/picture_drawing.h"
#include "shell/render/screens.h"

namespace {

class SamplingOnWindows : public ::testing::Test {
 protected:
  void SetUp() override { ResetAppState(); }
  void TearDown() override { ResetAppState(); }

  // A frame of the given size (no window: the samplers only write pixels) and a picture of non-black
  // pixels, bottom row first, in a store of its own.
  void Use(int frame_width, int frame_height, int picture_width, int picture_height) {
    App.LogicalWidth = frame_width;
    App.LogicalHeight = frame_height;
    const size_t frame_bytes = static_cast<size_t>(frame_width) * frame_height * 4;
    App.ScreenBuffer = static_cast<uint8_t*>(std::calloc(frame_bytes, 1));
    App.HitMap = static_cast<int32_t*>(std::calloc(static_cast<size_t>(frame_width) * frame_height, 4));
    const size_t picture_bytes = static_cast<size_t>(picture_width) * picture_height * 4;
    App.Loader.pixels = static_cast<uint8_t*>(std::malloc(picture_bytes));
    std::memset(App.Loader.pixels, 200, picture_bytes);
    App.PictureInfo.width = picture_width;
    App.PictureInfo.height = picture_height;
    App.PictureInfo.bitsPerPixel = 32;
  }
  // Inked pixels along the bottom row.
  int InkedAlongBottom() const {
    int count = 0;
    for (int x = 0; x < App.LogicalWidth; x++) count += App.ScreenBuffer[x * 4 + 3] != 0;
    return count;
  }
};

// The small preview's step m / 50 gives 50 samples on the longer side, or 51 where the float sums fall
// just short of the picture's edge.
TEST_F(SamplingOnWindows, SmallPreviewSampleCounts) {
  struct Case {
    int longer, samples;
  };
  // 175, 325, 350, 649 and 1279 are among the sizes where sums kept in 80 bits give the other count.
  const Case cases[] = {{1, 51},   {2, 51},    {11, 50},   {100, 50},  {101, 51},  {175, 51},  {199, 51},
                        {200, 50}, {325, 51},  {350, 51},  {400, 50},  {649, 51},  {1000, 50}, {1279, 50},
                        {1600, 50}, {3000, 51}, {4999, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longer);
    ResetAppState();
    Use(120, 4, c.longer, 1);
    DrawSmallPreview(0, 0);
    EXPECT_EQ(InkedAlongBottom(), 2 * c.samples);
  }
}

// Steps that are not exact in binary drift away from i x step as they accumulate; the sample counts
// are those of the float sums.
TEST_F(SamplingOnWindows, PreviewWalkFollowsTheFloatSums) {
  struct Case {
    float step;
    int length, samples;
  };
  // The last three come out as 13334, 10000 and 17636 when the sums are kept in 80 bits.
  const Case cases[] = {{0.3f, 97, 324},    {0.7f, 1000, 1429},  {1.7f, 1000, 589},
                        {0.3f, 4000, 13332}, {0.1f, 1000, 10001}, {0.7f, 12345, 17633}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " over " << c.length);
    ResetAppState();
    Use(17700, 4, c.length, 1);
    DrawPictureSamples(0, 0, c.step, 1);
    EXPECT_EQ(InkedAlongBottom(), c.samples);
  }
}

}  // namespace
