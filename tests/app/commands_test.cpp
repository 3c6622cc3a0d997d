// The command table, key by key and label by label, each given through a whole frame as the loop runs it
// (a label right-clicked where the status bar drew it): what the command changes, the pauses that follow it,
// and whether it acted before the frame was presented (the early and middle keys, the labels) or after it
// (the late keys).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "shell/app/commands.h"
#include "shell/app/shell.h"
#include "shell/display/input.h"
#include "shell/library/fake/fake_files.h"
#include "shell/library/fake/fake_launch.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/render/hit_ids.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/shell_fixture.h"

namespace {

enum class Acts { BeforeThePresent, AfterThePresent };

bool ExplorerStarted() { return FakeLauncher.runs.size() == 1 && FakeLauncher.runs[0].program == "explorer"; }

// The folder: "sub" (entry 1), then the pictures p01 .. p30 (entries 2 .. 31); the list's panel moved.
constexpr int ListPanX = 30, ListPanY = -40;

class CommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetFakeFiles();
    ResetFakeLaunch();
    FakeFiles.listDots = false;
    FakeAddFolder("C:\\Varnholt");
    FakeAddFolder("D:\\pics\\sub");
    for (int i = 1; i <= 30; i++) {
      char path[64];
      std::snprintf(path, sizeof path, "D:\\pics\\p%02d.bmp", i);
      FakeAddFile(path, PpmFile(8, 6));
    }
    UseStartLayout();
    std::snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", "C:\\Varnholt");
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "D:\\pics");
    SetCurrentFolder(App.ProgramFolder);
    Rescan();
    App.Selection = 3;
    App.PanX = ListPanX, App.PanY = ListPanY;
    App.FrameCounter = 100;  // past the first frames' click debounce
  }
  void TearDown() override {
    ShellTest::TearDown();
    ResetFakeFiles();
    ResetFakeLaunch();
  }

  static void Frame(int key = 0, bool click = false) {
    if (key) App.KeyState[key] = 1;
    if (click) App.ClickFlag = 1;
    ASSERT_EQ(RunFrame(), 1);
  }

  // Runs the command's frame and checks it against what the row expects.
  void ExpectCommand(const std::function<void()>& give, const std::function<bool()>& done, Acts acts,
                     const std::vector<int>& sleeps) {
    readsBefore = ListingReads();
    ASSERT_FALSE(done()) << "the command's effect is there before it was given";
    Fake.sleeps.clear();
    bool done_at_present = false;
    Fake.onPresent = [&] { done_at_present = done(); };
    give();
    Fake.onPresent = nullptr;
    EXPECT_TRUE(done());
    EXPECT_EQ(done_at_present, acts == Acts::BeforeThePresent);
    EXPECT_EQ(Fake.sleeps, sleeps);
  }

  int readsBefore = 0;  // ListingReads() when the command's frame began
};

struct KeyRow {
  const char* name;
  int key;
  Acts acts;
  std::function<void()> arrange;  // before the command's frame
  std::function<bool()> done;
  std::vector<int> sleeps;
};

