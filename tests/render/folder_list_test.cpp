// The folder list screen: column geometry, colours, row identifiers, clipping, and the list backdrop
// with the small darkened preview.
#include <vector>

#include "shell/display/display.h"
#include "shell/render/framebuffer.h"
#include "shell/render/screens.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/golden.h"
#include "tests/support/shell_fixture.h"

namespace {

// The pen row of list row r (from 1) and a probe line inside that row's identifier band (y-1 .. y-9).
int PenRow(int r) { return App.PanY + App.LogicalHeight - 26 - 8 * r; }
int RowProbe(int r) { return PenRow(r) - 2; }

class FolderListTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseFolderAndPictureStore();
  }
  void Use(int width, int height, int scale, int preset) {
    UseBuffers(width, height, scale);
    App.LayoutPreset = preset;
  }
  void AddFiles(int count) {
    for (int i = 0; i < count; i++) AddEntry("f", 1);
  }
  // The colour of the first inked pixel in the ink band of a row drawn at pen x.
  Rgb RowInk(int pen_x, int r) {
    for (int y = PenRow(r) + 1; y >= PenRow(r) - 7; y--)
      for (int x = pen_x; x < pen_x + 60; x++)
        if (!(ScreenPixel(x, y) == Rgb{0, 0, 0})) return ScreenPixel(x, y);
    return {0, 0, 0};
  }
};

// Rows per column R = (A - 67) / 8 from the usable height A; seen as entry R closing column 0 and
// entry R + 1 opening column 1 (columns are 180 wide in every case here).
TEST_F(FolderListTest, RowsPerColumnFollowTheUsableHeight) {
  struct Case {
    int width, height, scale, desktop_height, window_y, pan_y, preset, rows;
  };
  const Case cases[] = {
      {960, 540, 2, 1080, 0, 0, 1, 59},      // A = 540
      {1280, 960, 1, 768, 0, 0, 0, 87},      // A = 960 less the 192 below the screen
      {1280, 960, 1, 1080, 0, 0, 0, 111},    // the window fits: A = 960
      {1280, 960, 2, 2000, 11, 0, 0, 109},   // A = 960 - 22 + 11 / 2 = 943
      {1280, 960, 2, 1900, 10, 0, 0, 106},   // A = 960 - 20 + 5, less 30 below the screen
      {960, 540, 2, 1080, 100, 0, 1, 34},    // A = 540 - 200 at any width but 1280
      {960, 540, 2, 1080, 0, -100, 1, 46},   // the panel moved down: A = 440
      {960, 540, 2, 1080, 0, -465, 1, 1},    // A = 75: the smallest height with one row per column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " S" << c.scale << " desktop "
                                    << c.desktop_height << " WindowY " << c.window_y << " PanY " << c.pan_y);
    SetUp();
    Use(c.width, c.height, c.scale, c.preset);
    Fake.desktopHeight = c.desktop_height;
    ReadDesktopSize();  // as a display change does
    App.WindowY = c.window_y;
    App.PanY = c.pan_y;
    AddFiles(c.rows + 2);
    DrawFolderList();
    EXPECT_EQ(HitAt(10, RowProbe(c.rows)), RowIdBase + c.rows);
    EXPECT_EQ(HitAt(190, RowProbe(1)), RowIdBase + c.rows + 1);
    EXPECT_EQ(HitAt(10, RowProbe(c.rows + 1)), 0);
  }
}

TEST_F(FolderListTest, BelowOneRowPerColumnEveryEntryStartsAColumn) {
  Use(960, 540, 2, 1);
  App.PanY = -470;  // A = 70, R = 0
  AddFiles(3);
  DrawFolderList();
  // The first entry already moves on to column 1.
  EXPECT_EQ(HitAt(10, RowProbe(1)), 0);
  for (int n = 1; n <= 3; n++) EXPECT_EQ(HitAt(10 + 180 * n, RowProbe(1)), RowIdBase + n) << "entry " << n;
  EXPECT_EQ(HitAt(10 + 180, RowProbe(2)), 0);
}

