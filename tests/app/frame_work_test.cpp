// A frame does what changed and no more: the platform is asked for the cursor, the window and the clock
// once a frame, a warmed-up frame allocates nothing, and the list is drawn only when something it shows
// changed. Whatever a frame leaves out, it presents the very pixels (and leaves the very HitMap) that
// drawing everything again would.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "shell/app/fake/fake_clock.h"
#include "shell/app/shell.h"
#include "shell/display/input.h"
#include "shell/render/framebuffer.h"
#include "shell/render/screens.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/shell_fixture.h"

// Every allocation of this test program passes here; a test arms the count around the frames it watches.
// The sanitizers bring operator new of their own, which must not be replaced: there the count is not kept
// and the test that reads it is skipped (the plain native build runs it).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARNHOLT_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VARNHOLT_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef VARNHOLT_COUNTS_ALLOCATIONS
#define VARNHOLT_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

#if VARNHOLT_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  if (counting) allocations++;
  void* memory = std::malloc(size ? size : 1);
  if (!memory) std::abort();  // no exceptions in this build: a failed allocation ends the test program
  return memory;
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

namespace {

class FrameWorkTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetFakeClock();
    UseStartLayout();
    App.FrameCounter = 100;  // past the first frames' click debounce
    Fake.cursorX = 700;
    Fake.cursorY = 300;
    for (int n = 1; n <= 150; n++) AddEntry(n % 3 ? "a_file.txt" : "a folder", n % 3 ? 1 : 0);
  }
  void TearDown() override {
    counting = false;
    ResetFakeClock();
    ShellTest::TearDown();
  }
  void OpenPreview() {
    PutPicture(400, 300);
    App.ListView = 0;
    App.PreviewOpen = 1;
    App.PreviewIndex = 3;
  }
  static std::vector<uint8_t> Bytes(const void* buffer) {
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    return std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight * 4);
  }
};