TEST_F(CommandsTest, EveryKey) {
  constexpr Acts Early = Acts::BeforeThePresent, Middle = Acts::BeforeThePresent, Late = Acts::AfterThePresent;
  const auto nothing = [] {};
  const auto fixed_layout = [] { ApplyLayout(0); };
  const auto scroll_from = [](int entry) { return [entry] { App.ListScroll = entry; }; };
  const auto scrolled_to = [](int entry) { return [entry] { return App.ListScroll == entry; }; };
  const auto step_is = [](float step) { return [step] { return App.Loader.previewStep == step; }; };
  const auto follow_is = [](int follow) { return [follow] { return App.Loader.previewFollow == follow; }; };
  const auto preset_is = [](int preset, int width) {
    return [preset, width] { return App.LayoutPreset == preset && App.LogicalWidth == width; };
  };

  const KeyRow rows[] = {
      // A page on and back: the grid entered at once, the panel cleared and not saved.
      {"]", 221, Early, nothing, [] { return App.ListView == 0 && App.GridStart == 19 && App.PanX == 0 &&
                                             App.SavedPanX == 0; }, {150}},
      {"[", 219, Early, nothing, [] { return App.ListView == 0 && App.GridStart == 1 && App.PanX == 0; }, {150}},
      {"P", 80, Early, [] { App.Selection = 2; }, [] { return FakeLauncher.runs.size() == 1; }, {340}},
      {"D", 68, Early, nothing, [] { return Fake.minimised == 1; }, {}},
      {"F", 70, Early, nothing, [] { return App.ListColumnMode == 1; }, {150}},
      {"T", 84, Early, nothing, [] { return App.ListView == 0 && App.GridStart == 3 && App.SavedPanX == ListPanX; },
       {180}},
      {"-", 189, Middle, nothing, [] { return App.ClockMode == 2; }, {30}},
      {"M", 77, Late, [] {
         ApplyLayout(0);
         Fake.cursorX = 300, Fake.cursorY = 200;
       }, [] { return App.WindowX == 300 && App.WindowY == 200 && Fake.moves == 1; }, {}},
      {"Esc", 27, Late, nothing, [] { return App.QuitRequested == 1; }, {}},
      {"R", 82, Late, nothing, [this] { return ListingReads() == readsBefore + 1; }, {}},
      {"N", 78, Late, [] { Fake.cursorX = 960, Fake.cursorY = 540; },
       [] { return App.PanX == 479 && App.PanY == 269 - 540; }, {}},
      {"F5", 116, Late, fixed_layout, preset_is(1, 960), {}},
      {"F6", 117, Late, nothing, preset_is(0, 1280), {}},
      {"F8", 119, Late, nothing, preset_is(2, 1920), {}},
      {"F7", 118, Late, nothing, ExplorerStarted, {450}},
      {",", 188, Late, scroll_from(5), scrolled_to(4), {30}},
      {".", 190, Late, scroll_from(5), scrolled_to(6), {30}},
      {"left Shift", 160, Late, scroll_from(30), scrolled_to(6), {30}},
      {"right Shift", 161, Late, scroll_from(0), scrolled_to(24), {30}},
      {"1", 49, Late, nothing, step_is(1.0f), {}},
      {"2", 50, Late, nothing, step_is(2.0f), {}},
      {"3", 51, Late, nothing, step_is(3.0f), {}},
      {"4", 52, Late, [] { App.Loader.previewStep = 1.0f; }, step_is(4.0f), {}},
      {"5", 53, Late, nothing, step_is(0.5f), {}},
      {"6", 54, Late, nothing, step_is(0.25f), {}},
      {"7", 55, Late, [] { App.Loader.previewFollow = 3; }, follow_is(0), {}},
      {"8", 56, Late, nothing, follow_is(3), {}},
      {"9", 57, Late, nothing, follow_is(9), {}},
      {"0", 48, Late, nothing, [] { return App.Loader.overlayVisible == 0; }, {450}},
  };
  bool first = true;
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (!first) TearDown(), SetUp();
    first = false;
    Frame();  // the list on the screen
    row.arrange();
    ExpectCommand([&row] { Frame(row.key); }, row.done, row.acts, row.sleeps);
  }
}

struct LabelRow {
  const char* name;
  bool onTheGrid;  // the screen it is drawn on: the list, or the grid T opens
  int32_t id;      // 0: empty space below the status-bar band
  std::function<void()> arrange;
  std::function<bool()> done;
  std::vector<int> sleeps;
};

