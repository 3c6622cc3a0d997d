// The thumbnail grid over the fake file system and decoder: page shape and cell corners, thumbnails and
// their identifiers, empty cells, captions, the current folder around each file access, and paging.
#include <algorithm>
#include <string>
#include <vector>

#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/render/framebuffer.h"
#include "shell/render/screens.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/golden.h"
#include "tests/support/shell_fixture.h"

namespace {

const Rgb White{255, 255, 255};
const Rgb Black{0, 0, 0};

class ThumbnailGridTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseFolderAndPictureStore();
    BrowseEmptyPicturesFolder();
    App.Loader.previewStep = 4.0f;
  }
  void TearDown() override {
    ShellTest::TearDown();
    ResetFakeFiles();
  }
  void UseGrid(int width, int height, int cell) {
    UseBuffers(width, height, width == 1280 ? 1 : 2);
    App.ThumbWidth = App.ThumbHeight = cell;
  }
  static void AddPicture(const char* name, int width, int height, PictureColour colour = PatternColour) {
    FakeAddFile((std::string("D:\\pics\\") + name).c_str(), PpmFile(width, height, colour));
  }
  static void AddPictures(int count, int width, int height) {
    for (int i = 1; i <= count; i++) {
      char name[32];
      std::snprintf(name, sizeof name, "p%03d.bmp", i);
      AddPicture(name, width, height);
    }
  }
  void Rebuild() {
    App.GridRedraw = 1;
    DrawThumbnailGrid();
    FinishGridPage();
  }
  static int CountIds(int32_t id) {
    return static_cast<int>(std::count(App.HitMap, App.HitMap + App.LogicalWidth * App.LogicalHeight, id));
  }
};

struct Probe {
  int x, y;
  int32_t id;
};

// 960 x 540 with 140 cells: 6 x 3 cells from (10, 369) to (710, 89). 140 x 140 pictures are sampled with
// step 2 into 70 x 70 blocks that fill their cells edge to edge; entries after the page are not drawn.
TEST_F(ThumbnailGridTest, PageOf140CellsAt960x540) {
  UseGrid(960, 540, 140);
  AddPictures(20, 140, 140);
  App.GridStart = 1;
  Rebuild();
  const Probe probes[] = {
      {10, 369, ThumbnailId(1)}, {149, 508, ThumbnailId(1)},  {150, 400, ThumbnailId(2)},  {10, 509, 0},
      {9, 400, 0},               {850, 400, 0},               {710, 89, ThumbnailId(18)},  {849, 228, ThumbnailId(18)},
      {710, 88, 0},              {290, 229, ThumbnailId(9)},  {10, 229, ThumbnailId(7)},   {570, 369, ThumbnailId(5)},
  };
  for (const Probe& p : probes) EXPECT_EQ(HitAt(p.x, p.y), p.id) << "at " << p.x << "," << p.y;
  for (int n = 1; n <= 18; n++) EXPECT_EQ(CountIds(ThumbnailIdBase + n), 140 * 140) << "entry " << n;
  EXPECT_EQ(CountIds(ThumbnailIdBase + 19), 0);
  EXPECT_EQ(CountIds(ThumbnailIdBase + 20), 0);
  // Both frames are white and cover the thumbnail's first column and row.
  EXPECT_EQ(ScreenPixel(10, 369), White);
  EXPECT_EQ(ScreenPixel(11, 370), White);
  EXPECT_EQ(ScreenPixel(151, 510), White);
  // Block (6, 2) samples source pixel (12, 4), counted from the picture's bottom row: upright.
  EXPECT_EQ(ScreenPixel(22, 373), PatternColour(12, 4));
  EXPECT_EQ(App.GridRedraw, 0);
  EXPECT_EQ(App.Selection, 1);
  EXPECT_TRUE(FramesEqual(App.ViewBuffer, App.ScreenBuffer));
}

// 1280 x 960 with 400 cells: 3 x 2, and the third column's outer frame runs to x = 1211.
TEST_F(ThumbnailGridTest, PageOf400CellsAt1280x960) {
  UseGrid(1280, 960, 400);
  for (int i = 0; i < 8; i++) FakeAddFolder(("D:\\pics\\folder" + std::to_string(i)).c_str());
  App.GridStart = 2;
  Rebuild();
  struct Corner {
    int x, y;
  };
  const Corner corners[] = {{10, 529}, {410, 529}, {810, 529}, {10, 129}, {410, 129}, {810, 129}};
  for (const Corner& c : corners) {
    EXPECT_EQ(ScreenPixel(c.x, c.y), White) << c.x << "," << c.y;
    EXPECT_EQ(ScreenPixel(c.x + 401, c.y + 401), White) << c.x << "," << c.y;
  }
  EXPECT_EQ(ScreenPixel(1211, 529 + 200), White);
  EXPECT_EQ(ScreenPixel(1212, 529 + 200), Black);
  EXPECT_EQ(ScreenPixel(10, 128), Black);  // no third row
  EXPECT_EQ(App.Selection, 2);
}

