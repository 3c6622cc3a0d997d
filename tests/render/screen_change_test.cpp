// Which screen shows after each command, from each screen: the three flags, the pauses, the folder reads,
// the panel, the list's backdrop and small preview, the grid's waiting cells and its page. Every command
// runs through a whole frame, as the loop runs it, from a screen reached through the commands themselves.
// Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/app/commands.h"
#include "shell/app/shell.h"
#include "shell/display/input.h"
#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/pictures/fake/fake_decoder.h"
#include "shell/render/hit_ids.h"
#include "shell/render/screens.h"
#include "shell/thumbnails/thumbnail_work.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/shell_fixture.h"

namespace {

enum : int {
  KeyEscape = 27, KeyF5 = 116, KeyF8 = 119, KeyR = 82, KeyS = 0x53, KeyT = 84,
  KeyBracketLeft = 219, KeyBracketRight = 221,
};

// Holds the decode workers at the start of each decode while closed, so that the cells a page waits for
// are still waiting when the command comes; the main thread, which loads the list's and the large
// preview's pictures itself, always passes. Shared with the hook, which a worker may still be inside.
struct WorkerGate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  int inside = 0;  // workers held at the gate
  const std::thread::id main = std::this_thread::get_id();
  void Enter() {
    if (std::this_thread::get_id() == main) return;
    std::unique_lock<std::mutex> hold(lock);
    inside++;
    changed.notify_all();
    changed.wait(hold, [&] { return open; });
    inside--;
  }
  // Until count workers are held: which jobs still wait in the queues is then the same in every run.
  void AwaitHeld(int count) {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return open || inside >= count; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(lock);
    open = true;
    changed.notify_all();
  }
};

// The screen a command is given on, each reached from the start through the commands themselves.
enum class From {
  List,          // the list, its page decoded ahead still waiting for the workers
  GridFilling,   // the grid T opened at the selection, its cells still waiting
  GridComplete,  // the same page with every cell drawn
  Preview,       // the large preview of entry 5, opened from that page
};

enum class Click { None, Label, EmptyBelowBand, EmptyInBand, Thumbnail, Row, Anywhere };

// The panel before any command: the list moved, and a place saved earlier.
constexpr int ListPanX = 30, ListPanY = -40, EarlierPanX = 12, EarlierPanY = -3;
// The folder: "sub" (entry 1), then the pictures p01 .. p30 (entries 2 .. 31); pages of 18 cells.
constexpr int SelectedPicture = 3, ClickedThumbnail = 5;

struct Pan {
  int x, y, savedX, savedY;
};

struct Row {
  const char* name;
  From from;
  int key;          // a key held in the frame, or 0
  Click click;
  int32_t target;   // the label, thumbnail or row clicked
  std::function<void()> prepare;  // before the frame the command is given in
  // After the command's frame:
  Screen screen;
  int gridRedraw;
  std::vector<int> sleeps;
  int folderReads;
  Pan pan;
  int backdropDrawn;     // the list's backdrop drawn anew (or cleared by a layout)
  int smallPreviewShown; // the selection's picture loaded into the small preview (PreviewShown from 0)
  int waitingDropped;    // decodes still waiting were dropped in the command's own frame; -1: not seen
  int gridStart;         // 0: not checked
  std::function<void()> also;
};

class ScreenChangeTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetFakeFiles();
    FakeFiles.listDots = false;
    FakeAddFolder("C:\\Varnholt");
    FakeAddFolder("D:\\pics\\sub");
    for (int i = 1; i <= 30; i++) {
      char path[64];
      std::snprintf(path, sizeof path, "D:\\pics\\p%02d.bmp", i);
      FakeAddFile(path, PpmFile(30 + i, 20 + i));
    }
    UseStartLayout();
    std::snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", "C:\\Varnholt");
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "D:\\pics");
    SetCurrentFolder(App.ProgramFolder);
    Rescan();
    App.Selection = SelectedPicture;
    App.PanX = ListPanX, App.PanY = ListPanY;
    App.SavedPanX = EarlierPanX, App.SavedPanY = EarlierPanY;
    App.FrameCounter = 100;  // past the first frames' click debounce
    gate = std::make_shared<WorkerGate>();
    std::shared_ptr<WorkerGate> shared = gate;
    FakeRasterHook = [shared](const char*) { shared->Enter(); };
    // One worker on any machine: which job runs, and which wait in the queues, when a command comes is fixed.
    App.Thumbnails->UseThreads(1);
  }
  void TearDown() override {
    gate->Open();
    ResetGridWork();
    FakeRasterHook = nullptr;
    ShellTest::TearDown();
    ResetFakeFiles();
  }

  static void Frame(int key = 0, bool click = false) {
    if (key) App.KeyState[key] = 1;
    if (click) App.ClickFlag = 1;
    ASSERT_EQ(RunFrame(), 1);
  }

  static void PointAt(int32_t id) { ASSERT_TRUE(PointAtId(id)) << "id " << id << " is nowhere on the screen"; }

  void Reach(From from) {
    Frame();  // the list decodes ahead the page T would show
    if (from == From::List) return;
    Frame(KeyT);
    Frame();  // the grid drawn, its cells waiting
    if (from == From::GridFilling) return;
    gate->Open();
    FinishGridPage();
    Frame();
    if (from == From::GridComplete) return;
    PointAt(ThumbnailId(ClickedThumbnail));
    Frame(0, true);
    Frame();
  }

  void Aim(const Row& row) {
    switch (row.click) {
      case Click::None:
        break;
      case Click::Label:
      case Click::Thumbnail:
      case Click::Row:
        PointAt(row.target);
        break;
      case Click::EmptyBelowBand:
        PointAtCell(950, 100);
        ASSERT_EQ(HitUnderCursor(), 0);
        break;
      case Click::EmptyInBand:
        PointAtCell(950, App.LogicalHeight - 5);
        ASSERT_EQ(HitUnderCursor(), 0);
        break;
      case Click::Anywhere:
        PointAtCell(100, 100);
        break;
    }
  }

  std::shared_ptr<WorkerGate> gate;
};