// The unit per frame width, overridden by the layout preset, and kept when nothing applies; the column
// width is five units times 1, 2 or 4. With H = 100 a column holds 4 rows, so entry 5 opens column 1.
TEST_F(FolderListTest, ColumnUnitAndWidth) {
  struct Case {
    int width, preset, previous_unit, mode, unit;
  };
  const Case cases[] = {
      {320, 0, 9, 0, 6},   {640, 0, 9, 0, 36},  {1280, 0, 9, 0, 36}, {1600, 0, 9, 0, 64},
      {960, 0, 9, 0, 9},   {960, 0, 64, 0, 64}, {320, 1, 9, 0, 36},  {1280, 2, 9, 0, 64},
      {1600, 1, 9, 0, 36}, {320, 0, 9, 1, 6},   {320, 0, 9, 2, 6},   {960, 1, 9, 2, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "W " << c.width << " preset " << c.preset << " mode " << c.mode);
    SetUp();
    Use(c.width, 100, 2, c.preset);
    App.ListColumnUnit = c.previous_unit;
    App.ListColumnMode = c.mode;
    AddFiles(5);
    DrawFolderList();
    EXPECT_EQ(App.ListColumnUnit, c.unit);
    const int column_width = 5 * c.unit * (c.mode == 0 ? 1 : c.mode == 1 ? 2 : 4);
    if (10 + column_width < c.width) {
      EXPECT_EQ(HitAt(10 + column_width, RowProbe(1)), RowIdBase + 5);
      EXPECT_EQ(HitAt(9 + column_width, RowProbe(1)), 0);
    }
  }
}

TEST_F(FolderListTest, SelectionIsRedFoldersYellowFilesGreen) {
  Use(960, 540, 2, 1);
  AddEntry(".", 0);
  AddEntry("..", 0);
  AddEntry("Holidays", 0);
  AddEntry("notes.txt", 1);
  AddEntry("sunset.bmp", 1);
  const Rgb red{255, 0, 0}, green{0, 255, 0}, yellow{255, 255, 0};
  struct Case {
    int selection;
    Rgb colours[5];
  };
  const Case cases[] = {
      {4, {yellow, yellow, yellow, red, green}},
      {3, {yellow, yellow, red, green, green}},
      {1, {red, yellow, yellow, green, green}},
      {0, {yellow, yellow, yellow, green, green}},
  };
  for (const Case& c : cases) {
    App.Selection = c.selection;
    DrawFolderList();
    for (int n = 1; n <= 5; n++) EXPECT_EQ(RowInk(10, n), c.colours[n - 1]) << "selection " << c.selection << " entry " << n;
  }
}

// Each row's identifiers cover 9 lines, 8 apart from the next row's: the shared line carries the lower
// row, which is drawn later. "ab" is 5 + 4 columns wide, so its strip runs from x 10 to 18.
TEST_F(FolderListTest, RowIdentifierProbes) {
  Use(960, 540, 2, 1);
  AddEntry("ab", 1);
  AddEntry("ab", 0);
  DrawFolderList();
  struct Probe {
    int x, y;
    int32_t id;
  };
  const Probe probes[] = {
      {10, 505, RowId(1)}, {18, 505, RowId(1)}, {14, 498, RowId(1)}, {10, 497, RowId(2)}, {18, 497, RowId(2)},
      {10, 489, RowId(2)}, {19, 500, 0},        {9, 500, 0},         {10, 506, 0},        {10, 488, 0},
  };
  for (const Probe& p : probes) EXPECT_EQ(HitAt(p.x, p.y), p.id) << "at " << p.x << "," << p.y;
}