// No cell fits: nothing is drawn, but the folder is still read again, the frame kept and the selection set.
TEST_F(ThumbnailGridTest, PageWithoutCellsStillRescans) {
  struct Case {
    int width, height, cell;
  };
  const Case cases[] = {{400, 540, 400}, {960, 300, 300}, {960, 540, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " cell " << c.cell);
    UseGrid(c.width, c.height, c.cell);
    AddPictures(3, 8, 8);
    App.FolderTable.count = 0;
    App.GridStart = 2;
    App.Selection = 0;
    Rebuild();
    EXPECT_EQ(App.FolderTable.count, 3);
    EXPECT_EQ(InkBounds(App.ViewBuffer).count, 0);
    EXPECT_EQ(App.Selection, 2);
    EXPECT_EQ(App.GridRedraw, 0);
  }
}

TEST_F(ThumbnailGridTest, RebuildsOnlyWhenAsked) {
  UseGrid(960, 540, 140);
  AddPictures(2, 8, 8);
  App.GridRedraw = 0;
  DrawThumbnailGrid();
  EXPECT_EQ(App.FolderTable.count, 0);
  EXPECT_EQ(Fake.glClears, 0);
  EXPECT_EQ(CountIds(ThumbnailIdBase + 1), 0);
}

// The block counts of the longer and the shorter side, from the float step 2m / ThumbWidth; a sample
// more than the cell holds falls on the next cell's left edge or above the cell.
TEST_F(ThumbnailGridTest, PictureSizeGivesBlockCount) {
  struct Case {
    int width, height, cell, blocks_x, blocks_y;
  };
  const Case cases[] = {
      {140, 140, 140, 70, 70}, {1600, 1200, 100, 50, 38}, {1000, 500, 140, 71, 36},
      {30, 60, 60, 15, 30},    {1, 1, 200, 101, 101},     {3, 400, 400, 2, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.cell);
    ResetFakeFiles();
    FakeFiles.listDots = false;
    FakeAddFolder("C:\\Varnholt");
    AddPicture("only.jpg", c.width, c.height);
    UseGrid(1280, 960, c.cell);
    App.GridStart = 1;
    Rebuild();
    const int x = 10, y = 960 - c.cell - 31;
    EXPECT_EQ(CountIds(ThumbnailIdBase + 1), 4 * c.blocks_x * c.blocks_y);
    EXPECT_EQ(HitAt(x, y), ThumbnailIdBase + 1);
    EXPECT_EQ(HitAt(x + 2 * c.blocks_x - 1, y + 2 * c.blocks_y - 1), ThumbnailIdBase + 1);
    EXPECT_EQ(HitAt(x + 2 * c.blocks_x, y), 0);
    EXPECT_EQ(HitAt(x, y + 2 * c.blocks_y), 0);
  }
}

