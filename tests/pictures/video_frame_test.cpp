// The portable half of a video's thumbnail: the moment its frame is read from, and the conversion of a
// decoder's frame (NV12 and the other layouts) to the store's B, G, R, x pixels, bottom row first.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/pictures/video_frame.h"

namespace {

constexpr int64_t Second = VideoTicksPerSecond;

TEST(VideoFramePosition, ATenthInForAClipThatSeeksAndTheFirstFrameOtherwise) {
  struct Case {
    int64_t duration;
    int canSeek;
    int64_t position;
  } cases[] = {
      {10 * Second, 1, Second},          // a phone clip: a second in
      {2 * 3600 * Second, 1, 720 * Second},  // a film: twelve minutes in
      {Second, 1, Second / 10},          // just long enough
      {Second - 1, 1, 0},                // a short clip
      {0, 1, 0},                         // no length known
      {-5, 1, 0},
      {10 * Second, 0, 0},               // a stream that cannot seek
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    EXPECT_EQ(ChooseFramePosition(c.duration, c.canSeek), c.position);
  }
}

TEST(VideoFramePosition, FramesAreDecodedOnTowardsTheMomentButNotForever) {
  // A seek that lands on the key frame before the moment reads on; one at or past it stops.
  EXPECT_EQ(FrameReachedPosition(0, Second, 1), 0);
  EXPECT_EQ(FrameReachedPosition(Second - 1, Second, 24), 0);
  EXPECT_EQ(FrameReachedPosition(Second, Second, 25), 1);
  EXPECT_EQ(FrameReachedPosition(Second + 800000, Second, 1), 1);
  // From the start every frame is the one.
  EXPECT_EQ(FrameReachedPosition(0, 0, 1), 1);
  // A clip whose key frames lie far apart, or whose time stamps never reach the moment.
  EXPECT_EQ(FrameReachedPosition(0, Second, MaxFramesTowardsPosition - 1), 0);
  EXPECT_EQ(FrameReachedPosition(0, Second, MaxFramesTowardsPosition), 1);
}

struct Yuv {
  uint8_t y, u, v;
};
struct Bgr {
  int b, g, r;
};

// An NV12 frame of width x height, each 2 x 2 block one colour given top row first, left to right.
std::vector<uint8_t> Nv12(int width, int height, const std::vector<Yuv>& blocks, int pitch = 0, int rows = 0) {
  if (!pitch) pitch = (width + 1) / 2 * 2;
  if (!rows) rows = height;
  const int block_columns = (width + 1) / 2;
  std::vector<uint8_t> frame(static_cast<size_t>(pitch) * rows + static_cast<size_t>(pitch) * ((rows + 1) / 2), 0xEE);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) frame[y * pitch + x] = blocks[(y / 2) * block_columns + x / 2].y;
  for (int y = 0; y < (height + 1) / 2; y++)
    for (int x = 0; x < block_columns; x++) {
      frame[pitch * rows + y * pitch + 2 * x] = blocks[y * block_columns + x].u;
      frame[pitch * rows + y * pitch + 2 * x + 1] = blocks[y * block_columns + x].v;
    }
  return frame;
}

VideoFrame Frame(VideoPixelFormat format, const std::vector<uint8_t>& bytes, int width, int height) {
  VideoFrame frame = {};
  frame.format = format;
  frame.bytes = bytes.data();
  frame.length = static_cast<int64_t>(bytes.size());
  frame.width = width;
  frame.height = height;
  frame.matrix = YuvMatrixBt601;
  return frame;
}

