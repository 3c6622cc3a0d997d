// The grid's work done ahead of need: a command asks for its page before its pause, the list decodes the
// page T would show, the grid the pages on and back, and the rebuild reads the folder again only when a
// name in it changed. What the screens show stays as without it. Also run under ThreadSanitizer.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/app/commands.h"
#include "shell/app/shell.h"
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

constexpr int KeyT = 84;
constexpr int KeyBracketRight = 221;
constexpr int KeyBracketLeft = 219;

// Every path the decoders were asked for, in order (any thread).
struct DecodeLog {
  std::mutex lock;
  std::vector<std::string> paths;
  int Count(const std::string& fragment) {
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(std::count_if(paths.begin(), paths.end(), [&](const std::string& path) {
      return path.find(fragment) != std::string::npos;
    }));
  }
  size_t Size() {
    std::lock_guard<std::mutex> hold(lock);
    return paths.size();
  }
};

class GridPrefetchTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetFakeFiles();
    FakeFiles.listDots = false;
    FakeAddFolder("C:\\Varnholt");
    FakeAddFolder("D:\\pics");
    // 960 x 540 with 140-pixel cells: pages of 18.
    UseStartLayout();
    std::snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", "C:\\Varnholt");
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "D:\\pics");
    SetCurrentFolder(App.ProgramFolder);
    log = std::make_shared<DecodeLog>();
    std::shared_ptr<DecodeLog> shared = log;
    FakeRasterHook = [shared](const char* path) {
      std::lock_guard<std::mutex> hold(shared->lock);
      shared->paths.push_back(path);
    };
  }
  void TearDown() override {
    ResetGridWork();
    FakeRasterHook = nullptr;
    ShellTest::TearDown();
    ResetFakeFiles();
  }
  static void AddPictures(int count) {
    for (int i = 1; i <= count; i++) {
      char path[64];
      std::snprintf(path, sizeof path, "D:\\pics\\p%02d.bmp", i);
      FakeAddFile(path, PpmFile(30 + i, 20 + i));
    }
  }
  // One frame with the key down in it, as the hooks would leave it.
  static void Frame(int key = 0) {
    if (key) App.KeyState[key] = 1;
    ASSERT_EQ(RunFrame(), 1);
  }
  // The grid on the screen, its first page complete and what it decodes ahead done.
  static void GridAt(int first) {
    Rescan();
    App.ListView = 0;
    App.GridStart = first;
    App.GridRedraw = 1;
    DrawThumbnailGrid();
    FinishGridPage();
  }
  static int Shown(int entry) {
    return static_cast<int>(std::count(App.HitMap, App.HitMap + App.LogicalWidth * App.LogicalHeight, ThumbnailId(entry)));
  }

  std::shared_ptr<DecodeLog> log;
};

// Each command that draws a page asks for its cells before its pause: the work done during the pause
// (here: all of it, before the next frame) lets the first frame after it draw the whole page.
TEST_F(GridPrefetchTest, EveryPageCommandAsksForItsCellsBeforeItsPause) {
  AddPictures(60);
  struct Case {
    const char* name;
    int fromList;  // the command is given on the list (else on the grid's first page)
    int key;       // a key, or 0 for a label
    int32_t label;
    int first;     // the page it shows
  };
  const Case cases[] = {
      {"] on the grid", 0, KeyBracketRight, 0, 19},
      {"BRACKETR from the list", 1, 0, ButtonBracketRight, 19},
      {"[ on the grid's third page", 0, KeyBracketLeft, 0, 19},
      {"the 100x100 label", 0, 0, ButtonThumbSize60 + 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGridWork();
    App.ThumbWidth = App.ThumbHeight = 140;
    if (c.fromList) {
      Rescan();
      App.ListView = 1;
      App.Selection = 1;
      App.GridStart = 1;
    } else {
      GridAt(c.key == KeyBracketLeft ? 37 : 1);
    }
    // Nothing decoded ahead: only the command can have asked for the page.
    ResetGridWork();
    if (c.key == KeyBracketRight) {
      PageForward();  // what ] does, with its pause
    } else if (c.key == KeyBracketLeft) {
      PageBack();
    } else {
      DispatchButton(c.label);
    }
    EXPECT_EQ(App.GridRedraw, 1);
    WaitForGridWork();  // the pause
    DrawThumbnailGrid();
    EXPECT_EQ(App.GridStart, c.first);
    EXPECT_EQ(GridPageFilling(), 0) << "the first frame after the pause lacks cells";
    EXPECT_GT(Shown(c.first), 0);
  }
}

// While the list shows, the page T would show is decoded once for the selection, without drawing; T then
// shows it whole in its first frame, with no decode of its own. A new selection drops what the old one
// still had queued.
TEST_F(GridPrefetchTest, TheListDecodesThePageTWouldShowOncePerSelection) {
  AddPictures(60);
  Rescan();
  App.Selection = 3;
  Frame();
  WaitForGridWork();
  EXPECT_EQ(log->Size(), 18u);
  EXPECT_EQ(log->Count("p03.bmp"), 1);
  EXPECT_EQ(log->Count("p21.bmp"), 0);
  const std::vector<uint8_t> list(App.ViewBuffer, App.ViewBuffer + App.LogicalWidth * App.LogicalHeight * 4);
  Frame();
  Frame();
  WaitForGridWork();
  EXPECT_EQ(log->Size(), 18u) << "decoded again for the same selection";
  EXPECT_TRUE(std::equal(list.begin(), list.end(), App.ViewBuffer)) << "the list changed";

  Frame(KeyT);  // the switch and its pause
  EXPECT_EQ(App.ListView, 0);
  Frame();      // the grid's first frame
  EXPECT_EQ(GridPageFilling(), 0);
  EXPECT_GT(Shown(3), 0);
  EXPECT_GT(Shown(20), 0);
  // No cell decoded again (the store may since have decoded the page's last picture, as after any page).
  for (int n = 3; n <= 19; n++) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.bmp", n);
    EXPECT_EQ(log->Count(name), 1) << name;
  }
}