// Cells whose entry is not a decodable picture are framed and captioned, with no identifier. Only the name
// of a loaded type (BMP, JPEG, GIF, PNG, TIFF; decoded or not) makes the large preview follow the cursor and
// shows the overlay.
TEST_F(ThumbnailGridTest, CellsWithoutPictures) {
  struct Case {
    const char* name;
    bool folder;
    std::vector<uint8_t> contents;
    bool thumbnail;
    int follow_after;
  };
  const Case cases[] = {
      {"Holidays", true, {}, false, 0},
      {"anim.gif", false, PpmFile(8, 8), true, 3},
      {"icon.ico", false, PpmFile(8, 8), false, 0},
      {"notes.txt", false, PpmFile(8, 8), false, 0},
      {"broken.png", false, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, false, 3},
      {"broken.jpg", false, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, false, 3},
      {"fine.JPEG", false, PpmFile(8, 8), true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFakeFiles();
    FakeFiles.listDots = false;
    FakeAddFolder("C:\\Varnholt");
    const std::string path = std::string("D:\\pics\\") + c.name;
    if (c.folder)
      FakeAddFolder(path.c_str());
    else
      FakeAddFile(path.c_str(), c.contents);
    UseGrid(960, 540, 140);
    App.Loader.previewFollow = 0;
    App.Loader.overlayVisible = 0;
    App.GridStart = 1;
    Rebuild();
    EXPECT_EQ(CountIds(ThumbnailIdBase + 1) > 0, c.thumbnail);
    EXPECT_EQ(App.Loader.previewFollow, c.follow_after);
    EXPECT_EQ(App.Loader.overlayVisible, c.follow_after == 3 ? 1 : 0);
    EXPECT_EQ(ScreenPixel(10, 369), White);
    EXPECT_EQ(ScreenPixel(151, 510), White);
    // The caption's ink lies in rows y + 137 down to y + 129 from x + 6.
    InkBox caption;
    for (int yy = 369 + 129; yy <= 369 + 137; yy++)
      for (int xx = 16; xx < 144; xx++)
        if (ScreenPixel(xx, yy) == White) caption.count++;
    EXPECT_GT(caption.count, 0);
    if (!c.thumbnail) {
      EXPECT_EQ(ScreenPixel(70, 400), Black);
    }
  }
}

// Captions are cut at x + ThumbWidth - 6 (W advances 6: at a 100 cell the 15th W starts at x + 90 and
// reaches x + 94, the 16th would start at x + 96); 60 cells have no caption at all.
TEST_F(ThumbnailGridTest, CaptionsAreClippedAndLeftOutAt60) {
  FakeAddFolder("D:\\pics\\WWWWWWWWWWWWWWWWWWWWWWWW");
  struct Case {
    int cell;
    int last_ink_x;  // relative to the cell corner; 0 for no caption
  };
  const Case cases[] = {{100, 94}, {140, 136}, {60, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    UseGrid(960, 540, c.cell);
    App.GridStart = 1;
    Rebuild();
    const int x = 10, y = 540 - c.cell - 31;
    int last = 0;
    for (int yy = y + 2; yy < y + c.cell; yy++)
      for (int xx = x + 2; xx < x + c.cell; xx++)
        if (ScreenPixel(xx, yy) == White && xx - x > last) last = xx - x;
    EXPECT_EQ(last, c.last_ink_x);
  }
}

// Classification and decoding see BrowsedFolder as the current directory; the grid leaves ProgramFolder
// current.
TEST_F(ThumbnailGridTest, FilesAreReadInTheBrowsedFolder) {
  UseGrid(960, 540, 140);
  AddPictures(2, 8, 8);
  FakeAddFolder("C:\\Varnholt\\elsewhere");
  App.GridStart = 1;
  Rebuild();
  ASSERT_EQ(FakeFiles.filesRead.size(), 2u);
  for (const std::string& path : FakeFiles.filesRead) EXPECT_EQ(path.rfind("D:\\pics\\", 0), 0u) << path;
  EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
}

TEST_F(ThumbnailGridTest, EmptyFolderRaisesGridStartToOne) {
  UseGrid(960, 540, 140);
  App.GridStart = 0;
  Rebuild();
  EXPECT_EQ(App.GridStart, 1);
  EXPECT_EQ(App.Selection, 1);
  EXPECT_EQ(InkBounds(App.ViewBuffer).count, 0);
}

// 18 cells a page at 960 x 540 with 140 cells.
TEST_F(ThumbnailGridTest, Paging) {
  UseGrid(960, 540, 140);
  struct Case {
    int entries, start;
    bool forward;
    int expected;
  };
  const Case cases[] = {
      {100, 91, true, 100}, {100, 100, true, 100}, {100, 1, true, 19},  {0, 1, true, 0},
      {100, 10, false, 1},  {100, 19, false, 1},   {100, 40, false, 22}, {100, 18, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.forward ? "forward" : "back") << " from " << c.start);
    App.FolderTable.count = c.entries;
    App.GridStart = c.start;
    App.GridRedraw = 0;
    App.ListView = 1;
    App.PreviewOpen = 1;
    Fake.sleeps.clear();
    if (c.forward)
      PageForward();
    else
      PageBack();
    EXPECT_EQ(App.GridStart, c.expected);
    EXPECT_EQ(App.GridRedraw, 1);
    EXPECT_EQ(App.ListView, 0);
    EXPECT_EQ(App.PreviewOpen, 0);
    EXPECT_EQ(Fake.sleeps, std::vector<int>{150});
  }
}

// ---- Whole screens ----

Rgb Sky(int x, int y) { return {static_cast<uint8_t>(40 + y % 200), static_cast<uint8_t>(90 + x % 160), 230}; }

// A folder with its dots, a sub-folder, pictures wide, tall, tiny and large, a GIF, a text file and a
// broken JPEG, at the three sizes the screens come in.
TEST_F(ThumbnailGridTest, GoldenGridScreens) {
  struct Case {
    const char* golden;
    int width, height, cell;
  };
  const Case cases[] = {
      {"screens_grid_960_140", 960, 540, 140},
      {"screens_grid_1280_400", 1280, 960, 400},
      {"screens_grid_1280_60", 1280, 960, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ResetFakeFiles();
    FakeAddFolder("C:\\Varnholt");
    FakeAddFolder("D:\\pics\\Summer trip");
    AddPicture("beach panorama.jpg", 640, 160, Sky);
    AddPicture("tower.bmp", 90, 300);
    AddPicture("dot.bmp", 1, 1);
    AddPicture("photo with a rather long name.JPG", 1000, 750);
    FakeAddFile("D:\\pics\\anim.gif", PpmFile(8, 8));
    FakeAddFile("D:\\pics\\readme.txt", {'h', 'i'});
    FakeAddFile("D:\\pics\\broken.jpg", {'x'});
    for (int i = 1; i <= 24; i++) {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
      AddPicture(name, 60 + 13 * i, 200 - 5 * i);
    }
    UseGrid(c.width, c.height, c.cell);
    App.GridStart = 1;
    Rebuild();
    EXPECT_TRUE(MatchesGolden(c.golden, App.ViewBuffer, c.width, c.height));
  }
}

}  // namespace