// Pixel (x, y) of a converted picture, y counted from the top row.
Bgr At(const std::vector<uint8_t>& out, int width, int height, int x, int y) {
  const uint8_t* p = &out[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
  return {p[0], p[1], p[2]};
}

void ExpectNear(const Bgr& seen, const Bgr& wanted, int tolerance = 2) {
  EXPECT_NEAR(seen.b, wanted.b, tolerance);
  EXPECT_NEAR(seen.g, wanted.g, tolerance);
  EXPECT_NEAR(seen.r, wanted.r, tolerance);
}

TEST(VideoFrameConversion, KnownColoursOfEachMatrixAndRange) {
  struct Case {
    const char* what;
    YuvMatrix matrix;
    int fullRange;
    Yuv yuv;
    Bgr bgr;
  } cases[] = {
      {"studio black", YuvMatrixBt601, 0, {16, 128, 128}, {0, 0, 0}},
      {"studio white", YuvMatrixBt601, 0, {235, 128, 128}, {255, 255, 255}},
      {"below black clamps", YuvMatrixBt601, 0, {0, 128, 128}, {0, 0, 0}},
      {"601 red", YuvMatrixBt601, 0, {81, 90, 240}, {0, 0, 255}},
      {"601 green", YuvMatrixBt601, 0, {145, 54, 34}, {0, 255, 0}},
      {"601 blue", YuvMatrixBt601, 0, {41, 240, 110}, {255, 0, 0}},
      {"709 red", YuvMatrixBt709, 0, {63, 102, 240}, {0, 0, 255}},
      {"709 green", YuvMatrixBt709, 0, {173, 42, 26}, {0, 255, 0}},
      {"709 blue", YuvMatrixBt709, 0, {32, 240, 118}, {255, 0, 0}},
      {"full-range grey", YuvMatrixBt601, 1, {128, 128, 128}, {128, 128, 128}},
      {"full-range 601 red", YuvMatrixBt601, 1, {76, 85, 255}, {0, 0, 254}},
      {"full-range 709 red", YuvMatrixBt709, 1, {54, 99, 255}, {0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = Nv12(2, 2, {c.yuv});
    VideoFrame frame = Frame(VideoPixelsNv12, bytes, 2, 2);
    frame.matrix = c.matrix;
    frame.fullRange = c.fullRange;
    std::vector<uint8_t> out(16, 0x55);
    ASSERT_EQ(ConvertVideoFrame(frame, out.data()), 1);
    ExpectNear(At(out, 2, 2, 1, 1), c.bgr);
    EXPECT_EQ(out[3], 0);
  }
}

TEST(VideoFrameConversion, Nv12RowsComeOutBottomFirstWithEachChromaPairOnItsTwoByTwoBlock) {
  // 6 x 4 with odd block counts along neither side; then 5 x 3, whose last column and row of blocks are
  // halves. Every block a colour of its own: red, green, blue on top, white, black, red below.
  const Yuv red = {81, 90, 240}, green = {145, 54, 34}, blue = {41, 240, 110}, white = {235, 128, 128},
            black = {16, 128, 128};
  const Bgr bgr[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 255}};
  for (int width : {6, 5}) {
    const int height = width == 6 ? 4 : 3;
    SCOPED_TRACE(width);
    const std::vector<uint8_t> bytes = Nv12(width, height, {red, green, blue, white, black, red});
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    ASSERT_EQ(ConvertVideoFrame(Frame(VideoPixelsNv12, bytes, width, height), out.data()), 1);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        ExpectNear(At(out, width, height, x, y), bgr[(y / 2) * 3 + x / 2]);
      }
  }
}

TEST(VideoFrameConversion, PaddedRowsAndAPaddedPlaneAreSkipped) {
  // A decoder's 1080-row frame comes in 1088 rows: the chroma plane starts after the padding, which only
  // the buffer's length tells when the media type does not. Here 4 x 2 in rows of 16 bytes, 16 rows tall.
  const std::vector<uint8_t> bytes = Nv12(4, 2, {{81, 90, 240}, {41, 240, 110}}, 16, 16);
  VideoFrame frame = Frame(VideoPixelsNv12, bytes, 4, 2);
  frame.pitch = 16;
  std::vector<uint8_t> out(4 * 2 * 4);
  ASSERT_EQ(ConvertVideoFrame(frame, out.data()), 1);
  ExpectNear(At(out, 4, 2, 0, 0), {0, 0, 255});
  ExpectNear(At(out, 4, 2, 3, 1), {255, 0, 0});
  // The same rows given by the media type.
  frame.planeRows = 16;
  std::vector<uint8_t> again(out.size());
  ASSERT_EQ(ConvertVideoFrame(frame, again.data()), 1);
  EXPECT_EQ(again, out);
}

TEST(VideoFrameConversion, PlanarPackedAndRgbLayouts) {
  // 2 x 2, top row red, bottom row blue (4:2:2 and RGB keep each row's own colour).
  const uint8_t red_y = 81, red_u = 90, red_v = 240;
  // I420: Y, then U, then V; YV12 the same with V first.
  const std::vector<uint8_t> i420 = {red_y, red_y, red_y, red_y, red_u, red_v};
  const std::vector<uint8_t> yv12 = {red_y, red_y, red_y, red_y, red_v, red_u};
  // YUY2: Y0 U Y1 V a pair of pixels, a row each.
  const std::vector<uint8_t> yuy2 = {81, 90, 81, 240, 41, 240, 41, 110};
  // RGB32 top-down and bottom-up: B, G, R, x.
  const std::vector<uint8_t> rgb_top = {0, 0, 255, 9, 0, 0, 255, 9, 255, 0, 0, 9, 255, 0, 0, 9};
  const std::vector<uint8_t> rgb_bottom = {255, 0, 0, 9, 255, 0, 0, 9, 0, 0, 255, 9, 0, 0, 255, 9};
  struct Case {
    const char* what;
    VideoPixelFormat format;
    const std::vector<uint8_t>* bytes;
    int bottomRowFirst;
    Bgr top, bottom;
  } cases[] = {
      {"I420", VideoPixelsI420, &i420, 0, {0, 0, 255}, {0, 0, 255}},
      {"YV12", VideoPixelsYv12, &yv12, 0, {0, 0, 255}, {0, 0, 255}},
      {"YUY2", VideoPixelsYuy2, &yuy2, 0, {0, 0, 255}, {255, 0, 0}},
      {"RGB32", VideoPixelsRgb32, &rgb_top, 0, {0, 0, 255}, {255, 0, 0}},
      {"RGB32 bottom-up", VideoPixelsRgb32, &rgb_bottom, 1, {0, 0, 255}, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoFrame frame = Frame(c.format, *c.bytes, 2, 2);
    frame.bottomRowFirst = c.bottomRowFirst;
    std::vector<uint8_t> out(16);
    ASSERT_EQ(ConvertVideoFrame(frame, out.data()), 1);
    ExpectNear(At(out, 2, 2, 1, 0), c.top);
    ExpectNear(At(out, 2, 2, 0, 1), c.bottom);
    EXPECT_EQ(out[3], 0);
  }
}

TEST(VideoFrameConversion, ABufferTooShortForItsFrameIsRefusedWithTheOutputUntouched) {
  const std::vector<uint8_t> nv12 = Nv12(4, 4, {{81, 90, 240}, {81, 90, 240}, {81, 90, 240}, {81, 90, 240}});
  struct Case {
    const char* what;
    VideoPixelFormat format;
    int64_t length;
    int width, height, pitch;
  } cases[] = {
      {"one chroma byte short", VideoPixelsNv12, 23, 4, 4, 0},
      {"no chroma", VideoPixelsNv12, 16, 4, 4, 0},
      {"pitch below the width", VideoPixelsNv12, 24, 4, 4, 3},
      {"rows past the buffer", VideoPixelsYuy2, 24, 4, 4, 0},
      {"RGB rows past the buffer", VideoPixelsRgb32, 24, 2, 4, 0},
      {"no width", VideoPixelsNv12, 24, 0, 4, 0},
      {"negative height", VideoPixelsNv12, 24, 4, -4, 0},
      {"unknown layout", static_cast<VideoPixelFormat>(99), 24, 4, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoFrame frame = Frame(c.format, nv12, c.width, c.height);
    frame.length = c.length;
    frame.pitch = c.pitch;
    std::vector<uint8_t> out(64, 0x55);
    EXPECT_EQ(ConvertVideoFrame(frame, out.data()), 0);
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0x55));
  }
  // Rows the media type claims beyond what the buffer holds.
  VideoFrame frame = Frame(VideoPixelsNv12, nv12, 4, 4);
  frame.planeRows = 8;
  std::vector<uint8_t> out(64);
  EXPECT_EQ(ConvertVideoFrame(frame, out.data()), 0);
}

TEST(VideoFrameConversion, HighDefinitionIsTakenForBt709WhenTheTypeDoesNotSay) {
  EXPECT_EQ(DefaultYuvMatrix(480), YuvMatrixBt601);
  EXPECT_EQ(DefaultYuvMatrix(576), YuvMatrixBt601);
  EXPECT_EQ(DefaultYuvMatrix(720), YuvMatrixBt709);
  EXPECT_EQ(DefaultYuvMatrix(1080), YuvMatrixBt709);
}

}  // namespace