TEST_F(ScreenChangeTest, EachCommandFromEachScreen) {
  const Pan list_pan = {ListPanX, ListPanY, EarlierPanX, EarlierPanY};
  const Pan grid_pan = {0, 0, ListPanX, ListPanY};  // saved when T left the list
  const Pan list_back = {ListPanX, ListPanY, ListPanX, ListPanY};
  const Pan laid_out = {0, 0, 0, 0};
  const auto select_folder_row = [] { App.Selection = 1; };
  const auto entered_sub = [] {
    EXPECT_STREQ(App.BrowsedFolder, "D:\\pics\\sub\\");
    EXPECT_EQ(App.Selection, 1);
  };
  const auto quits = [] { EXPECT_EQ(App.QuitRequested, 1); };
  const auto previews_clicked = [] { EXPECT_EQ(App.PreviewIndex, ClickedThumbnail); };
  const auto cells_of_100 = [] { EXPECT_EQ(App.ThumbWidth, 100); };
  const auto selects_row = [] { EXPECT_EQ(App.Selection, 7); };

  using S = Screen;
  const Row rows[] = {
      // name                       from            key              click                 target                          prepare            screen      redraw sleeps            reads pan        backdrop small dropped start also
      {"T on the list",             From::List,     KeyT,            Click::None,          0,                              nullptr,           S::Grid,    1, {180},           0, grid_pan,   0, 0, 0, SelectedPicture, nullptr},
      {"THUMBNAILS on the list",    From::List,     0,               Click::Label,         ButtonThumbnails,               nullptr,           S::Grid,    1, {},              1, grid_pan,   0, 0, 0, SelectedPicture, nullptr},
      {"R on the list",             From::List,     KeyR,            Click::None,          0,                              nullptr,           S::List,    0, {},              1, list_pan,   0, 0, 0, 0, nullptr},
      {"] on the list",             From::List,     KeyBracketRight, Click::None,          0,                              nullptr,           S::Grid,    1, {150},           0, {0, 0, EarlierPanX, EarlierPanY}, 0, 0, 1, 19, nullptr},
      {"[ on the list",             From::List,     KeyBracketLeft,  Click::None,          0,                              nullptr,           S::Grid,    1, {150},           0, {0, 0, EarlierPanX, EarlierPanY}, 0, 0, 1, 1, nullptr},
      {"BRACKETR on the list",      From::List,     0,               Click::Label,         ButtonBracketRight,             nullptr,           S::Grid,    1, {180, 150, 480}, 0, grid_pan,   0, 0, 1, 19, nullptr},
      {"BRACKETL on the list",      From::List,     0,               Click::Label,         ButtonBracketLeft,              nullptr,           S::Grid,    1, {180, 150, 480}, 0, grid_pan,   0, 0, 1, 1, nullptr},
      {"F5 on the list",            From::List,     KeyF5,           Click::None,          0,                              nullptr,           S::List,    0, {},              0, laid_out,   1, 1, 1, 0, nullptr},
      {"F6 label on the list",      From::List,     0,               Click::Label,         ButtonF6,                       nullptr,           S::List,    0, {},              0, laid_out,   1, 1, 1, 0, nullptr},
      {"empty space on the list",   From::List,     0,               Click::EmptyBelowBand, 0,                             nullptr,           S::List,    0, {},              1, {EarlierPanX, EarlierPanY, EarlierPanX, EarlierPanY}, 1, 0, 0, 0, nullptr},
      {"the band on the list",      From::List,     0,               Click::EmptyInBand,   0,                              nullptr,           S::List,    0, {},              0, list_pan,   1, 0, 0, 0, nullptr},
      {"a row on the list",         From::List,     0,               Click::Row,           RowId(7),                       nullptr,           S::List,    0, {},              0, list_pan,   1, 1, 0, 0, selects_row},
      // Entering the folder reads it; the loop's rescan asked for after it finds no name changed since.
      {"the selected folder row",   From::List,     0,               Click::Row,           RowId(1),                       select_folder_row, S::List,    0, {},              1, list_pan,   0, 0, 1, 0, entered_sub},
      {"S on the list",             From::List,     KeyS,            Click::None,          0,                              nullptr,           S::List,    0, {},              0, list_pan,   0, 0, 0, 0, nullptr},
      {"Esc on the list",           From::List,     KeyEscape,       Click::None,          0,                              nullptr,           S::List,    0, {},              0, list_pan,   0, 0, 0, 0, quits},

      {"T on the grid",             From::GridFilling, KeyT,         Click::None,          0,                              nullptr,           S::List,    0, {180},           0, list_back,  1, 1, 0, SelectedPicture, nullptr},
      {"THUMBNAILS on the grid",    From::GridFilling, 0,            Click::Label,         ButtonThumbnails,               nullptr,           S::List,    0, {},              1, list_back,  1, 1, 0, SelectedPicture, nullptr},
      {"R on the grid",             From::GridFilling, KeyR,         Click::None,          0,                              nullptr,           S::Grid,    0, {},              1, grid_pan,   0, 0, 0, SelectedPicture, nullptr},
      {"S on the grid",             From::GridFilling, KeyS,         Click::None,          0,                              nullptr,           S::Grid,    1, {},              0, grid_pan,   0, 0, 1, 0, nullptr},
      {"] on the grid",             From::GridFilling, KeyBracketRight, Click::None,       0,                              nullptr,           S::Grid,    1, {150},           0, grid_pan,   0, 0, 1, 21, nullptr},
      {"[ on the grid",             From::GridFilling, KeyBracketLeft, Click::None,        0,                              nullptr,           S::Grid,    1, {150},           0, grid_pan,   0, 0, 1, 1, nullptr},
      {"BRACKETR on the grid",      From::GridFilling, 0,            Click::Label,         ButtonBracketRight,             nullptr,           S::Grid,    1, {150, 480},      0, grid_pan,   0, 0, 1, 21, nullptr},
      {"100x100 on the grid",       From::GridFilling, 0,            Click::Label,         ButtonThumbSize60 + 1,          nullptr,           S::Grid,    1, {},              0, grid_pan,   0, 0, 0, SelectedPicture, cells_of_100},
      // The layout drops the page's waiting cells and asks for them again at once: nothing to see here.
      {"F5 on the grid",            From::GridFilling, KeyF5,        Click::None,          0,                              nullptr,           S::Grid,    1, {},              0, laid_out,   1, 0, -1, SelectedPicture, nullptr},
      {"empty space on the grid",   From::GridFilling, 0,            Click::EmptyBelowBand, 0,                             nullptr,           S::List,    0, {},              1, list_back,  1, 0, 0, 0, nullptr},
      {"the band on the grid",      From::GridFilling, 0,            Click::EmptyInBand,   0,                              nullptr,           S::Grid,    0, {},              0, grid_pan,   1, 0, 0, 0, nullptr},
      {"Esc on the grid",           From::GridFilling, KeyEscape,    Click::None,          0,                              nullptr,           S::Grid,    0, {},              0, grid_pan,   0, 0, 0, 0, quits},
      // From the complete page and the large preview no cell is waiting: "dropped" is not theirs to say.
      {"a thumbnail",               From::GridComplete, 0,           Click::Thumbnail,     ThumbnailId(ClickedThumbnail),  nullptr,           S::LargePreview, 0, {},         0, grid_pan,   0, 0, -1, SelectedPicture, previews_clicked},

      {"a click on the preview",    From::Preview,  0,               Click::Anywhere,      0,                              nullptr,           S::Grid,    1, {},              1, grid_pan,   1, 0, -1, SelectedPicture, nullptr},
      {"T on the preview",          From::Preview,  KeyT,            Click::None,          0,                              nullptr,           S::LargePreview, 0, {},         0, grid_pan,   0, 0, -1, SelectedPicture, nullptr},
      {"] on the preview",          From::Preview,  KeyBracketRight, Click::None,          0,                              nullptr,           S::Grid,    1, {150},           0, grid_pan,   0, 0, -1, 21, nullptr},
      {"F8 on the preview",         From::Preview,  KeyF8,           Click::None,          0,                              nullptr,           S::LargePreview, 0, {},         0, laid_out,   1, 0, -1, SelectedPicture, nullptr},
      {"R on the preview",          From::Preview,  KeyR,            Click::None,          0,                              nullptr,           S::LargePreview, 0, {},         1, grid_pan,   0, 0, -1, SelectedPicture, nullptr},
      {"Esc on the preview",        From::Preview,  KeyEscape,       Click::None,          0,                              nullptr,           S::LargePreview, 0, {},         0, grid_pan,   0, 0, -1, SelectedPicture, quits},
  };

  bool first = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    Reach(row.from);
    if (row.prepare) {
      row.prepare();
      Frame();
    }
    Aim(row);
    if (HasFatalFailure()) return;

    // The command's frame, once every worker that has a job is held inside it (so the same jobs still wait
    // in the queues, whatever the machine and its load).
    gate->AwaitHeld(App.Thumbnails->Pending() > 0 ? 1 : 0);
    Fake.sleeps.clear();
    const int reads = ListingReads();
    const int waiting = App.Thumbnails->Pending();
    std::memset(App.ListBackdrop, 0x5A, static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight * 4);
    App.PreviewShown = 0;
    Frame(row.key, row.click != Click::None);

    EXPECT_EQ(ShownScreen(), row.screen);
    EXPECT_EQ(App.ListView, row.screen == Screen::List ? 1 : 0);
    EXPECT_EQ(App.PreviewOpen, row.screen == Screen::LargePreview ? 1 : 0);
    EXPECT_EQ(App.GridRedraw, row.gridRedraw);
    EXPECT_EQ(Fake.sleeps, row.sleeps);
    EXPECT_EQ(ListingReads() - reads, row.folderReads);
    EXPECT_EQ(App.PanX, row.pan.x);
    EXPECT_EQ(App.PanY, row.pan.y);
    EXPECT_EQ(App.SavedPanX, row.pan.savedX);
    EXPECT_EQ(App.SavedPanY, row.pan.savedY);
    EXPECT_EQ(App.ListBackdrop[0] != 0x5A ? 1 : 0, row.backdropDrawn);
    EXPECT_EQ(App.PreviewShown, row.smallPreviewShown);
    if (row.waitingDropped >= 0) {
      // Dropped or kept says something only of cells that were waiting.
      ASSERT_GT(waiting, 0) << "nothing was waiting to be dropped or kept";
      EXPECT_EQ(App.Thumbnails->Pending() < waiting ? 1 : 0, row.waitingDropped);
    }
    if (row.gridStart) {
      EXPECT_EQ(App.GridStart, row.gridStart);
    }
    if (row.also) row.also();

    // A grid page to draw was asked for before the command's pause: once the workers are let go and
    // done, the next frame draws it whole.
    if (row.gridRedraw && App.QuitRequested == 0) {
      gate->Open();
      WaitForGridWork();
      Frame();
      EXPECT_EQ(GridPageFilling(), 0);
      EXPECT_EQ(App.GridRedraw, 0);
    }
  }
}

}  // namespace
