// Names as people write them: text read as UTF-8 letters. A table of names in several scripts drawn against
// a golden image, their widths, their clickable strips, clipping inside a letter, and the TextBuffer's cut.
#include <cstring>
#include <string>
#include <vector>

#include "shell/render/framebuffer.h"
#include "shell/render/glyph_table.h"
#include "shell/render/text.h"
#include "tests/support/drawn_text.h"
#include "tests/support/golden.h"
#include "tests/support/shell_fixture.h"

namespace {

struct Name {
  const char* text;
  int width;  // as drawn: every letter's glyph width plus its empty column
};

// Widths: a 3-column letter advances 4. "Café" is as wide as "Cafe"; "Мир" is M (5), и (4) and р (3);
// each Chinese letter and the emoji are one box of 4; a stray byte is one x of 3.
const Name Names[] = {
    {"Café Crème à la plage.jpg", 0},
    {"Größe Übung Straße Ärger", 0},
    {"Łódź, Źdźbło, Żółw, Gęś", 0},
    {"Příliš žluťoučký kůň úpěl", 0},
    {"İstanbul Ağaç Şişli ığdır", 0},
    {"Ελλάδα, Αθήνα, Ωραίο", 0},
    {"Москва, Мир, Щука, Ёж", 0},
    {"‘Noël’ – “Zoë” — 25 °C × 2 … 5 €", 0},
    {"北京 2024.jpg", 0},
    {"\xF0\x9F\x98\x80 smile", 0},
    {"bad \xC3( \xE2\x82 \xFF\xC0\xAF.bmp", 0},
};

class LettersTest : public ShellTest {
 protected:
  static constexpr int W = 200, H = 120;
  void SetUp() override {
    ShellTest::SetUp();
    UseBuffers(W, H, 1);
  }
  int HitsInRow(int y, int32_t id) const {
    int count = 0;
    for (int x = 0; x < W; x++) count += App.HitMap[y * W + x] == id;
    return count;
  }
  int RightmostInk() const {
    int right = -1;
    for (int i = 0; i < W * H; i++)
      if (App.ScreenBuffer[i * 4 + 3] != 0 && i % W > right) right = i % W;
    return right;
  }
};

TEST_F(LettersTest, NamesInManyScriptsDrawAsTheGoldenShows) {
  // Each name's width drawn alone, on a frame of its own.
  std::vector<int> widths;
  for (const Name& name : Names) widths.push_back(DrawnTextWidth(name.text));
  // One name per line, 10 rows apart, each with an identifier of its own; alternate colours tell lines apart.
  int line = 0;
  for (const Name& name : Names) {
    FormatText("%s", name.text);
    const int y = H - 4 - 10 * line;
    PrintTextHit(2, y, line % 2 ? 0 : 255, 255, line % 2 ? 255 : 0, 100 + line);
    line++;
  }
  EXPECT_TRUE(ScreenMatchesGolden("text_names"));

  // Among the other lines each name's clickable strip runs from the pen over exactly that width, on all nine
  // rows below its ink.
  line = 0;
  for (const Name& name : Names) {
    const int y = H - 4 - 10 * line;
    const int width = widths[line];
    for (int row = y - 9; row <= y - 1; row++) {
      EXPECT_EQ(HitsInRow(row, 100 + line), width) << name.text << " row " << row;
      EXPECT_EQ(App.HitMap[row * W + 2], 100 + line) << name.text;
      EXPECT_EQ(App.HitMap[row * W + 1 + width], 100 + line) << name.text;
    }
    line++;
  }
}

TEST_F(LettersTest, WidthsCountLettersNotBytes) {
  struct Case {
    const char* text;
    const char* same_width_as;
    int width;
  };
  const Case cases[] = {
      {"Café", "Cafe", 16},
      {"Мир", "", 15},                              // M 5, и 4, р 3, each plus one
      {"北京", "", 10},                             // two boxes of 4
      {"\xF0\x9F\x98\x80", "", 5},                  // an emoji of four bytes: one box
      {"\xC3(", "x(", 7},                           // a lead byte without its continuation: one x
      {"\xE2\x82", "xx", 8},                        // a cut three-byte letter: each byte one x
      {"\xC0\xAF", "xx", 8},                        // an overlong slash is two stray bytes
      {"\xED\xA0\x80", "xxx", 12},                  // a surrogate is no letter
      {"Ελλάδα", "", 0},
      {"Straße", "", 0},
      {"\xC2\xA0", "", 3},                          // a no-break space: a blank of 2
  };
  for (const Case& c : cases) {
    if (c.width) {
      EXPECT_EQ(DrawnTextWidth(c.text), c.width) << c.text;
    }
    if (c.same_width_as[0]) {
      EXPECT_EQ(DrawnTextWidth(c.text), DrawnTextWidth(c.same_width_as)) << c.text;
    }
  }
  // "Ελλάδα" is six letters: E (3), λ λ (3 each), ά and α (4 each), δ (3), each plus one.
  EXPECT_EQ(DrawnTextWidth("Ελλάδα"), 4 + 4 + 4 + 5 + 4 + 5);
  EXPECT_EQ(DrawnTextWidth("Straße"), DrawnTextWidth("Strase"));  // ß as wide as s
}

TEST_F(LettersTest, CafeDiffersFromCafeOnlyByTheAccentAboveTheE) {
  FormatText("Cafe.bmp");
  PrintTextHit(10, 60, 255, 255, 0, 5);
  std::string plain(reinterpret_cast<const char*>(App.ScreenBuffer), W * H * 4);
  std::string plain_hits(reinterpret_cast<const char*>(App.HitMap), W * H * 4);
  ClearFrame();
  FormatText("Café.bmp");
  PrintTextHit(10, 60, 255, 255, 0, 5);
  // The e starts at 10 + 4 + 5 + 3 = 22 and spans three columns; the acute lies on rows 2 and 3 of the
  // glyph (screen rows 60 and 59, glyph row i lands on 60 - i + 2), with row 4 (58) empty above the e's
  // top at row 5 (57).
  int differing = 0;
  for (int i = 0; i < W * H; i++) {
    if (std::memcmp(plain.data() + i * 4, App.ScreenBuffer + i * 4, 4) == 0) continue;
    differing++;
    const int x = i % W, y = i / W;
    EXPECT_TRUE(x >= 22 && x <= 24 && (y == 60 || y == 59)) << x << "," << y;
  }
  EXPECT_EQ(differing, 2);
  EXPECT_EQ(std::memcmp(plain_hits.data(), App.HitMap, W * H * 4), 0);  // the same clickable strip
}

TEST_F(LettersTest, ClippingTestsEachLettersLeftEdge) {
  // "Мир" from x = 0: М spans 0..4 (hit to 5), и starts at 6 (ink to 9), р at 11.
  struct Case {
    int limit;
    int last_inked;
  };
  const Case cases[] = {{3, 4}, {6, 4}, {7, 9}, {11, 9}, {12, 13}};
  for (const Case& c : cases) {
    ClearFrame();
    FormatText("Мир");
    PrintTextClippedHit(0, 60, 255, 255, 0, 8, c.limit);
    EXPECT_EQ(RightmostInk(), c.last_inked) << "limit " << c.limit;
    int last_hit = -1;
    for (int x = 0; x < W; x++)
      if (App.HitMap[55 * W + x] == 8) last_hit = x;
    EXPECT_EQ(last_hit, c.last_inked + 1) << "limit " << c.limit;
  }
  // A letter of several bytes is drawn whole or not at all: never its bytes as stray x's.
  ClearFrame();
  FormatText("ééé");
  PrintTextClipped(0, 60, 255, 255, 0, 5);
  EXPECT_EQ(RightmostInk(), 6);  // the second é (4..6) started left of 5; the third (8..10) did not
}

TEST_F(LettersTest, TheCutAt255BytesNeverSplitsALetter) {
  struct Case {
    int filler;          // ASCII letters before the last one
    const char* last;    // the letter the cut may fall in
    size_t kept;
  };
  const Case cases[] = {
      {253, "é", 255},           // fits whole
      {254, "é", 254},           // its second byte would be the 256th: left out whole
      {252, "€", 255},           // three bytes fit
      {253, "€", 253},           // two of three would fit
      {254, "€", 254},
      {251, "\xF0\x9F\x98\x80", 255},
      {252, "\xF0\x9F\x98\x80", 252},
      {254, "\xF0\x9F\x98\x80", 254},
      {255, "é", 255},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.filler, 'n') + c.last + "tail";
    FormatText("%s", text.c_str());
    EXPECT_EQ(std::strlen(App.TextBuffer), c.kept) << c.filler << " + " << c.last;
    EXPECT_EQ(std::string(App.TextBuffer), text.substr(0, c.kept));
  }
  // The status bar's path line: "(first 300000 entries) " is 23 bytes and "C:\" + 227 p's + "\" another
  // 231, so the first Greek letter would take bytes 255 and 256.
  const std::string path = "C:\\" + std::string(227, 'p') + "\\Ελλάδα";
  FormatText("(first %d entries) %s", 300000, path.c_str());
  EXPECT_EQ(std::string(App.TextBuffer), "(first 300000 entries) " + path.substr(0, 231));
}

}  // namespace
