// The frame loop's commands beyond what each does alone (commands_test.cpp): the edges of the scrolling and
// the digit keys, several keys in one frame, the conditions of T, M and N, the end of the loop, and the
// layout presets, observed through AppState and the fake platform.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "shell/app/shell.h"
#include "tests/support/shell_fixture.h"

namespace {

class MainLoopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseStartLayout();
  }

  // One frame with these keys down, as the hooks would have left them.
  void FrameWithKeys(std::initializer_list<int> keys) {
    for (int vk : keys) App.KeyState[vk] = 1;
    Fake.sleeps.clear();
    ASSERT_EQ(RunFrame(), 1);
  }
};

TEST_F(MainLoopTest, ListScrollKeysClampAndAlwaysSleep) {
  struct Case { int key; int before; int count; int after; };
  const Case cases[] = {
      {188, 0, 50, 0},        // , at the top changes nothing but still sleeps
      {188, 5, 50, 4},
      {190, 2999, 50, 2999},  // . stops at 2999 in a folder of fewer entries
      {190, 10, 3, 11},
      {190, 2999, 3500, 3000},        // and goes on to the last entry of a longer one
      {190, 99999, 100000, 100000},
      {190, 100000, 100000, 100000},
      {160, 10, 50, 0},       // left Shift: 24 up, not below 0
      {160, 30, 50, 6},
      {161, 0, 10, 9},        // right Shift: 24 down, not past the last entry
      {161, 0, 100, 24},
      {161, 99990, 100000, 99999},
      {161, 5, 0, 0},         // an empty folder keeps it at 0
  };
  for (const Case& c : cases) {
    App.ListScroll = c.before;
    App.FolderTable.count = c.count;
    FrameWithKeys({c.key});
    EXPECT_EQ(App.ListScroll, c.after) << "key " << c.key << " from " << c.before;
    EXPECT_EQ(Fake.sleeps, std::vector<int>{30}) << "key " << c.key;
  }
}

TEST_F(MainLoopTest, DigitKeysSetStepAndFollowTheLaterRowWinning) {
  struct Case { std::vector<int> keys; float step; int follow; };
  const std::vector<Case> cases = {
      {{49}, 1.0f, 0}, {{50}, 2.0f, 0}, {{51}, 3.0f, 0}, {{52}, 4.0f, 0}, {{53}, 0.5f, 0}, {{54}, 0.25f, 0},
      {{49, 54}, 0.25f, 0},   // 1 and 6 in one frame: 6 is the later row
      {{56}, 4.0f, 3}, {{57}, 4.0f, 9}, {{55, 57}, 4.0f, 9},
  };
  for (const Case& c : cases) {
    App.Loader.previewStep = 4.0f;
    App.Loader.previewFollow = 0;
    for (int vk : c.keys) App.KeyState[vk] = 1;
    Fake.sleeps.clear();
    RunFrame();
    EXPECT_FLOAT_EQ(App.Loader.previewStep, c.step);
    EXPECT_EQ(App.Loader.previewFollow, c.follow);
    EXPECT_TRUE(Fake.sleeps.empty());
  }
}

TEST_F(MainLoopTest, CyclingKeysComeBackToWhereTheyStarted) {
  // F cycles the list's column mode, - the clock, 0 toggles the overlay.
  const int column_modes[] = {1, 2, 0};
  for (int expected : column_modes) {
    FrameWithKeys({70});
    EXPECT_EQ(App.ListColumnMode, expected);
  }
  const int clock_modes[] = {2, 0, 1};  // it starts at 1
  for (int expected : clock_modes) {
    FrameWithKeys({189});
    EXPECT_EQ(App.ClockMode, expected);
  }
  FrameWithKeys({48});
  EXPECT_EQ(App.Loader.overlayVisible, 0);
  FrameWithKeys({48});
  EXPECT_EQ(App.Loader.overlayVisible, 1);
}

TEST_F(MainLoopTest, SeveralKeysInOneFrameActInTableOrder) {
  // F (early, 150) before - (middle, 30) before , and . (late, 30 each); , then . leaves the scroll as it was.
  App.ListScroll = 5;
  App.FolderTable.count = 50;
  FrameWithKeys({190, 188, 189, 70});
  EXPECT_EQ(App.ListScroll, 5);
  EXPECT_EQ(Fake.sleeps, (std::vector<int>{150, 30, 30, 30}));
  // F5 then F6 in one frame: both presets run, the later one wins.
  FrameWithKeys({117, 116});
  EXPECT_EQ(App.LayoutPreset, 0);
  EXPECT_EQ(App.LogicalWidth, 1280);
}

TEST_F(MainLoopTest, EscapeEndsTheLoopAtTheTopOfTheNextFrame) {
  FrameWithKeys({27});
  EXPECT_EQ(App.QuitRequested, 1);
  int presented = Fake.framesPresented;
  EXPECT_EQ(RunFrame(), 0);
  EXPECT_EQ(Fake.framesPresented, presented);
}

TEST_F(MainLoopTest, MMovesOnlyAt1280) {
  Fake.cursorX = 300;
  Fake.cursorY = 200;
  FrameWithKeys({77});
  EXPECT_EQ(Fake.moves, 0);  // 960 wide: M does nothing

  ApplyLayout(0);
  FrameWithKeys({77});
  EXPECT_EQ(Fake.moves, 1);
  EXPECT_EQ(App.WindowX, 300);
  EXPECT_EQ(App.WindowY, 200);
  EXPECT_EQ(Fake.windowRight - Fake.windowLeft, 1280);
  EXPECT_EQ(Fake.windowBottom - Fake.windowTop, 960);
}