// W is 5 wide and advances 6: the 29th starts at 178, left of the next column at 180, and is drawn
// whole into it; the 30th would start at 184 and draws nothing, not even identifiers.
TEST_F(FolderListTest, LongNameIsCutAtTheNextColumn) {
  Use(960, 540, 2, 1);
  AddEntry("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 1);
  DrawFolderList();
  EXPECT_EQ(HitAt(183, RowProbe(1)), RowIdBase + 1);
  EXPECT_EQ(HitAt(184, RowProbe(1)), 0);
  bool ink_at_182 = false, ink_past_183 = false;
  for (int y = PenRow(1) + 1; y >= PenRow(1) - 7; y--) {
    ink_at_182 |= !(ScreenPixel(182, y) == Rgb{0, 0, 0});
    for (int x = 184; x < 400; x++) ink_past_183 |= !(ScreenPixel(x, y) == Rgb{0, 0, 0});
  }
  EXPECT_TRUE(ink_at_182);
  EXPECT_FALSE(ink_past_183);
}

TEST_F(FolderListTest, NoRowsLeavesTheBackdropAlone) {
  Use(320, 200, 2, 0);
  for (size_t i = 0; i < 320u * 200 * 4; i++) App.ListBackdrop[i] = static_cast<uint8_t>(i * 7);
  struct Case {
    int entries, scroll;
  };
  const Case cases[] = {{0, 0}, {3, 3}, {3, 10}};
  for (const Case& c : cases) {
    App.FolderTable.count = 0;
    AddFiles(c.entries);
    App.ListScroll = c.scroll;
    DrawFolderList();
    EXPECT_TRUE(FramesEqual(App.ViewBuffer, App.ListBackdrop)) << c.entries << " entries from " << c.scroll;
    EXPECT_TRUE(FramesEqual(App.ScreenBuffer, App.ListBackdrop));
    bool any_id = false;
    for (int i = 0; i < 320 * 200; i++) any_id |= App.HitMap[i] != 0;
    EXPECT_FALSE(any_id);
  }
}

TEST_F(FolderListTest, ScrollStartsTheListLaterAndTheLastEntryOfABigFolderIsListed) {
  Use(960, 540, 2, 1);
  AddFiles(100000);
  App.ListScroll = 99998;
  DrawFolderList();
  EXPECT_EQ(HitAt(10, RowProbe(1)), RowId(99999));
  EXPECT_EQ(HitAt(10, RowProbe(2)), RowId(100000));
  EXPECT_EQ(HitAt(10, RowProbe(3)), 0);
  // Right Shift's bound: the list scrolled as far as it goes shows the last entry alone.
  App.ListScroll = App.FolderTable.count - 1;
  DrawFolderList();
  EXPECT_EQ(HitAt(10, RowProbe(1)), RowId(100000));
  EXPECT_EQ(HitAt(10, RowProbe(2)), 0);

  // A scroll below 0 starts at entry 1 rather than at slot 0 or before it.
  App.FolderTable.count = 5;
  App.ListScroll = -4;
  DrawFolderList();
  EXPECT_EQ(HitAt(10, RowProbe(1)), RowIdBase + 1);
}

// ---- Backdrop and small preview ----

class SmallPreviewTest : public FolderListTest {
 protected:
  void SetUp() override {
    FolderListTest::SetUp();
    Use(400, 300, 2, 1);
  }
};

// The longer side becomes 50 samples (51 where the float sums fall short), 2 x 2 pixels each, from the
// box's lower-left corner; the shorter side keeps the proportions.
TEST_F(SmallPreviewTest, PictureSizeGivesBlockCount) {
  struct Case {
    int width, height, blocks_x, blocks_y;
  };
  const Case cases[] = {
      {200, 100, 50, 25}, {100, 200, 25, 50}, {400, 400, 50, 50}, {1, 1, 51, 51}, {3, 1, 51, 17}, {5000, 10, 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ClearFrame();
    PutPicture(c.width, c.height);
    DrawSmallPreview(100, 60);
    InkBox box = InkBounds(App.ScreenBuffer);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.bottom, 60);
    EXPECT_EQ(box.right, 100 + 2 * c.blocks_x - 1);
    EXPECT_EQ(box.top, 60 + 2 * c.blocks_y - 1);
    EXPECT_EQ(box.count, 4L * c.blocks_x * c.blocks_y);
  }
}

TEST_F(SmallPreviewTest, ColoursAreDarkenedAndThePictureUpright) {
  // Bottom row (first in memory) and top row differ; the bottom one must land at the box's bottom.
  PutPicture(2, 2, [](int x, int y) -> Rgb {
    if (y == 0) return x == 0 ? Rgb{255, 100, 1} : Rgb{25, 50, 128};
    return x == 0 ? Rgb{3, 200, 250} : Rgb{99, 0, 101};
  });
  ClearFrame();
  DrawSmallPreview(100, 60);
  EXPECT_EQ(ScreenPixel(100, 60), (Rgb{91, 36, 0}));
  EXPECT_EQ(ScreenPixel(199, 60), (Rgb{9, 18, 46}));
  EXPECT_EQ(ScreenPixel(100, 159), (Rgb{1, 72, 90}));
  EXPECT_EQ(ScreenPixel(199, 159), (Rgb{35, 0, 36}));
}

TEST_F(SmallPreviewTest, BackdropBoxFollowsThePanel) {
  PutPicture(200, 100, [](int, int) { return Rgb{200, 150, 100}; });
  App.PreviewShown = 1;
  App.PanX = 200;
  App.PanY = -20;
  ComposeListBackdrop();
  const int bx = 80, by = 180;  // (PanX - 120, PanY + H - 100)
  const Rgb grey{124, 124, 124}, dark{72, 54, 36}, black{0, 0, 0};
  struct Probe {
    int x, y;
    Rgb colour;
  };
  const Probe probes[] = {
      {bx - 1, by - 1, grey},  {bx + 101, by + 101, grey}, {bx, by + 50, grey},   {bx + 100, by + 20, grey},
      {bx + 50, by, grey},     {bx + 1, by + 1, dark},     {bx + 99, by + 49, dark}, {bx + 50, by + 50, black},
      {bx + 50, by + 99, black}, {bx - 2, by + 20, black},
  };
  for (const Probe& p : probes) EXPECT_EQ(PixelAt(App.ListBackdrop, p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(InkBounds(App.ListBackdrop).left, bx - 1);
  EXPECT_EQ(InkBounds(App.ListBackdrop).top, by + 101);

  // Not shown: the frames alone.
  App.PreviewShown = 0;
  ComposeListBackdrop();
  EXPECT_EQ(PixelAt(App.ListBackdrop, bx + 1, by + 1), black);
  EXPECT_EQ(PixelAt(App.ListBackdrop, bx, by), grey);
}

TEST_F(SmallPreviewTest, BoxLiesLeftOfTheFrameUntilPanX19) {
  PutPicture(200, 200);
  App.PreviewShown = 1;
  App.PanX = 18;
  ComposeListBackdrop();
  EXPECT_EQ(InkBounds(App.ListBackdrop).count, 0);
  App.PanX = 19;  // the outer frame's right edge reaches column 0
  ComposeListBackdrop();
  InkBox box = InkBounds(App.ListBackdrop);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 0);
}

TEST_F(SmallPreviewTest, NothingDecodedDrawsOnlyTheFrames) {
  App.PreviewShown = 1;
  App.PanX = 200;
  App.PictureInfo = {};  // as before the first decode
  ComposeListBackdrop();
  EXPECT_EQ(PixelAt(App.ListBackdrop, 81, 201), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(App.ListBackdrop, 80, 200), (Rgb{124, 124, 124}));
}

// ---- Whole screens ----

// The list over its backdrop as the CENTERCENTER button leaves it: two columns, folders, files, the
// selection, a name cut at the column edge, and the small preview of a picture.
TEST_F(FolderListTest, GoldenListScreens) {
  const char* names[] = {"mode0", "mode1", "mode2"};
  for (int mode = 0; mode < 3; mode++) {
    SetUp();
    Use(960, 540, 2, 1);
    AddEntry(".", 0);
    AddEntry("..", 0);
    AddEntry("Holidays 2019", 0);
    AddEntry("Music", 0);
    AddEntry("a very long file name that runs past the edge of its column.jpg", 1);
    AddEntry("sunset.bmp", 1);
    AddEntry("notes.txt", 1);
    AddEntry("Zebra Crossing.JPEG", 1);
    for (int i = 9; i <= 45; i++) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%02d.jpg", i % 3 ? "clip" : "IMG_", i);
      AddEntry(name, i % 7 != 0);
    }
    App.Selection = 6;
    App.ListColumnMode = mode;
    App.PanX = 960 / 3;
    App.PanY = -(540 / 3);
    PutPicture(160, 120);
    App.PreviewShown = 1;
    ComposeListBackdrop();
    DrawFolderList();
    std::string golden = std::string("screens_list_") + names[mode];
    EXPECT_TRUE(MatchesGolden(golden.c_str(), App.ViewBuffer, 960, 540));
  }
}

}  // namespace
