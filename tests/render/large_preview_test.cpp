// The large preview: placement about the cursor, and the clipped sampler checked pixel for pixel against
// a plain reference that visits every sample through PutPixel.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "shell/display/input.h"
#include "shell/render/framebuffer.h"
#include "shell/render/picture_drawing.h"
#include "shell/render/screens.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/golden.h"
#include "tests/support/shell_fixture.h"

namespace {

// ---- The reference: the preview as a loop over every sample, clipped only by PutPixel ----

void ReferenceSamples(int x0, int y0, float step, int block) {
  const int wp = App.PictureInfo.width, hp = App.PictureInfo.height, b = App.PictureInfo.bitsPerPixel / 8;
  int jj = 0;
  for (float sy = 0; sy < hp; sy += step, jj++) {
    int ii = 0;
    for (float sx = 0; sx < wp; sx += step, ii++) {
      const uint8_t* p = App.Loader.pixels + (static_cast<size_t>(sy) * wp + static_cast<size_t>(sx)) * b;
      for (int dy = 0; dy < block; dy++)
        for (int dx = 0; dx < block; dx++) PutPixel(x0 + block * ii + dx, y0 + block * jj + dy, p[0], p[1], p[2]);
    }
  }
}

void ReferenceLargePreview() {
  ClearFrame();
  const int w = App.LogicalWidth, h = App.LogicalHeight;
  const float z = App.Loader.previewStep, wp = App.PictureInfo.width, hp = App.PictureInfo.height;
  const int f = App.Loader.previewFollow, s = App.WindowScale;
  const float cx = CursorPixelX(App.MainWindow), cy = CursorPixelY(App.MainWindow);
  float x0, y0;
  if (f == 0 && w != 1280) {
    x0 = cx - wp / z;
    y0 = cy - hp / z;
  } else if (f == 0) {
    x0 = (cx - wp / z) + (wp / z) / 2;
    y0 = (cy - hp / z) + (hp / z) / 2;
  } else {
    const float sw = w == 1280 ? w : Fake.desktopWidth, sh = w == 1280 ? h : Fake.desktopHeight;
    const float middle_x = (sw / 2) / s, middle_y = (sh / 2) / s;
    if (w == 1280) {
      x0 = middle_x + (cx - middle_x) * f - (wp / 2) / z;
      y0 = middle_y + (cy - middle_y) * f - (hp / 2) / z;
    } else {
      x0 = middle_x + (cx - middle_x) * f - wp / z;
      y0 = middle_y + (cy - middle_y) * f - hp / z;
    }
  }
  ReferenceSamples(static_cast<int>(x0), static_cast<int>(y0), z, w == 1280 ? 1 : 2);
  CopyFrame(App.ViewBuffer, App.ScreenBuffer);
}

class LargePreviewTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseFolderAndPictureStore();
  }
  void UseFrame(int width, int height, int scale) {
    UseBuffers(width, height, scale);
    App.MainWindow = &window_token_;
  }
  // Moves the fake cursor to the window position that maps to logical pixel (cx, cy).
  void PlaceCursor(int cx, int cy) {
    const int extent_x = Fake.windowRight - Fake.windowLeft, extent_y = Fake.windowBottom - Fake.windowTop;
    for (int offset = 0; offset <= extent_x; offset++) {
      Fake.cursorX = Fake.windowLeft + offset;
      if (CursorPixelX(App.MainWindow) == cx) break;
    }
    for (int offset = 0; offset <= extent_y; offset++) {
      Fake.cursorY = Fake.windowBottom - offset;
      if (CursorPixelY(App.MainWindow) == cy) break;
    }
    ASSERT_EQ(CursorPixelX(App.MainWindow), cx);
    ASSERT_EQ(CursorPixelY(App.MainWindow), cy);
  }
  // Keeps the ScreenBuffer as drawn by the reference (reusing one allocation across many cases).
  void KeepExpected() { expected_.assign(App.ScreenBuffer, App.ScreenBuffer + FrameBytes()); }
  bool ScreenAsExpected() const { return std::memcmp(App.ScreenBuffer, expected_.data(), FrameBytes()) == 0; }
  static size_t FrameBytes() { return static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight * 4; }
  std::vector<uint8_t> expected_;
  int window_token_ = 0;
};

