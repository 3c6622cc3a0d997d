#pragma once
// The built-in bitmap font and the text operations that draw App.TextBuffer.
#include <cstdint>

// Formats into App.TextBuffer, bounded to 255 characters. Names and paths go in through "%s", never as
// the format itself.
void FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

void PrintText(int x, int y, int r, int g, int b);
void PrintTextClipped(int x, int y, int r, int g, int b, int limit);
void PrintTextHit(int x, int y, int r, int g, int b, int32_t id);
void PrintTextClippedHit(int x, int y, int r, int g, int b, int32_t id, int limit);

void DrawButtonLabel(const char* label, int dx, int32_t id);
void DrawStatusLine(int y);

// Width in pixels of a text as drawn (each character advances by its glyph width plus one).
int TextWidth(const char* text);
