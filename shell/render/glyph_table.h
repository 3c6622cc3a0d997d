#pragma once
// The shell's one bitmap font: 128 glyphs indexed by character code, drawn one pixel per dot.
//
// A glyph is `width` columns (1 to 7 in use) by 9 rows. Row 1 is the top row, row 9 the bottom one; seen
// from a text's pen row y, row i lands on screen row y - i + 2 (frame-buffer rows count up from the bottom).
// Each row is one byte with bit 7 as column 0, so 0xA0 is "#.#" in a 3-column glyph. No glyph has ink in a
// column at or beyond its width.
#include <cstdint>

constexpr int GlyphRows = 9;

struct Glyph {
  uint8_t width;
  uint8_t rows[GlyphRows];  // rows[0] is row 1, the top
};

// Codes 0-32 (control characters and the space) and 123-127 are blanks of width 2.
extern const Glyph GlyphTable[128];

// The glyph a byte of text is drawn with: the byte read as a signed char, and anything negative (a byte
// above 127, such as an accented letter of the code page) drawn as code 120, the letter x.
inline const Glyph& GlyphForByte(char c) {
  int code = static_cast<signed char>(c);
  if (code < 0) code = 120;
  return GlyphTable[code];
}

// Ink at column k (0..7) of a glyph row.
inline bool GlyphInk(uint8_t row, int k) { return (row & (0x80u >> k)) != 0; }
