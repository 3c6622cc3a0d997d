// A listing longer than the frame is wide: the list passes over the columns left of the frame and stops
// drawing at the first column that starts past the right edge. The result must be the same as drawing
// every entry through the bounds-tested primitives: the same ScreenBuffer, ViewBuffer and HitMap, and the
// TextBuffer left holding the last name.
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/render/framebuffer.h"
#include "shell/render/screens.h"
#include "shell/render/text.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/shell_fixture.h"

namespace {

class FolderListOverflowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseFolderAndPictureStore();
  }
};

// Every entry from ListScroll + 1 drawn with no shortcut, at the half-screen layout (preset 1: unit 36,
// WindowY 0), the way the list is laid out: R rows a column, each name clipped at its column's end.
void DrawEveryEntry() {
  ClearFrame();
  CopyFrame(App.ScreenBuffer, App.ListBackdrop);
  const int multiplier = App.ListColumnMode == 1 ? 2 : App.ListColumnMode == 2 ? 4 : 1;
  const int column_width = 5 * 36 * multiplier;
  const int rows_per_column = (App.LogicalHeight + App.PanY - 67) / 8;
  int row = 1, column = 0;
  for (int n = App.ListScroll + 1; n <= App.FolderTable.count; n++) {
    if (rows_per_column < row) {
      column++;
      row = 1;
    }
    FormatText("%s", EntryName(App.FolderTable, n));
    const int r = n == App.Selection ? 255 : EntryIsFile(App.FolderTable, n) ? 0 : 255;
    const int g = n == App.Selection ? 0 : 255;
    PrintTextClippedHit(App.PanX + 10 + column * column_width, App.PanY + App.LogicalHeight - 26 - 8 * row, r, g, 0,
                        RowIdBase + n, App.PanX + (column + 1) * column_width);
    row++;
  }
  CopyFrame(App.ViewBuffer, App.ScreenBuffer);
}

TEST_F(FolderListOverflowTest, StoppingAtTheRightEdgeDrawsWhatEveryEntryWouldDraw) {
  struct Case {
    int pan_x, pan_y, mode, scroll, count;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 2999},       {0, 0, 1, 0, 2999},      {0, 0, 2, 0, 2999},     // full listing, each column width
      {-700, 0, 0, 0, 2999},    {-5, 0, 0, 0, 2999},     {320, -180, 0, 0, 2999}, // panel moved left, a little, centred
      {949, 0, 0, 0, 2999},     {950, 0, 0, 0, 2999},    {2000, 0, 0, 0, 2999},   // first name at 959, at 960, far out
      {0, -466, 0, 0, 2999},    {0, 0, 0, 2990, 2999},   {0, 0, 2, 700, 1200},    // a row a column, near the end, scrolled
      {0, 0, 0, 0, 100},                                                          // fits the frame: nothing skipped
      {0, 0, 0, 0, 100000},     {0, 0, 0, 99990, 100000},                         // a big folder, at its end
      {-5000, 0, 0, 0, 100000}, {-186, 0, 0, 0, 2999},   {-187, 0, 0, 0, 2999},   // whole columns left of the frame
      {-180, 0, 0, 0, 2999},    {-173, 0, 0, 0, 2999},   {-400000, 0, 0, 0, 2999}, // a column's last character
      {-1000, 0, 2, 0, 2999},   {-40000, -466, 0, 0, 2999},                       // wide columns; a row a column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "PanX " << c.pan_x << " PanY " << c.pan_y << " mode " << c.mode << " scroll "
                                    << c.scroll << " count " << c.count);
    SetUp();
    UseBuffers(960, 540, 2);
    App.LayoutPreset = 1;
    for (int n = 1; n <= c.count; n++) {
      char name[64];
      std::snprintf(name, sizeof name, n % 5 == 0 ? "a long name for entry %d.jpeg" : "IMG_%04d.JPG", n);
      AddEntry(name, n % 3 != 0);
    }
    App.Selection = 17;
    App.PanX = c.pan_x;
    App.PanY = c.pan_y;
    App.ListColumnMode = c.mode;
    App.ListScroll = c.scroll;
    const size_t bytes = 960u * 540u * 4u;

    DrawEveryEntry();
    const std::vector<uint8_t> screen(App.ViewBuffer, App.ViewBuffer + bytes);
    const std::vector<uint8_t> hits(reinterpret_cast<uint8_t*>(App.HitMap), reinterpret_cast<uint8_t*>(App.HitMap) + bytes);
    const std::string text = App.TextBuffer;

    std::memset(App.TextBuffer, 0, sizeof App.TextBuffer);
    DrawFolderList();
    EXPECT_EQ(std::memcmp(App.ScreenBuffer, screen.data(), bytes), 0);
    EXPECT_EQ(std::memcmp(App.ViewBuffer, screen.data(), bytes), 0);
    EXPECT_EQ(std::memcmp(App.HitMap, hits.data(), bytes), 0);
    EXPECT_EQ(std::string(App.TextBuffer), text);
  }
}

}  // namespace