TEST_F(CommandsTest, EveryLabel) {
  const auto nothing = [] {};
  const auto cells_of = [](int size) {
    return [size] { return App.ThumbWidth == size && App.ThumbHeight == size && App.GridRedraw == 1; };
  };
  const auto preset_is = [](int preset, int width) {
    return [preset, width] { return App.LayoutPreset == preset && App.LogicalWidth == width; };
  };

  const LabelRow rows[] = {
      // Back to the list from the grid, the folder read again, the panel where the list left it.
      {"empty space", true, 0, nothing,
       [this] { return App.ListView == 1 && App.PanX == ListPanX && ListingReads() == readsBefore + 1; }, {}},
      // T's switch, with the folder read again and no pause.
      {"THUMBNAILS", false, ButtonThumbnails, nothing,
       [this] { return App.ListView == 0 && App.GridStart == 3 && ListingReads() == readsBefore + 1; }, {}},
      // From the list, the grid entered first (the panel saved) and a pause, then the page turn and its own.
      {"BRACKETL", false, ButtonBracketLeft, nothing,
       [] { return App.ListView == 0 && App.GridStart == 1 && App.SavedPanX == ListPanX && App.PanX == 0; },
       {180, 150, 480}},
      {"BRACKETR", false, ButtonBracketRight, nothing,
       [] { return App.ListView == 0 && App.GridStart == 19 && App.SavedPanX == ListPanX; }, {180, 150, 480}},
      // On the grid only the page turn: the panel T saved stays saved.
      {"BRACKETR on the grid", true, ButtonBracketRight, nothing,
       [] { return App.GridStart == 21 && App.SavedPanX == ListPanX && App.PanX == 0; }, {150, 480}},
      {"CENTERCENTER", false, ButtonCenterCenter, nothing,
       [] { return App.PanX == 320 && App.PanY == -180 && App.SavedPanX == ListPanX; }, {}},
      {"60x60", true, ButtonThumbSize60, nothing, cells_of(60), {}},
      {"100x100", true, ButtonThumbSize60 + 1, nothing, cells_of(100), {}},
      {"140x140", true, ButtonThumbSize60 + 2, [] { App.ThumbWidth = App.ThumbHeight = 60; }, cells_of(140), {}},
      {"160x160", true, ButtonThumbSize60 + 3, nothing, cells_of(160), {}},
      {"200x200", true, ButtonThumbSize60 + 4, nothing, cells_of(200), {}},
      {"300x300", true, ButtonThumbSize60 + 5, nothing, cells_of(300), {}},
      {"400x400", true, ButtonThumbSize400, nothing, cells_of(400), {}},
      {"F5", false, ButtonF5, [] { ApplyLayout(2); }, preset_is(1, 960), {}},
      {"F6", false, ButtonF6, nothing, preset_is(0, 1280), {}},
      {"F7", false, ButtonF7, nothing, ExplorerStarted, {450}},
      {"F8", false, ButtonF8, nothing, preset_is(2, 1920), {}},
      {"F6 on the grid", true, ButtonF6, nothing, preset_is(0, 1280), {}},
      {"LF", false, ButtonListColumns, nothing, [] { return App.ListColumnMode == 1; }, {150}},
      {"ESC", false, ButtonEscape, nothing, [] { return App.QuitRequested == 1; }, {}},
  };
  bool first = true;
  for (const LabelRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (!first) TearDown(), SetUp();
    first = false;
    Frame();
    if (row.onTheGrid) Frame(84), Frame();
    row.arrange();
    Frame();  // the status bar drawn as the command finds it
    if (row.id == 0) {
      PointAtCell(950, 100);
      ASSERT_EQ(HitUnderCursor(), 0);
    } else {
      ASSERT_TRUE(PointAtId(row.id)) << "the label is not on the screen";
    }
    ExpectCommand([] { Frame(0, true); }, row.done, Acts::BeforeThePresent, row.sleeps);
  }
}

TEST_F(CommandsTest, EmptySpaceInTheBandAndRowsAndThumbnailsDoNothingAsLabels) {
  Frame(84);
  Frame();
  App.PanX = 7;
  Fake.sleeps.clear();
  for (int32_t id : {RowId(3), ThumbnailId(3), ButtonIdLast + 1}) DispatchButton(id);
  PointAtCell(950, App.LogicalHeight - 5);  // empty space inside the status-bar band
  DispatchButton(0);
  EXPECT_EQ(App.ListView, 0);
  EXPECT_EQ(App.PanX, 7);
  EXPECT_EQ(App.QuitRequested, 0);
  EXPECT_TRUE(Fake.sleeps.empty());
}

TEST_F(CommandsTest, AFolderChangesRescanReadsTheFolderAgainOnlyWhenANameChangedSince) {
  // A folder change reads the new folder and asks the loop for a rescan; the loop's frame then reads it
  // only when the watch saw a name come or go in between. R always reads.
  struct Case {
    const char* what;
    bool name_added;
    int key;
    int reads;
  } cases[] = {
      {"nothing changed", false, 0, 0},
      {"a file came", true, 0, 1},
      {"R in the same frame", false, 82, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnterFolder(1);
    ASSERT_EQ(App.RescanRequested, 1);
    if (c.name_added) FakeAddFile("D:\\pics\\sub\\new.bmp", PpmFile(8, 6));
    const int reads = ListingReads();
    Frame(c.key);
    EXPECT_EQ(ListingReads() - reads, c.reads);
    EXPECT_EQ(App.RescanRequested, 0);
    EXPECT_EQ(App.FolderTable.count, c.name_added ? 1 : 0);
    FakeRemove("D:\\pics\\sub\\new.bmp");
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "D:\\pics");
    Rescan();
  }
}

}  // namespace