// The clipped sampler against the reference at corners on, across and far beyond every edge, with
// steps whose float sums drift away from i x step (0.3, 1.7) as well as exact ones.
TEST_F(LargePreviewTest, SamplerMatchesReferenceAtAnyCorner) {
  UseFrame(160, 90, 1);
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1, 1}, {30, 20}, {7, 53}, {97, 3}};
  const float steps[] = {0.25f, 0.3f, 0.5f, 1.0f, 1.7f, 2.0f, 3.0f, 4.0f};
  const int xs[] = {-100000, -400, -161, -60, -59, -2, -1, 0, 1, 80, 158, 159, 160, 100000};
  const int ys[] = {-100000, -300, -91, -7, -1, 0, 3, 88, 89, 90, 100000};
  for (const Size& size : sizes) {
    PutPicture(size.width, size.height);
    for (float step : steps)
      for (int block = 1; block <= 2; block++)
        for (int x0 : xs)
          for (int y0 : ys) {
            ClearFrame();
            ReferenceSamples(x0, y0, step, block);
            KeepExpected();
            ClearFrame();
            DrawPictureSamples(x0, y0, step, block);
            ASSERT_TRUE(ScreenAsExpected()) << size.width << "x" << size.height << " step " << step << " block "
                                               << block << " corner " << x0 << "," << y0;
          }
  }
}

// The whole screen against the reference: pictures odd, tiny, wide and tall; every step the keys set;
// follow 0, 3 and 9; both sample sizes; the cursor in the corners and the middle, which puts pictures
// partly and wholly off the frame.
TEST_F(LargePreviewTest, ScreenMatchesReference) {
  struct Frame {
    int width, height, scale;
  };
  const Frame frames[] = {{960, 200, 2}, {1280, 200, 1}};
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1, 1}, {2, 3}, {33, 17}, {171, 59}, {23, 141}, {129, 97}};
  const float steps[] = {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
  const int follows[] = {0, 3, 9};
  for (const Frame& frame : frames) {
    UseFrame(frame.width, frame.height, frame.scale);
    const int cursors[][2] = {{0, 0}, {frame.width / 2, frame.height / 2}, {frame.width - 1, frame.height - 1},
                              {frame.width / 3, frame.height - 1}};
    for (const Size& size : sizes) {
      PutPicture(size.width, size.height);
      for (float step : steps)
        for (int follow : follows)
          for (const auto& cursor : cursors) {
            App.Loader.previewStep = step;
            App.Loader.previewFollow = follow;
            PlaceCursor(cursor[0], cursor[1]);
            ReferenceLargePreview();
            KeepExpected();
            std::memset(App.ViewBuffer, 0x5a, FrameBytes());
            DrawLargePreview();
            ASSERT_TRUE(ScreenAsExpected())
                << "W " << frame.width << " picture " << size.width << "x" << size.height << " step " << step
                << " follow " << follow << " cursor " << cursor[0] << "," << cursor[1];
            ASSERT_TRUE(FramesEqual(App.ViewBuffer, App.ScreenBuffer));
          }
    }
  }
}

// Where the picture lands: its lower-left corner and extent, from the float formulas truncated.
TEST_F(LargePreviewTest, PlacementAboutTheCursor) {
  struct Case {
    int width, height, scale;
    int picture_w, picture_h;
    float step;
    int follow;
    int cx, cy;
    int left, bottom, right, top;
  };
  const Case cases[] = {
      // 100 x 75 blocks of 2 x 2, lower-left 100 left of and 75 below the cursor: centred on it.
      {960, 540, 2, 400, 300, 4.0f, 0, 470, 260, 370, 185, 569, 334},
      // Each source pixel becomes 4 x 4 samples, 8 x 8 pixels.
      {960, 540, 2, 2, 2, 0.25f, 0, 300, 200, 292, 192, 307, 207},
      // Follow 3: the cursor 10 right of the middle (480, 270 of a 1920 x 1080 desktop at scale 2) puts the
      // picture's centre 30 right of it, at 510.
      {960, 540, 2, 400, 300, 4.0f, 3, 490, 270, 410, 195, 609, 344},
      {960, 540, 2, 400, 300, 4.0f, 3, 470, 265, 350, 180, 549, 329},
      // At 1280 a sample is one pixel and the middle is that of the frame.
      {1280, 960, 1, 400, 300, 4.0f, 0, 700, 500, 650, 462, 749, 536},
      {1280, 960, 1, 400, 300, 4.0f, 3, 650, 480, 620, 442, 719, 516},
      {1280, 960, 1, 400, 300, 4.0f, 9, 641, 479, 599, 433, 698, 507},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "W " << c.width << " step " << c.step << " follow " << c.follow << " cursor "
                                    << c.cx << "," << c.cy);
    UseFrame(c.width, c.height, c.scale);
    PutPicture(c.picture_w, c.picture_h);
    App.Loader.previewStep = c.step;
    App.Loader.previewFollow = c.follow;
    PlaceCursor(c.cx, c.cy);
    DrawLargePreview();
    InkBox box = InkBounds(App.ViewBuffer);
    EXPECT_EQ(box.left, c.left);
    EXPECT_EQ(box.bottom, c.bottom);
    EXPECT_EQ(box.right, c.right);
    EXPECT_EQ(box.top, c.top);
    EXPECT_EQ(box.count, static_cast<long>(c.right - c.left + 1) * (c.top - c.bottom + 1));
    // Upright and unchanged: the lower-left corner shows the picture's first pixel in memory.
    EXPECT_EQ(PixelAt(App.ViewBuffer, c.left, c.bottom), PatternColour(0, 0));
  }
}