TEST_F(MainLoopTest, MMovesTheHalfScreenWindowOnA2560WideDesktop) {
  Fake.desktopWidth = 2560;
  Fake.desktopHeight = 1440;
  ApplyLayout(1);
  ASSERT_EQ(App.LogicalWidth, 1280);
  Fake.cursorX = 40;
  Fake.cursorY = 50;
  FrameWithKeys({77});
  EXPECT_EQ(Fake.moves, 1);
  EXPECT_EQ(Fake.windowRight - Fake.windowLeft, 2560);  // the size stays logical size x scale
}

TEST_F(MainLoopTest, NPutsThePanelCornerAtTheCursorOnlyOnTheList) {
  Fake.cursorX = 960;
  Fake.cursorY = 540;  // pixel 479, 269
  FrameWithKeys({78});
  EXPECT_EQ(App.PanX, 479);
  EXPECT_EQ(App.PanY, 269 - 540);

  App.ListView = 0;
  App.PanX = App.PanY = 0;
  FrameWithKeys({78});
  EXPECT_EQ(App.PanX, 0);
}

TEST_F(MainLoopTest, LayoutPresets) {
  struct Case { int preset; int desktopW, desktopH; int width, height, scale, thumb; float step; };
  const Case cases[] = {
      {1, 1920, 1080, 960, 540, 2, 140, 4.0f},
      {1, 1365, 767, 681, 382, 2, 140, 4.0f},
      {0, 1920, 1080, 1280, 960, 1, 200, 1.0f},
      {0, 1024, 768, 1280, 960, 1, 200, 1.0f},  // larger than the desktop
      {2, 1920, 1080, 1920, 1080, 1, 200, 2.0f},
  };
  for (const Case& c : cases) {
    Fake.desktopWidth = c.desktopW;
    Fake.desktopHeight = c.desktopH;
    App.PanX = 7;
    App.SavedPanY = 9;
    App.WindowX = 11;
    int created = Fake.windowsCreated;
    ApplyLayout(c.preset);
    EXPECT_EQ(App.LayoutPreset, c.preset);
    EXPECT_EQ(App.LogicalWidth, c.width);
    EXPECT_EQ(App.LogicalHeight, c.height);
    EXPECT_EQ(App.WindowScale, c.scale);
    EXPECT_EQ(App.ThumbWidth, c.thumb);
    EXPECT_EQ(App.ThumbHeight, c.thumb);
    EXPECT_FLOAT_EQ(App.Loader.previewStep, c.step);
    EXPECT_EQ(App.ScreenWidth, c.desktopW);
    EXPECT_EQ(Fake.windowsCreated, created + 1);
    EXPECT_EQ(Fake.windowRight, c.width * c.scale);
    EXPECT_EQ(Fake.windowBottom, c.height * c.scale);
    EXPECT_EQ(App.PanX, 0);
    EXPECT_EQ(App.SavedPanY, 0);
    EXPECT_EQ(App.WindowX, 0);
  }
}

TEST_F(MainLoopTest, PresetOnTheGridAsksForARebuildAndAFailedWindowEndsTheRun) {
  App.ListView = 0;
  ApplyLayout(2);
  EXPECT_EQ(App.GridRedraw, 1);
  EXPECT_EQ(App.QuitRequested, 0);

  Fake.failCreate = true;
  ApplyLayout(1);
  EXPECT_EQ(App.QuitRequested, 1);
}

TEST_F(MainLoopTest, TKeyFromTheGridRestoresThePanelAndWithThePreviewOpenOnlyMovesGridStart) {
  App.ListView = 0;
  App.SavedPanX = 12;
  App.SavedPanY = -3;
  App.Selection = 4;
  FrameWithKeys({84});
  EXPECT_EQ(App.ListView, 1);
  EXPECT_EQ(App.PanX, 12);
  EXPECT_EQ(App.PanY, -3);
  EXPECT_EQ(App.GridStart, 4);
  EXPECT_EQ(Fake.sleeps, std::vector<int>{180});

  App.ListView = 0;
  App.PreviewOpen = 1;
  App.Selection = 9;
  FrameWithKeys({84});
  EXPECT_EQ(App.ListView, 0);
  EXPECT_EQ(App.PreviewOpen, 1);
  EXPECT_EQ(App.GridStart, 9);
  EXPECT_TRUE(Fake.sleeps.empty());
}

TEST_F(MainLoopTest, AnyRightClickClosesTheLargePreviewToTheGrid) {
  App.ListView = 0;
  App.PreviewOpen = 1;
  App.ClickFlag = 1;
  Fake.cursorX = 5;
  Fake.cursorY = 5;
  RunFrame();
  EXPECT_EQ(App.PreviewOpen, 0);
  EXPECT_EQ(App.ListView, 0);
  EXPECT_EQ(App.GridRedraw, 1);
  EXPECT_EQ(App.ClickFlag, 0);  // cleared at the end of the frame
}

TEST_F(MainLoopTest, FrameCounterCountsCompletedFramesAndInputIsClearedAtTheEnd) {
  App.KeyState[65] = 1;
  App.ClickFlag = 1;
  App.PreviewOpen = 0;
  App.ListView = 1;
  RunFrame();
  EXPECT_EQ(App.FrameCounter, 1);
  EXPECT_EQ(App.KeyState[65], 0);
  EXPECT_EQ(Fake.framesPresented, 1);
}

}  // namespace
