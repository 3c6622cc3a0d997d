#pragma once
// The text operations: they draw whatever App.TextBuffer holds with the built-in bitmap font
// (shell/render/glyph_table.h), one pixel per dot, through PutPixel and SetHit.
//
// The text is read as UTF-8 letters (common/utf8.h): each letter is one glyph, and a byte outside
// well-formed UTF-8 one letter x. Everything below counts letters, not bytes.
//
// Pen position: x is the left column of the first glyph, y the pen row; a glyph's ink spans rows y + 1
// (its row 1) down to y - 7 (its row 9). Each letter advances the pen by its width plus one empty
// column. The hit variants mark rows y - 1 down to y - 9 (two rows below the ink) over the glyph and its
// empty column, so consecutive letters form one unbroken clickable strip.
//
// The clipped variants test the pen at each letter's left edge against `limit`: a letter that starts
// left of limit is drawn whole, and the first one starting at or beyond it, and all after it, draw nothing
// and write no identifier.
#include <cstdint>

// Formats into App.TextBuffer, bounded to 255 bytes and always terminated; a longer result is cut, never
// inside a letter (a letter that does not fit whole is left out).
// Names and paths go in through "%s", never as the format itself.
void FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

void PrintText(int x, int y, int r, int g, int b);
void PrintTextClipped(int x, int y, int r, int g, int b, int limit);
void PrintTextHit(int x, int y, int r, int g, int b, int32_t id);
void PrintTextClippedHit(int x, int y, int r, int g, int b, int32_t id, int limit);

// A status-bar label in yellow at x = PanX + dx, y = LogicalHeight + PanY - 11, writing id under it.
void DrawButtonLabel(const char* label, int dx, int32_t id);
// The TextBuffer in yellow at x = 12 (no panel offset) and row y.
void DrawStatusLine(int y);