// A frame that shows no picture: nothing decoded yet, or a step that would never advance the walk.
TEST_F(LargePreviewTest, NothingToShowDrawsABlackFrame) {
  UseFrame(320, 200, 2);
  struct Case {
    bool decoded;
    float step;
  };
  const Case cases[] = {{false, 4.0f},
                        {true, 0.0f},
                        {true, -1.0f},
                        {true, std::numeric_limits<float>::quiet_NaN()},
                        {true, std::numeric_limits<float>::denorm_min()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "decoded " << c.decoded << " step " << c.step);
    App.PictureInfo = {};
    if (c.decoded) PutPicture(50, 40);
    App.Loader.previewStep = c.step;
    App.Loader.previewFollow = 3;
    std::memset(App.ViewBuffer, 0x77, 320 * 200 * 4);
    for (int i = 0; i < 320 * 200; i++) App.HitMap[i] = 4001;
    DrawLargePreview();
    EXPECT_EQ(InkBounds(App.ViewBuffer).count, 0);
    EXPECT_TRUE(FramesEqual(App.ViewBuffer, App.ScreenBuffer));
    bool any_id = false;
    for (int i = 0; i < 320 * 200; i++) any_id |= App.HitMap[i] != 0;
    EXPECT_FALSE(any_id);
  }
}

// From 2^22 on a float cannot hold a quarter step: the plain loop over a picture this wide would never
// end. The walk stops where the position stops advancing, and the visible part is still drawn.
TEST_F(LargePreviewTest, VeryWidePictureAtQuarterStepEnds) {
  UseFrame(960, 540, 2);
  PutPicture(5000000, 1, [](int, int) { return Rgb{10, 200, 30}; });
  App.Loader.previewStep = 0.25f;
  App.Loader.previewFollow = 0;
  PlaceCursor(959, 270);
  DrawLargePreview();
  InkBox box = InkBounds(App.ViewBuffer);
  EXPECT_GT(box.count, 0);
  EXPECT_EQ(PixelAt(App.ViewBuffer, box.left, box.bottom), (Rgb{10, 200, 30}));
}

// A 4000 x 3000 picture about the middle of the frame covers all of it at the largest and the smallest
// step: the clipped walk leaves no visible sample out. (What such a frame costs is measured by the
// benchmarks, not here.)
TEST_F(LargePreviewTest, LargePictureCoversTheFrameAtEveryStep) {
  UseFrame(960, 540, 2);
  PutPicture(4000, 3000);
  PlaceCursor(480, 270);
  App.Loader.previewFollow = 0;
  for (float step : {0.25f, 4.0f}) {
    SCOPED_TRACE(step);
    App.Loader.previewStep = step;
    DrawLargePreview();
    EXPECT_EQ(InkBounds(App.ViewBuffer).count, 960L * 540);
  }
}

// ---- Whole screens ----

Rgb Landscape(int x, int y) {
  if (y < 60) return {static_cast<uint8_t>(30 + x % 50), static_cast<uint8_t>(120 + y), 40};
  if ((x / 20 + y / 20) % 2 == 0) return {200, static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256)};
  return {static_cast<uint8_t>(90 + y % 100), 140, 230};
}

TEST_F(LargePreviewTest, GoldenPreviewScreens) {
  struct Case {
    const char* golden;
    int width, height, scale, follow;
  };
  const Case cases[] = {
      {"screens_preview_960_follow0", 960, 540, 2, 0},
      {"screens_preview_960_follow3", 960, 540, 2, 3},
      {"screens_preview_1280_follow0", 1280, 960, 1, 0},
      {"screens_preview_1280_follow3", 1280, 960, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    UseFrame(c.width, c.height, c.scale);
    PutPicture(320, 240, Landscape);
    App.Loader.previewStep = 2.0f;
    App.Loader.previewFollow = c.follow;
    PlaceCursor(c.width / 2 + 60, c.height / 2 - 40);
    DrawLargePreview();
    EXPECT_TRUE(MatchesGolden(c.golden, App.ViewBuffer, c.width, c.height));
  }
}

}  // namespace