TEST_F(GridPrefetchTest, ANewSelectionDropsWhatTheOldOneQueued) {
  AddPictures(60);
  Rescan();
  App.Selection = 1;
  App.Thumbnails->UseThreads(1);
  // The one worker is held inside the first picture, so that the rest of the first page still waits when
  // the selection moves on.
  struct Hold {
    std::mutex lock;
    std::condition_variable changed;
    bool arrived = false, open = false;
  };
  std::shared_ptr<Hold> hold_first = std::make_shared<Hold>();
  std::shared_ptr<DecodeLog> shared = log;
  FakeRasterHook = [shared, hold_first](const char* path) {
    {
      std::lock_guard<std::mutex> hold(shared->lock);
      shared->paths.push_back(path);
    }
    if (std::string(path).find("p01.bmp") == std::string::npos) return;
    std::unique_lock<std::mutex> hold(hold_first->lock);
    hold_first->arrived = true;
    hold_first->changed.notify_all();
    hold_first->changed.wait(hold, [&] { return hold_first->open; });
  };
  Frame();
  {
    std::unique_lock<std::mutex> hold(hold_first->lock);
    hold_first->changed.wait(hold, [&] { return hold_first->arrived; });
  }
  App.Selection = 41;
  Frame();
  {
    std::lock_guard<std::mutex> hold(hold_first->lock);
    hold_first->open = true;
    hold_first->changed.notify_all();
  }
  WaitForGridWork();
  EXPECT_EQ(log->Count("p01.bmp"), 1);
  for (int n = 2; n <= 18; n++) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.bmp", n);
    EXPECT_EQ(log->Count(name), 0) << name;
  }
  EXPECT_EQ(log->Count("p41.bmp"), 1);
  EXPECT_EQ(log->Count("p58.bmp"), 1);
}

// The grid decodes ahead the page [ shows as well as the page ] shows.
TEST_F(GridPrefetchTest, TheGridDecodesThePagesOnAndBackAhead) {
  AddPictures(60);
  GridAt(19);
  EXPECT_EQ(log->Count("p01.bmp"), 1);
  EXPECT_EQ(log->Count("p37.bmp"), 1);
  EXPECT_EQ(log->Count("p54.bmp"), 1);
  const size_t decoded = log->Size();
  EXPECT_EQ(decoded, 54u);
  Frame(KeyBracketLeft);
  Frame();
  EXPECT_EQ(GridPageFilling(), 0);
  EXPECT_EQ(App.GridStart, 1);
  EXPECT_EQ(log->Size(), decoded);
}

// Page turns read an unchanged folder once; a file added, removed or renamed between two turns shows in
// the next page as it would have when every turn read the folder.
TEST_F(GridPrefetchTest, PageTurnsReadTheFolderOnlyWhenANameChanged) {
  AddPictures(40);
  GridAt(1);
  const int reads = FakeFiles.searchesBegun;
  Frame(KeyBracketRight);
  Frame();
  Frame(KeyBracketLeft);
  Frame();
  EXPECT_EQ(FakeFiles.searchesBegun, reads) << "an unchanged folder was read again";

  FakeRename("D:\\pics\\p20.bmp", "renamed.bmp");
  FakeRemove("D:\\pics\\p25.bmp");
  FakeAddFile("D:\\pics\\added.bmp", PpmFile(40, 30));
  Frame(KeyBracketRight);
  Frame();
  FinishGridPage();
  EXPECT_EQ(FakeFiles.searchesBegun, reads + 1);
  EXPECT_EQ(App.GridStart, 19);
  EXPECT_EQ(App.FolderTable.count, 40);
  EXPECT_STREQ(EntryName(App.FolderTable, 20), "renamed.bmp");
  EXPECT_STREQ(EntryName(App.FolderTable, 24), "p24.bmp");
  EXPECT_STREQ(EntryName(App.FolderTable, 25), "p26.bmp");
  EXPECT_STREQ(EntryName(App.FolderTable, 40), "added.bmp");
  for (int entry : {19, 20, 25, 36}) EXPECT_GT(Shown(entry), 0) << "entry " << entry;
  EXPECT_EQ(log->Count("renamed.bmp"), 1);

  // The last page shows the added file.
  Frame(KeyBracketRight);
  Frame();
  FinishGridPage();
  EXPECT_EQ(App.GridStart, 37);
  EXPECT_GT(Shown(40), 0);
}

}  // namespace
