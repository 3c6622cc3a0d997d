// The overlay: cursor cross, banner, labels with their hit cells, folder or picture lines, credits and clock.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/app/fake/fake_clock.h"
#include "shell/app/commands.h"
#include "shell/app/status_bar.h"
#include "shell/render/framebuffer.h"
#include "shell/render/text.h"
#include "tests/support/golden.h"
#include "tests/support/shell_fixture.h"

namespace {
using Point = std::pair<int, int>;

// Each test picks a screen, draws it once or more into this small frame, then reads the pixels or
// the hit map. Row 0 is the bottom of the frame, so larger y values lie higher up.
class StatusBarTest : public ShellTest {
 protected:
  // Wide enough for the grid's last label (F8 ends at 710) and the clock at W - 50.
  static constexpr int W = 760, H = 72;
  void SetUp() override {
    ShellTest::SetUp();
    // The fake clock outlives a single test, so it is reset on both sides: a time set by one test
    // must not show up in the next one's image.
    ResetFakeClock();
    UseBuffers(W, H, 1);
    App.ScreenHeight = 100000;  // the window sits inside the desktop: no lift
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "C:\\Pictures\\Summer 2024");
  }
  void TearDown() override {
    ResetFakeClock();
    ShellTest::TearDown();
  }
  void ShowList() { App.ListView = 1, App.PreviewOpen = 0; }
  void ShowGrid() { App.ListView = 0, App.PreviewOpen = 0; }
  // The large preview sits on top of the grid, so ListView has to be 0 here as well; PreviewOpen
  // alone tells the two apart.
  void ShowPreview() { App.ListView = 0, App.PreviewOpen = 1; }
  // Four bytes per pixel, rows stored one after another from the bottom: (374, 35) in a 760-wide
  // frame starts at byte (35 x 760 + 374) x 4 = 107896.
  const uint8_t* Pixel(int x, int y) const { return App.ScreenBuffer + (y * App.LogicalWidth + x) * 4; }
  // A pixel counts as drawn when its fourth byte is not 0, so black ink would count too. The
  // colour is dropped: two sets that match prove equal shapes, not equal colours.
  std::set<Point> Inked() const {
    std::set<Point> points;
    for (int i = 0; i < App.LogicalWidth * App.LogicalHeight; i++)
      if (App.ScreenBuffer[i * 4 + 3] != 0) points.insert({i % App.LogicalWidth, i / App.LogicalWidth});
    return points;
  }
  // Gives LogicalHeight, one past the top row, when nothing is drawn.
  int LowestInkedRow() const {
    std::set<Point> inked = Inked();
    int lowest = App.LogicalHeight;
    for (const Point& p : inked) lowest = std::min(lowest, p.second);
    return lowest;
  }
};

// One cell of the hit map and the identifier expected there; 0 stands for a cell that belongs to
// no label.
struct Probe {
  int x, y;
  int32_t id;
};

// Label hit cells lie on rows H - 12 (top) down to H - 20; the label's pen starts at its dx.
void ExpectProbes(const std::vector<Probe>& probes, const char* screen) {
  // The index uses the current LogicalWidth, and a failed probe does not stop the others, so one
  // run reports every label that has moved.
  for (const Probe& p : probes)
    EXPECT_EQ(App.HitMap[p.y * App.LogicalWidth + p.x], p.id) << screen << " at (" << p.x << "," << p.y << ")";
}

TEST_F(StatusBarTest, ListScreenMatchesItsGolden) {
  ShowList();
  // The golden holds the clock's digits, so the time must be fixed before drawing.
  SetFakeClockTime("13:45:00");
  App.ClockMode = 1;
  DrawStatusBar();
  EXPECT_TRUE(ScreenMatchesGolden("status_bar_list"));
}

