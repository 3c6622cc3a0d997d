// The bitmap font and the four text operations: ink, hit cells, clipping and the bounded TextBuffer.
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "shell/render/framebuffer.h"
#include "shell/render/glyph_table.h"
#include "shell/render/text.h"
#include "tests/support/drawn_text.h"
#include "tests/support/shell_fixture.h"

namespace {
using Point = std::pair<int, int>;

class TextTest : public ShellTest {
 protected:
  static constexpr int W = 160, H = 120;
  void SetUp() override {
    ShellTest::SetUp();
    UseBuffers(W, H, 1);
  }
  std::set<Point> Inked() const {
    std::set<Point> points;
    for (int i = 0; i < W * H; i++)
      if (App.ScreenBuffer[i * 4 + 3] != 0) points.insert({i % W, i / W});
    return points;
  }
  std::set<Point> Hits(int32_t id) const {
    std::set<Point> points;
    for (int i = 0; i < W * H; i++)
      if (App.HitMap[i] == id) points.insert({i % W, i / W});
    return points;
  }
  int MaxInkedX() const {
    int max_x = -1;
    for (const Point& p : Inked()) max_x = std::max(max_x, p.first);
    return max_x;
  }
  void SetText(const char* text) { FormatText("%s", text); }
};

TEST_F(TextTest, CapitalAInksItsRowsAboveThePen) {
  EXPECT_EQ(DrawnTextWidth("A"), 4);  // the next character starts at 14
  SetText("A");
  PrintText(10, 100, 255, 255, 0);
  std::set<Point> expected = {{11, 99}, {10, 98}, {12, 98}, {10, 97}, {11, 97}, {12, 97},
                              {10, 96}, {12, 96}, {10, 95}, {12, 95}};
  EXPECT_EQ(Inked(), expected);
  EXPECT_EQ(0, std::memcmp(App.ScreenBuffer + (99 * W + 11) * 4, "\xff\xff\x00\xff", 4));
  EXPECT_EQ(Hits(0).size(), static_cast<size_t>(W * H));  // PrintText writes no identifier
}

TEST_F(TextTest, HitCellsCoverTheGlyphAndItsEmptyColumnTwoRowsLower) {
  SetText("A");
  PrintTextHit(10, 100, 255, 255, 0, 7);
  std::set<Point> expected;
  for (int x = 10; x <= 13; x++)
    for (int y = 91; y <= 99; y++) expected.insert({x, y});
  EXPECT_EQ(Hits(7), expected);
  EXPECT_EQ(Hits(7).size(), 36u);
}

TEST_F(TextTest, ConsecutiveCharactersJoinIntoOneStrip) {
  const int width = DrawnTextWidth("a b");
  EXPECT_EQ(width, 5 + 3 + 4);
  SetText("a b");
  PrintTextHit(0, 50, 255, 255, 0, 3);
  std::set<Point> expected;
  for (int x = 0; x < width; x++)
    for (int y = 41; y <= 49; y++) expected.insert({x, y});
  EXPECT_EQ(Hits(3), expected);
}

TEST_F(TextTest, AdvancesFollowTheCharacterRules) {
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {
      {" a", 8},          // a blank advances 3, the a 5
      {"{|}~", 12},       // braces, bar and tilde are blanks
      {"\x01\x1f\x7f", 9},
      {"\xe9", 4},        // any byte above 127 is the letter x
      {"@", 8},           // the widest glyph
      {"`", 3},           // the grave accent has its own narrow glyph
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawnTextWidth(c.text), c.width) << '"' << c.text << '"';
}

TEST_F(TextTest, BlanksDrawNoInkButStillMoveThePen) {
  SetText("{|}~x");
  PrintText(20, 60, 255, 255, 0);
  std::set<Point> inked = Inked();
  ASSERT_FALSE(inked.empty());
  EXPECT_EQ(inked.begin()->first, 20 + 12);  // the x starts after four advances of 3
}

TEST_F(TextTest, ByteAbove127IsDrawnAsTheLetterX) {
  SetText("x");
  PrintText(5, 30, 255, 255, 0);
  std::set<Point> letter_x = Inked();
  ClearFrame();
  SetText("\xe9");  // e with acute accent in the Western code page
  PrintText(5, 30, 255, 255, 0);
  EXPECT_EQ(Inked(), letter_x);
  EXPECT_EQ(letter_x.size(), 5u);
}

TEST_F(TextTest, ClippingTestsThePenAtTheCharactersLeftEdge) {
  struct Case {
    int limit;
    int last_inked_column;
    int last_hit_column;
  };
  // WW: the first W spans columns 0..4 (hit 0..5), the second starts at 6 (ink to 10, hit to 11).
  const Case cases[] = {{6, 4, 5}, {7, 10, 11}, {1, 4, 5}, {0, -1, -1}, {-3, -1, -1}};
  for (const Case& c : cases) {
    ClearFrame();
    SetText("WW");
    PrintTextClipped(0, 50, 255, 255, 0, c.limit);
    EXPECT_EQ(MaxInkedX(), c.last_inked_column) << "limit " << c.limit;
    ClearFrame();
    SetText("WW");
    PrintTextClippedHit(0, 50, 255, 255, 0, 9, c.limit);
    EXPECT_EQ(MaxInkedX(), c.last_inked_column) << "limit " << c.limit;
    int max_hit = -1;
    for (const Point& p : Hits(9)) max_hit = std::max(max_hit, p.first);
    EXPECT_EQ(max_hit, c.last_hit_column) << "limit " << c.limit;
  }
}

TEST_F(TextTest, EmptyTextDrawsAndHitsNothingInEveryVariant) {
  SetText("");
  PrintText(10, 50, 255, 255, 0);
  PrintTextClipped(10, 50, 255, 255, 0, 100);
  PrintTextHit(10, 50, 255, 255, 0, 5);
  PrintTextClippedHit(10, 50, 255, 255, 0, 5, 100);
  EXPECT_TRUE(Inked().empty());
  EXPECT_TRUE(Hits(5).empty());
}

TEST_F(TextTest, TextOffTheEdgesIsCutPixelByPixel) {
  SetText("HH");
  PrintTextHit(-4, 50, 255, 255, 0, 4);
  // The first H (columns -4..-2, hit -4..-1) is gone; the second starts at 0 as if nothing had been cut.
  std::set<Point> second_h = {{0, 49}, {2, 49}, {0, 48}, {2, 48}, {0, 47}, {1, 47}, {2, 47},
                              {0, 46}, {2, 46}, {0, 45}, {2, 45}};
  EXPECT_EQ(Inked(), second_h);
  EXPECT_EQ(Hits(4).size(), 4u * 9u);

  ClearFrame();
  SetText("HH");
  PrintText(W - 3, H + 1, 255, 255, 0);  // the first H's rows above the top are dropped
  for (const Point& p : Inked()) {
    EXPECT_GE(p.first, W - 3);
    EXPECT_LT(p.second, H);
  }
  EXPECT_FALSE(Inked().empty());
}

TEST_F(TextTest, FormatTextKeeps255CharactersAndTerminates) {
  std::string name(300, 'n');
  name[254] = 'L';
  std::memset(App.TextBuffer, 'z', sizeof App.TextBuffer);
  FormatText("%s", name.c_str());
  EXPECT_EQ(std::strlen(App.TextBuffer), 255u);
  EXPECT_EQ(App.TextBuffer[254], 'L');
  EXPECT_EQ(App.TextBuffer[255], '\0');

  FormatText("%dx%d", 640, 480);
  EXPECT_STREQ(App.TextBuffer, "640x480");
  // The buffer as its own argument: formatted through a copy, not overlapping itself.
  FormatText("[%s]", App.TextBuffer);
  EXPECT_STREQ(App.TextBuffer, "[640x480]");
}

TEST_F(TextTest, ButtonLabelTreatsPercentSignsAsText) {
  const int width = DrawnTextWidth("%s%n%d");
  App.PanX = 5;
  App.PanY = -2;
  DrawButtonLabel("%s%n%d", 20, 1200003);
  EXPECT_STREQ(App.TextBuffer, "%s%n%d");
  // Label pen at x = PanX + dx = 25, y = H + PanY - 11 = 107: hit rows 106 down to 98.
  std::set<Point> expected;
  for (int x = 25; x < 25 + width; x++)
    for (int y = 98; y <= 106; y++) expected.insert({x, y});
  EXPECT_EQ(Hits(1200003), expected);
}

TEST_F(TextTest, StatusLineIgnoresThePanelOffset) {
  App.PanX = 40;
  SetText("I");
  DrawStatusLine(30);
  EXPECT_EQ(Inked(), (std::set<Point>{{12, 29}, {13, 29}, {14, 29}, {13, 28}, {13, 27}, {13, 26},
                                      {12, 25}, {13, 25}, {14, 25}}));
}

}  // namespace
