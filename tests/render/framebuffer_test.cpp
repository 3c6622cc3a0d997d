// Pixels, hit cells, lines, rectangles, the frame clear and whole-buffer copies.
#include <climits>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "shell/render/framebuffer.h"
#include "tests/support/shell_fixture.h"

namespace {
using Point = std::pair<int, int>;

// Each test starts on a 32 by 24 buffer and reads the results back from the raw memory in App.
// Rows run from y 0 upwards in memory, 128 bytes each, so (31, 23) lies at byte (23 * 32 + 31) * 4
// = 3068.
class FramebufferTest : public ShellTest {
 protected:
  static constexpr int W = 32, H = 24;
  void SetUp() override {
    ShellTest::SetUp();
    UseBuffers(W, H, 1);
  }
  const uint8_t* Pixel(int x, int y) const { return App.ScreenBuffer + (y * W + x) * 4; }
  // Every pixel whose alpha is set: what the primitives wrote into the cleared buffer.
  std::set<Point> Inked() const {
    // Alpha marks a written pixel because PutPixel sets it to 255 even for black, which a colour
    // test would miss. This holds only while untouched pixels have alpha 0.
    std::set<Point> points;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        if (Pixel(x, y)[3] != 0) points.insert({x, y});
    return points;
  }
  // Works on bytes, so one helper serves both the pixels and the hit cells, which also take 4
  // bytes each.
  bool AllZero(const void* data, size_t bytes) const {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; i++)
      if (p[i] != 0) return false;
    return true;
  }
};

TEST_F(FramebufferTest, PixelsOutsideTheBufferChangeNothing) {
  // {W, 0} is the case that needs a test on x itself: its index, 32, is still inside the buffer
  // and names the first pixel of row 1. The 1 << 30 values no longer fit an int once multiplied by
  // 4 or by W.
  const Point outside[] = {{W, 0}, {-1, 0}, {0, H}, {0, -1}, {-1, -1}, {W, H}, {1 << 30, 0}, {0, -(1 << 30)}};
  for (const Point& p : outside) {
    PutPixel(p.first, p.second, 1, 2, 3);
    SetHit(p.first, p.second, 77);
  }
  EXPECT_TRUE(AllZero(App.ScreenBuffer, W * H * 4));
  EXPECT_TRUE(AllZero(App.HitMap, W * H * 4));
}

TEST_F(FramebufferTest, TopRightPixelIsTheLastFourBytesAndColoursKeepTheirLowByte) {
  // Channels wrap and do not clamp: 0x1FF and -1 both become 0xFF, and 263 becomes 7, where a
  // clamp would give 255, 0 and 255.
  PutPixel(W - 1, H - 1, 0x1FF, -1, 256 + 7);
  const uint8_t* last = App.ScreenBuffer + W * H * 4 - 4;
  EXPECT_EQ(last[0], 0xFF);
  EXPECT_EQ(last[1], 0xFF);
  EXPECT_EQ(last[2], 7);
  EXPECT_EQ(last[3], 255);
  EXPECT_EQ(Inked(), (std::set<Point>{{W - 1, H - 1}}));

  // Hit cells keep the whole signed value; neither a negative number nor 1200016 would survive in
  // an unsigned 16-bit cell.
  SetHit(W - 1, H - 1, -5);
  SetHit(0, 0, 1200016);
  EXPECT_EQ(App.HitMap[W * H - 1], -5);
  EXPECT_EQ(App.HitMap[0], 1200016);
}

TEST_F(FramebufferTest, ClearFrameZeroesScreenAndHitMapButNotTheOtherBuffers) {
  std::memset(App.ScreenBuffer, 0xAB, W * H * 4);
  std::memset(App.HitMap, 0xCD, W * H * 4);
  std::memset(App.ViewBuffer, 0x11, W * H * 4);
  std::memset(App.ListBackdrop, 0x22, W * H * 4);
  int clears_before = Fake.glClears;

  ClearFrame();

  EXPECT_EQ(Fake.glClears, clears_before + 1);
  EXPECT_TRUE(AllZero(App.ScreenBuffer, W * H * 4));
  EXPECT_TRUE(AllZero(App.HitMap, W * H * 4));
  EXPECT_EQ(App.ViewBuffer[W * H * 4 - 1], 0x11);
  EXPECT_EQ(App.ListBackdrop[0], 0x22);

  PutPixel(3, 4, 0, 0, 0);
  EXPECT_EQ(Pixel(3, 4)[3], 255);  // black, yet opaque
}

struct LineCase {
  int x1, y1, x2, y2;
  std::vector<Point> expected;  // in buffer order; only what lies inside the buffer
};