// Tests the golden helper itself: if it accepted any image, the golden tests here would pass
// without checking anything.
TEST_F(StatusBarTest, GoldenCheckCatchesOneChangedPixelAndWritesActualAndDiff) {
  if (const char* update = std::getenv("VARNHOLT_UPDATE_GOLDEN"); update && std::strcmp(update, "1") == 0)
    GTEST_SKIP() << "rewriting goldens: a deliberately wrong image must not become one";
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char out_dir[] = "/tmp/varnholt-golden-check-XXXXXX";
  ASSERT_NE(mkdtemp(out_dir), nullptr);
  setenv("VARNHOLT_GOLDEN_OUT", out_dir, 1);
  ShowList();
  SetFakeClockTime("13:45:00");
  App.ClockMode = 1;
  DrawStatusBar();
  PutPixel(0, 0, 1, 2, 3);  // one pixel the golden has black
  bool matched = ScreenMatchesGolden("status_bar_list");
  // Unset before the checks, so that later golden tests in this process write to their usual place
  // whatever the outcome here.
  unsetenv("VARNHOLT_GOLDEN_OUT");
  EXPECT_FALSE(matched);
  for (const char* suffix : {".actual.ppm", ".diff.ppm"}) {
    std::string path = std::string(out_dir) + "/status_bar_list" + suffix;
    EXPECT_EQ(access(path.c_str(), R_OK), 0) << path;
    // rmdir removes only an empty directory, so both images have to go first.
    std::remove(path.c_str());
  }
  rmdir(out_dir);
}

TEST_F(StatusBarTest, GridMatchesItsGoldenWithTheDate) {
  ShowGrid();
  SetFakeClockDate("12/25/24");
  App.ClockMode = 2;
  DrawStatusBar();
  EXPECT_TRUE(ScreenMatchesGolden("status_bar_grid"));
}

TEST_F(StatusBarTest, LargePreviewMatchesItsGolden) {
  // The banner follows the panel offset; the name and size lines stay at x = 12.
  UseFolderAndPictureStore();
  ShowPreview();
  App.PanX = 40;
  // Entry indexes count from 1, so 3 selects beach_day.jpg, the last of the names appended below.
  App.PreviewIndex = 3;
  for (const char* name : {"one.jpg", "two.jpg", "beach_day.jpg"}) AppendEntry(&App.FolderTable, name, 1);
  App.FolderTable.count = 3;
  App.PictureInfo.width = 1600;
  App.PictureInfo.height = 1200;
  App.ClockMode = 0;
  DrawStatusBar();
  EXPECT_TRUE(ScreenMatchesGolden("status_bar_preview"));
}

// Labels are probed at the first cell of their top row and the last cell of their bottom row, many
// also one cell outside. ESC, for example, covers x 228 to 239, so 227 and 240 must read 0.
TEST_F(StatusBarTest, LabelHitCellsOnTheListScreen) {
  ShowList();
  DrawStatusBar();
  // Rows 60 and 52 in this frame, both inside the label: the cells are nine rows high, and rows 61
  // and 51 are already outside.
  const int top = H - 12, bottom = H - 20;
  ExpectProbes(
      {
          {228, top, ButtonEscape},        {239, bottom, ButtonEscape},    {227, top, 0},
          {240, top, 0},                   {228, top + 1, 0},              {228, bottom - 1, 0},
          {251, top, ButtonListColumns},   {258, bottom, ButtonListColumns},
          {268, top, ButtonThumbnails},    {310, bottom, ButtonThumbnails}, {311, top, 0},
          {320, top, ButtonBracketLeft},   {352, bottom, ButtonBracketLeft}, {353, top, 0},
          {360, top, ButtonBracketRight},  {393, bottom, ButtonBracketRight}, {394, top, 0},
          {402, top, ButtonCenterCenter},  {453, bottom, ButtonCenterCenter}, {454, top, 0},
          {464, top, ButtonF5},            {471, bottom, ButtonF5},       {472, top, 0},
          {479, top, ButtonF6},            {486, bottom, ButtonF6},
          {494, top, ButtonF7},            {501, bottom, ButtonF7},
          {509, top, ButtonF8},            {516, bottom, ButtonF8},       {517, top, 0},
          {657, top, 0},                   {415, top, ButtonCenterCenter},  // no grid labels here
      },
      "list");
}

