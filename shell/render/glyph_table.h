#pragma once
// The shell's one bitmap font, drawn one pixel per dot.
//
// A glyph is `width` columns (1 to 7) by 9 rows. Row 1 is the top row, row 9 the bottom one; seen from a
// text's pen row y, row i lands on screen row y - i + 2 (frame-buffer rows count up from the bottom).
// Each row is one byte with bit 7 as column 0, so 0xA0 is "#.#" in a 3-column glyph. No glyph has ink in a
// column at or beyond its width. Capitals and digits use rows 3 to 7, small letters without an ascender
// rows 5 to 7, descenders reach rows 8 and 9, marks above a letter rows 1 to 4.
//
// The font is written as a sheet of dots (glyph_sheet.cpp, read by BuildFont): ASCII, the letters of
// Latin-1 and Latin Extended-A, Greek and Cyrillic, and the punctuation names hold. Text is read as UTF-8
// letters (common/utf8.h); a letter the sheet does not draw gets one small box, a byte outside
// well-formed UTF-8 the letter x.
#include <cstdint>

constexpr int GlyphRows = 9;

struct Glyph {
  uint8_t width;
  uint8_t rows[GlyphRows];  // rows[0] is row 1, the top
};

// Ink at column k (0..7) of a glyph row.
inline bool GlyphInk(uint8_t row, int k) { return (row & (0x80u >> k)) != 0; }

// The letter whose glyph stands for every letter the sheet does not draw: U+FFFD, drawn as a small box.
constexpr uint32_t PlaceholderLetter = 0xFFFD;

// The sheet's letters live below U+0500 (Latin, Greek, Cyrillic) and in U+2000..U+20FF (dashes, quotes,
// the euro sign), plus U+FFFD; a table per range turns a code point into its glyph in one look-up.
constexpr uint32_t LowLetters = 0x500;
constexpr uint32_t PunctuationFirst = 0x2000, PunctuationCount = 0x100;
constexpr int FontGlyphLimit = 640;

struct Font {
  Glyph glyphs[FontGlyphLimit];  // glyphs[0] is the box of PlaceholderLetter
  int glyphCount;
  uint16_t low[LowLetters];                  // glyph index of U+0000..U+04FF
  uint16_t punctuation[PunctuationCount];    // glyph index of U+2000..U+20FF
  uint8_t drawn[LowLetters];                 // 1 where the sheet draws the letter (the rest show the box)
  uint8_t drawnPunctuation[PunctuationCount];
  int widest;                                // the widest glyph's width

  const Glyph& ForLetter(uint32_t code_point) const {
    if (code_point < LowLetters) return glyphs[low[code_point]];
    if (code_point - PunctuationFirst < PunctuationCount) return glyphs[punctuation[code_point - PunctuationFirst]];
    return glyphs[0];
  }
  // What a byte outside well-formed UTF-8 draws: the letter x, as every byte above 127 once did.
  const Glyph& ForStrayByte() const { return glyphs[low[static_cast<unsigned char>('x')]]; }
  bool Draws(uint32_t code_point) const;
};

// The shell's font, built from the sheet on first use (on the main loop's thread, which alone draws).
const Font& ShellFont();

// Reads a sheet into *font. Returns true when the whole sheet was read; otherwise false, with the line and
// the fault of the first error in `error` (the font then holds what was read before it).
bool BuildFont(const char* sheet, Font* font, char* error, int error_bytes);

// The sheet the shell's font is built from.
extern const char GlyphSheet[];