TEST_F(FramebufferTest, LinesPlotTheLateMinorStepPixels) {
  // The minor coordinate steps late: on (0,0)-(3,1), y stays 0 at x 2, where the exact line is at
  // 2/3 and rounding would give 1. The stepping starts from the first point given, so swapping the
  // ends changes the pixels: (0,0)-(10,5) holds (1,0), but (10,5)-(0,0) holds (1,1).
  const LineCase cases[] = {
      {0, 0, 10, 5, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 5}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
      {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, -3, -1, {{0, 0}}},  // computes (-1,0) (-2,0) (-3,-1), all dropped
      // The reverse directions end exactly on the far point too.
      {10, 5, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 5}, {10, 5}}},
      {3, 0, 0, 1, {{0, 1}, {1, 0}, {2, 0}, {3, 0}}},
      {7, 2, 7, 6, {{7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}}},
      {W - 2, 3, W + 5, 3, {{W - 2, 3}, {W - 1, 3}}},
  };
  for (const LineCase& c : cases) {
    // Inked gathers whatever is in the buffer, so the previous case's line has to go first.
    ClearFrame();
    DrawLine(c.x1, c.y1, c.x2, c.y2, 9, 8, 7);
    EXPECT_EQ(Inked(), std::set<Point>(c.expected.begin(), c.expected.end()))
        << "line (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
  }
}

TEST_F(FramebufferTest, FarOffLineEndsDoNotOverflow) {
  // The deltas of these lines do not fit an int; the visible part must still come out, one row / column.
  DrawLine(-5, 3, INT_MAX, 4, 1, 1, 1);
  DrawLine(7, H - 1, 8, INT_MIN, 1, 1, 1);
  // Each line moves one step sideways over about two billion, so inside the buffer it stays on row
  // 3 or column 7. Both share one buffer, and their crossing at (7, 3) counts once in the set.
  std::set<Point> expected;
  for (int x = 0; x < W; x++) expected.insert({x, 3});
  for (int y = 0; y < H; y++) expected.insert({7, y});
  EXPECT_EQ(Inked(), expected);
}

TEST_F(FramebufferTest, RectangleOutlineIsTheSameForEitherCornerOrder) {
  std::set<Point> outline;
  // Both ends are inclusive and the corners fall in both loops; the set merges them, leaving 2 *
  // 11 + 2 * 6 - 4 = 30 points.
  for (int x = 10; x <= 20; x++) outline.insert({x, 10}), outline.insert({x, 15});
  for (int y = 10; y <= 15; y++) outline.insert({10, y}), outline.insert({20, y});

  const int corners[][4] = {{10, 10, 20, 15}, {20, 15, 10, 10}, {10, 15, 20, 10}, {20, 10, 10, 15}};
  for (const auto& c : corners) {
    ClearFrame();
    DrawRect(c[0], c[1], c[2], c[3], 255, 0, 0);
    EXPECT_EQ(Inked(), outline) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
  }
}

TEST_F(FramebufferTest, HitMapSurvivesWholeBufferCopiesUntilTheNextClear) {
  SetHit(4, 5, 12007);
  PutPixel(4, 5, 10, 20, 30);
  CopyFrame(App.ViewBuffer, App.ScreenBuffer);
  CopyFrame(App.ListBackdrop, App.ViewBuffer);
  // With the view zeroed, the next copy wipes the pixel from the screen, so the bytes checked
  // below can only have come back through ListBackdrop.
  std::memset(App.ViewBuffer, 0, W * H * 4);
  CopyFrame(App.ScreenBuffer, App.ViewBuffer);  // the screen is overwritten, the hit cell is not
  CopyFrame(App.ScreenBuffer, App.ListBackdrop);
  EXPECT_EQ(App.HitMap[5 * W + 4], 12007);
  EXPECT_EQ(0, std::memcmp(Pixel(4, 5), "\x0a\x14\x1e\xff", 4));
  EXPECT_EQ(0, std::memcmp(App.ScreenBuffer, App.ListBackdrop, W * H * 4));
  ClearFrame();
  EXPECT_EQ(App.HitMap[5 * W + 4], 0);
}

// No fixture runs here, so both resets are made by hand: the first leaves the buffers null, the
// second lets the clear count below be compared with exactly 1.
TEST(FramebufferWithoutBuffers, EveryPrimitiveIsANoOp) {
  ResetAppState();
  ResetFakeDisplay();
  PutPixel(0, 0, 1, 1, 1);
  SetHit(0, 0, 1);
  DrawLine(0, 0, 5, 5, 1, 1, 1);
  DrawRect(0, 0, 5, 5, 1, 1, 1);
  ClearFrame();
  uint8_t outside[4] = {1, 2, 3, 4};
  CopyFrame(outside, nullptr);
  EXPECT_EQ(outside[0], 1);
  EXPECT_EQ(App.ScreenBuffer, nullptr);
  EXPECT_EQ(Fake.glClears, 1);  // the GL half still runs
}
}  // namespace