// The labels up to the right bracket keep their places from the list. The seven thumbnail sizes,
// with consecutive identifiers, then take the room of CENTERCENTER and push F5 from x 464 to 657.
TEST_F(StatusBarTest, LabelHitCellsOnTheGrid) {
  ShowGrid();
  DrawStatusBar();
  const int top = H - 12, bottom = H - 20;
  ExpectProbes(
      {
          {228, top, ButtonEscape},          {268, top, ButtonThumbnails},
          {393, bottom, ButtonBracketRight}, {402, top, 0},  // no CENTERCENTER on the grid
          {410, top, ButtonThumbSize60},     {429, bottom, ButtonThumbSize60},     {430, top, 0},
          {440, top, ButtonThumbSize60 + 1}, {467, bottom, ButtonThumbSize60 + 1}, {468, top, 0},
          {475, top, ButtonThumbSize60 + 2}, {502, bottom, ButtonThumbSize60 + 2},
          {510, top, ButtonThumbSize60 + 3}, {537, bottom, ButtonThumbSize60 + 3},
          {545, top, ButtonThumbSize60 + 4}, {572, bottom, ButtonThumbSize60 + 4},
          {580, top, ButtonThumbSize60 + 5}, {607, bottom, ButtonThumbSize60 + 5},
          {615, top, ButtonThumbSize60 + 6}, {642, bottom, ButtonThumbSize60 + 6}, {643, top, 0},
          {657, top, ButtonF5},              {664, bottom, ButtonF5},
          {672, top, ButtonF6},              {679, bottom, ButtonF6},
          {687, top, ButtonF7},              {694, bottom, ButtonF7},
          {703, top, ButtonF8},              {710, bottom, ButtonF8},              {711, top, 0},
          {464, top, ButtonThumbSize60 + 1},  // the list's F5 is not drawn on the grid
      },
      "grid");
}

TEST_F(StatusBarTest, LabelsFollowThePanelOffsetAndWriteOverOlderIdentifiers) {
  ShowGrid();
  // A thumbnail's identifiers from the last rebuild of the grid lie under the bar until the next clear.
  const int32_t thumbnail = ThumbnailIdBase + 17;
  // The fill is wider and taller than the labels in its range, so a probe beside one of them must
  // find the thumbnail again: a label overwrites its own cells and no others.
  for (int y = 0; y < H; y++)
    for (int x = 200; x < 300; x++) SetHit(x, y, thumbnail);
  App.PanX = 30;
  App.PanY = -4;
  DrawStatusBar();
  // The offset moves hit cells along with the text: ESC goes from x 228 to 258 and its top row
  // from 60 to 56, while its old corner at (228, 60) keeps the thumbnail.
  const int top = H - 4 - 12, bottom = H - 4 - 20;
  ExpectProbes(
      {
          {258, top, ButtonEscape},   {269, bottom, ButtonEscape}, {257, top, thumbnail}, {270, top, thumbnail},
          {258, top + 1, thumbnail},  {258, bottom - 1, thumbnail}, {281, top, ButtonListColumns},
          {740, top, ButtonF8},       {228, H - 12, thumbnail},
      },
      "panned grid");
}

TEST_F(StatusBarTest, LargePreviewDrawsNoLabel) {
  UseFolderAndPictureStore();
  ShowPreview();
  App.PreviewIndex = 1;
  DrawStatusBar();
  // Lines are drawn, as the last check shows, but no cell may carry an identifier. ASSERT stops at
  // the first bad cell instead of reporting up to 54720 of them.
  for (int i = 0; i < W * H; i++) ASSERT_EQ(App.HitMap[i], 0) << "cell " << i;
  EXPECT_FALSE(Inked().empty());
}

