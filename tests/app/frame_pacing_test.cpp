// Frame pacing: an idle loop draws nothing; input, the pointer, the clock's second, the window, a page to
// build and the frame-counted rules each bring exactly the frames they need; and whenever the loop decides
// to wait, one more frame would have drawn the very pixels already on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "shell/app/fake/fake_clock.h"
#include "shell/app/frame_pacing.h"
#include "shell/app/shell.h"
#include "shell/display/input.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/shell_fixture.h"

namespace {

class FramePacingTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetFakeClock();
    UseStartLayout();
    App.FrameCounter = 100;  // past the first frames, which are counted (a test below starts at 0)
    Fake.cursorX = 300;
    Fake.cursorY = 400;
  }
  void TearDown() override {
    ResetFakeClock();
    ShellTest::TearDown();
  }

  // The loop as MainLoop runs it, until it would wait: the frames it drew.
  int FramesUntilIdle() {
    int frames = 0;
    do {
      if (!RunFrame()) break;
      frames++;
      TakeWaitingInput();
    } while (NextFrameNeeded() && frames < 1000);
    return frames;
  }

  // Runs the real MainLoop; each wait lets one of these happen, and the wait after the last ends the run.
  void RunLoopWith(std::vector<std::function<void()>> during_waits) {
    Fake.duringWaits = std::move(during_waits);
    MainLoop();
  }
};

TEST_F(FramePacingTest, AnIdleLoopDrawsOneFrameAndThenWaitsForTheClocksNextSecond) {
  SetFakeMillisecondsToNextSecond(420);
  RunLoopWith({[] {}, [] {}, [] {}});
  EXPECT_EQ(Fake.framesPresented, 1);
  EXPECT_EQ(Fake.holds, 1) << "even the one frame is held to the refresh period";
  EXPECT_EQ(Fake.waits, (std::vector<int>{421, 421, 421, 421})) << "woken, nothing new: back to waiting";
}

TEST_F(FramePacingTest, EachWakeBringsTheFramesItNeedsAndNoMore) {
  struct Case {
    const char* what;
    std::function<void()> happen;
    int frames;  // after the first frame, before the loop waits again
  };
  const Case cases[] = {
      {"nothing", [] {}, 0},
      {"the pointer moves (cursor cross)", [] { Fake.cursorX += 1; }, 1},
      {"the clock's second turns", [] { SetFakeClockTime("00:00:01"); }, 1},
      {"the window is uncovered", [] { App.WindowNeedsFrame = 1; }, 1},
      {"a rescan is asked for", [] { App.RescanRequested = 1; }, 2},
      // '-' acts in the frame after it arrived, which shows the new clock mode; one more frame follows a
      // frame with input, whose late keys act after presentation.
      {"a key", [] { Fake.pending.push_back({MessageKeyDown, 189}); }, 2},
      // T: the switch in one frame, the grid's page built and shown in the next.
      {"a page build", [] { Fake.pending.push_back({MessageKeyDown, 84}); }, 2},
      // Both taken by one wake: the press still acts, in the frame after it, as a key does.
      {"a key pressed and released while waiting", [] {
         Fake.pending.push_back({MessageKeyDown, 189});
         Fake.pending.push_back({MessageKeyUp, 189});
       }, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    const int32_t clock_mode = App.ClockMode;
    RunLoopWith({c.happen});
    EXPECT_EQ(Fake.framesPresented, 1 + c.frames) << c.what;
    EXPECT_EQ(Fake.waits.size(), 2u) << c.what << ": the loop waits again afterwards";
    if (std::strcmp(c.what, "a key") == 0 || std::strcmp(c.what, "a key pressed and released while waiting") == 0) {
      EXPECT_NE(App.ClockMode, clock_mode) << "the key acted";
    }
    if (std::strcmp(c.what, "a page build") == 0) {
      EXPECT_EQ(App.ListView, 0) << "the grid is shown";
    }
    TearDown();
  }
}

TEST_F(FramePacingTest, CountedRulesKeepCountingFramesWithoutInput) {
  // The first 12 frames ignore every right-click: they are drawn although nothing changes.
  App.FrameCounter = 0;
  EXPECT_EQ(FramesUntilIdle(), 13);
  EXPECT_EQ(App.FrameCounter, 13);
  // An accepted click starts the 12-frame debounce: counted out, then the loop rests.
  Fake.pending = {{MessageRightDown, -1}, {MessageRightUp, -1}};
  TakeWaitingInput();
  EXPECT_EQ(App.ClickStamp, 13);
  EXPECT_TRUE(NextFrameNeeded());
  FramesUntilIdle();
  EXPECT_EQ(App.FrameCounter, 13 + ClickDebounceFrames + 1);
  // And a click then counts again, as it would have at full speed after as many frames.
  Fake.pending = {{MessageRightDown, -1}};
  TakeWaitingInput();
  EXPECT_EQ(App.ClickFlag, 1);
}

TEST_F(FramePacingTest, WhenTheLoopRestsAnotherFrameWouldDrawTheSamePixels) {
  PutPicture(320, 200);
  App.PictureLoaded = 1;
  struct Case {
    const char* what;
    std::function<void()> setup;
  };
  const Case cases[] = {
      {"the list", [] {}},
      {"the list with the date", [] { App.ClockMode = 2; }},
      {"the list moved by N", [] { App.KeyState[78] = 1; }},
      {"the grid after T", [] { App.KeyState[84] = 1; }},
      {"the overlay hidden by 0", [] { App.KeyState[48] = 1; }},
      {"the large preview under the pointer", [] {
         App.ListView = 0;
         App.PreviewOpen = 1;
         App.Loader.previewStep = 0.5f;
         App.Loader.previewFollow = 3;
       }},
      {"a page on with ]", [] { App.KeyState[221] = 1; }},
      {"F6", [] { App.KeyState[117] = 1; }},
      {"a rescan asked for", [] { App.RescanRequested = 1; }},
  };
  for (const Case& c : cases) {
    c.setup();
    FramesUntilIdle();
    ASSERT_FALSE(NextFrameNeeded()) << c.what;
    const size_t now_bytes = static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight * 4;
    std::vector<uint8_t> shown(App.ScreenBuffer, App.ScreenBuffer + now_bytes);
    ASSERT_EQ(RunFrame(), 1);
    EXPECT_EQ(std::memcmp(shown.data(), App.ScreenBuffer, now_bytes), 0) << c.what;
  }
}

}  // namespace