TEST_F(FrameWorkTest, AFrameAsksForTheCursorTheWindowAndTheClockOnce) {
  struct Case {
    const char* screen;
    std::function<void()> prepare;
  } cases[] = {
      {"list", [] {}},
      {"list, the panel moved and a right-click on a row", [] {
         App.PanX = 200;
         App.PanY = -100;
         App.ClickFlag = 1;
       }},
      {"large preview, following the cursor", [this] {
         OpenPreview();
         App.Loader.previewFollow = 3;
       }},
      {"large preview", [this] { OpenPreview(); }},
      {"M moving the window to the cursor", [this] {
         UseBuffers(1280, 960, 1);
         App.KeyState['M'] = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    SetUp();
    c.prepare();
    Fake.cursorReads = Fake.windowRectReads = 0;
    ResetFakeClock();
    ASSERT_EQ(RunFrame(), 1);
    EXPECT_EQ(Fake.cursorReads, 1);
    EXPECT_EQ(Fake.windowRectReads, 1);
    EXPECT_EQ(FakeClockReads(), 1);
    // Outside a frame every mapping asks afresh: the cursor may have moved since.
    Fake.cursorX += 40;
    EXPECT_EQ(CursorPixelX(App.MainWindow), MapCursorPixel(Fake.cursorX - Fake.windowLeft,
                                                           Fake.windowRight - Fake.windowLeft, App.LogicalWidth));
    TearDown();
  }
}

TEST_F(FrameWorkTest, AWindowMovedWithinTheFrameIsReadAgain) {
  // M puts the window's corner at the cursor; N, later in the same frame, puts the panel at the cursor,
  // which now lies at the moved window's top-left corner.
  UseBuffers(1280, 960, 1);
  App.LayoutPreset = 0;
  App.KeyState['M'] = 1;
  App.KeyState['N'] = 1;
  ASSERT_EQ(RunFrame(), 1);
  EXPECT_EQ(Fake.windowLeft, 700);
  EXPECT_EQ(App.PanX, 0);
  EXPECT_EQ(App.PanY, App.LogicalHeight - 1 - App.LogicalHeight);
}

TEST_F(FrameWorkTest, AWarmedUpFrameAllocatesNothing) {
  if (!VARNHOLT_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's operator new is not replaced";
  struct Case {
    const char* screen;
    std::function<void()> prepare;
    std::function<void()> change;  // what differs from frame to frame
  } cases[] = {
      {"list, the pointer moving", [] {}, [] { Fake.cursorX += 3; }},
      {"list, scrolled every frame", [] {}, [] { App.ListScroll = App.ListScroll ? 0 : 1; }},
      {"large preview at step 0.25, the pointer moving", [this] {
         OpenPreview();
         App.Loader.previewStep = 0.25f;
       }, [] { Fake.cursorX += 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    SetUp();
    c.prepare();
    for (int frame = 0; frame < 3; frame++) {
      c.change();
      ASSERT_EQ(RunFrame(), 1);
    }
    allocations = 0;
    counting = true;
    for (int frame = 0; frame < 5; frame++) {
      c.change();
      RunFrame();
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    TearDown();
  }
}

// For every change: the list is drawn again exactly when it shows something new, and the frame then
// leaves what a frame that draws everything anew leaves (ForgetScreens makes the next frame do that).
TEST_F(FrameWorkTest, TheListIsDrawnAgainWhenWhatItShowsChangedAndOnlyThen) {
  struct Case {
    const char* change;
    bool listChanges;
    std::function<void()> make;
  } cases[] = {
      {"the pointer moves", false, [] { Fake.cursorX += 25, Fake.cursorY -= 7; }},
      {"the clock ticks", false, [] { SetFakeClockTime("10:11:13"); }},
      {"the clock shows the date", false, [] { App.ClockMode = 2; }},
      {"a frame with nothing new", false, [] {}},
      {"scrolled", true, [] { App.ListScroll = 5; }},
      {"another selection", true, [] { App.Selection = 7; }},
      {"wider columns", true, [] { App.ListColumnMode = 1; }},
      {"the panel moved", true, [] {
         App.PanX = 250;
         App.PanY = -120;
       }},
      {"the overlay hidden: its labels leave the HitMap", true, [] { App.Loader.overlayVisible = 0; }},
      {"another listing of as many entries", true, [] {
         const int count = App.FolderTable.count;
         ReleaseFolderTable(&App.FolderTable);
         ReserveFolderTable(&App.FolderTable);
         for (int n = 1; n <= count; n++) AddEntry("other.txt", 1);
       }},
      {"a shorter listing", true, [] { App.FolderTable.count = 20; }},
      {"a new backdrop", true, [] {
         PutPicture(80, 60);
         App.PreviewShown = 1;
         App.PanX = 300;
         ComposeListBackdrop();
       }},
      {"something else cleared the frame", true, [] { ClearFrame(); }},
      {"the window moved down", true, [] { App.WindowY = 40; }},
      {"another layout", true, [] { ApplyLayout(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    SetUp();
    SetFakeClockTime("10:11:12");
    ASSERT_EQ(RunFrame(), 1);
    // A mark in the ViewBuffer stays only where the list is not drawn again.
    App.ViewBuffer[0] = 77;
    c.make();
    EXPECT_EQ(FolderListChanged(), c.listChanges ? 1 : 0);
    ASSERT_EQ(RunFrame(), 1);
    EXPECT_EQ(App.ViewBuffer[0] == 77, !c.listChanges);
    // Without the mark, as the list leaves that corner (black; the overlay stays clear of it).
    App.ViewBuffer[0] = App.ScreenBuffer[0] = 0;

    const std::vector<uint8_t> screen = Bytes(App.ScreenBuffer), view = Bytes(App.ViewBuffer);
    const std::vector<uint8_t> hits = Bytes(App.HitMap);
    ForgetScreens();
    ASSERT_EQ(FolderListChanged(), 1);
    ASSERT_EQ(RunFrame(), 1);
    EXPECT_TRUE(screen == Bytes(App.ScreenBuffer)) << "the presented frame differs from a full redraw";
    EXPECT_TRUE(view == Bytes(App.ViewBuffer)) << "the ViewBuffer differs from a full redraw";
    EXPECT_TRUE(hits == Bytes(App.HitMap)) << "the HitMap differs from a full redraw";
    TearDown();
  }
}

}  // namespace