// The guard is checked by comparing whole frames: a bad index must give exactly the image that was
// drawn before the folder store was set up.
TEST_F(StatusBarTest, PreviewNameIsGuardedAgainstMissingStorageAndBadIndexes) {
  ShowPreview();
  App.ClockMode = 0;
  App.PictureInfo.width = 8;
  App.PictureInfo.height = 9;
  // The reference: an empty name line, then the size line, as drawn for entry indexes that name nothing.
  App.PreviewIndex = 0;
  DrawStatusBar();
  std::vector<uint8_t> empty_name(App.ScreenBuffer, App.ScreenBuffer + W * H * 4);
  EXPECT_FALSE(Inked().empty());

  UseFolderAndPictureStore();
  AppendEntry(&App.FolderTable, "first.bmp", 1);
  // With one entry, 0 and 2 are the nearest indexes on either side of the valid one. 1 << 30
  // overflows an int once it is doubled, so the range check has to come before any offset is
  // computed from it.
  for (int index : {-1, 0, 2, 3000, 1 << 30}) {
    ClearFrame();
    App.PreviewIndex = index;
    DrawStatusBar();
    EXPECT_EQ(0, std::memcmp(App.ScreenBuffer, empty_name.data(), empty_name.size())) << "index " << index;
  }
  ClearFrame();
  App.PreviewIndex = 1;
  DrawStatusBar();
  // The valid index must change the image; without this, a bar that never drew a name would pass
  // the loop above.
  EXPECT_NE(0, std::memcmp(App.ScreenBuffer, empty_name.data(), empty_name.size()));
}

TEST_F(StatusBarTest, AListingCutShortSaysSoBeforeThePath) {
  // The path line reads as if the folder were named "(first N entries) <path>"; an uncut listing shows
  // the path alone.
  struct Case {
    int cut, count;
    const char* reads_as;
  } cases[] = {
      {1, 300000, "(first 300000 entries) C:\\Pictures\\Summer 2024"},
      {1, 4095, "(first 4095 entries) C:\\Pictures\\Summer 2024"},  // memory ran out first
      {0, 300000, "C:\\Pictures\\Summer 2024"},
  };
  // Each case is drawn twice: once with the cut flag and count set, then with the flag off and the
  // expected wording placed in the folder name itself. Equal bytes mean equal text, position and
  // colour, with no golden needed.
  for (const Case& c : cases) {
    ShowList();
    ClearFrame();
    App.FolderTable.cut = c.cut;
    App.FolderTable.count = c.count;
    DrawStatusBar();
    const std::vector<uint8_t> drawn(App.ScreenBuffer, App.ScreenBuffer + W * H * 4);

    ClearFrame();
    // The reference drawing overwrites the folder name, so it is kept here and put back at the
    // end; otherwise the next case would start from this one's wording.
    const std::string path = App.BrowsedFolder;
    App.FolderTable.cut = 0;
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", c.reads_as);
    DrawStatusBar();
    EXPECT_EQ(0, std::memcmp(App.ScreenBuffer, drawn.data(), drawn.size())) << c.reads_as;
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", path.c_str());
  }
}

TEST_F(StatusBarTest, LongFolderPathRunsOffTheRightEdge) {
  ShowList();
  std::memset(App.BrowsedFolder, 'W', sizeof App.BrowsedFolder - 1);
  App.BrowsedFolder[sizeof App.BrowsedFolder - 1] = '\0';
  DrawStatusBar();
  // A 2999-character path: read within its array, cut to 255 characters, drawn up to the last column.
  bool right_edge_inked = false;
  // Nine rows around the path line, 44 to 52, are searched because a letter need not ink each row
  // of the last column. At 255 characters, an average of 3 pixels each is enough to cross the 760
  // columns.
  for (int y = H - 21 - 7; y <= H - 21 + 1; y++) right_edge_inked |= Pixel(W - 1, y)[3] != 0;
  EXPECT_TRUE(right_edge_inked);
}

// The expected lift is the part of the window below the desktop's edge, in logical rows: (540 x 2
// + 101 - 1080) / 2 gives 50, rounded down. A window that ends above the edge gives 0, not a
// negative lift.
struct LiftCase {
  int height, scale, window_y, screen_height;
  int lift;
};

TEST_F(StatusBarTest, CreditsAndClockRiseByTheRowsBelowTheDesktop) {
  const LiftCase cases[] = {
      {960, 1, 0, 768, 192},   // the credit lines at 220 and 208, the clock at 208
      {540, 2, 0, 1080, 0},    {540, 2, 100, 1080, 50}, {540, 2, 101, 1080, 50},
      {540, 2, -300, 1080, 0}, {200, 0, 0, 150, 50},    // no scale yet: counted as 1, never a division by 0
  };
  for (const LiftCase& c : cases) {
    UseBuffers(W, c.height, 1);
    ShowList();
    App.ClockMode = 1;
    // The previous case's WindowY may still be set, at most 101 here; a desktop this tall keeps
    // the reference drawing unlifted all the same.
    App.ScreenHeight = 100000;
    DrawStatusBar();
    std::vector<uint8_t> unlifted(App.ScreenBuffer, App.ScreenBuffer + W * c.height * 4);
    int unlifted_lowest = LowestInkedRow();

    // The second drawing needs a blank frame of its own: ink left from the first would hold the
    // lowest row at its unlifted place.
    UseBuffers(W, c.height, 1);
    App.WindowScale = c.scale;
    App.WindowY = c.window_y;
    App.ScreenHeight = c.screen_height;
    DrawStatusBar();
    EXPECT_EQ(LowestInkedRow() - unlifted_lowest, c.lift) << "height " << c.height << " scale " << c.scale;
    // Everything below the top bar moved up unchanged, the clock at the right included.
    const int rows = 40;
    // Row r of the reference must equal row r + lift of the second image. The highest row read is
    // 39 + 192 = 231 of 960, or 39 + 50 = 89 of 200, so the comparison stays inside the buffer.
    for (int row = 0; row < rows; row++)
      ASSERT_EQ(0, std::memcmp(App.ScreenBuffer + (row + c.lift) * W * 4, unlifted.data() + row * W * 4, W * 4))
          << "row " << row << " height " << c.height;
  }
}

TEST_F(StatusBarTest, ClockModeZeroShowsNoClockAndTwoShowsTheDate) {
  ShowList();
  SetFakeClockTime("13:45:00");
  SetFakeClockDate("12/25/24");
  // Only columns from 710 on are looked at. The list's labels end at 516 and the folder path is
  // short, so ink found there belongs to the clock; mode 0 leaving it empty confirms this.
  auto clock_pixels = [&]() {
    std::set<Point> points;
    for (const Point& p : Inked())
      if (p.first >= W - 50) points.insert(p);
    return points;
  };
  App.ClockMode = 0;
  DrawStatusBar();
  EXPECT_TRUE(clock_pixels().empty());

  // The date as the text "25/12/24" drawn where the clock goes.
  ClearFrame();
  // FormatText prepares the string that PrintText then draws, so the two calls belong together and
  // in this order.
  FormatText("%s", "25/12/24");
  PrintText(W - 50, 16, 255, 255, 0);
  std::set<Point> date_text = clock_pixels();
  ClearFrame();
  App.ClockMode = 2;
  DrawStatusBar();
  // The clock supplies month/day/year and the bar shows day/month/year, so 12/25/24 must appear as
  // 25/12/24.
  EXPECT_EQ(clock_pixels(), date_text);

  ClearFrame();
  // The bar shows hours on a 12-hour dial with a leading zero: 13:45:00 becomes 01:45:00.
  FormatText("%s", "01:45:00");
  PrintText(W - 50, 16, 255, 255, 0);
  std::set<Point> time_text = clock_pixels();
  ClearFrame();
  App.ClockMode = 1;
  DrawStatusBar();
  EXPECT_EQ(clock_pixels(), time_text);
}

TEST_F(StatusBarTest, CursorCrossIsFourWhiteArmsWithoutIdentifier) {
  // Window 0,0 .. 760,72 at scale 1; the cursor at 380,36 maps to pixel (379, 35).
  Fake.cursorX = 380;
  // Screen y runs downwards and frame rows upwards, so 36 becomes 72 - 1 - 36 = 35.
  Fake.cursorY = 36;
  DrawCursorCross();
  std::set<Point> expected;
  // Each arm reaches five pixels from the centre. The centre is inserted twice but held once, so
  // 21 points are expected, and a stray pixel elsewhere fails the comparison.
  for (int d = -5; d <= 5; d++) expected.insert({379 + d, 35}), expected.insert({379, 35 + d});
  EXPECT_EQ(Inked(), expected);
  EXPECT_EQ(0, std::memcmp(Pixel(374, 35), "\xff\xff\xff\xff", 4));
  // The cross lies right under the cursor, so an identifier of its own would hide whatever the
  // user is pointing at.
  for (int i = 0; i < W * H; i++) ASSERT_EQ(App.HitMap[i], 0);
}
}  // namespace
