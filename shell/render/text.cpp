#include "shell/render/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/utf8.h"
#include "shell/app/app_state.h"
#include "shell/render/framebuffer.h"
#include "shell/render/glyph_table.h"

namespace {
constexpr int NoLimit = 0;

// The one drawing loop behind the four text operations. `with_hit` adds the HitMap writes; `clipped`
// stops both ink and identifiers at the first character whose left edge is at or beyond `limit`.
void DrawTextBuffer(int x, int y, int r, int g, int b, bool with_hit, int32_t id, bool clipped, int limit) {
  // Ink spans rows y + 1 down to y - 7 and identifiers rows y - 1 down to y - 9. When none of them lies in
  // the buffer nothing can land; returning here also keeps y - i + 2 from overflowing for a pen row near
  // the ends of the int range.
  const int64_t pen_row = y;
  if (pen_row + 1 < 0 || pen_row - 9 >= App.LogicalHeight) return;
  int pen = x;
  const Font& font = ShellFont();
  // The bound is tested before a byte is read: a buffer filled to its last byte without a terminator ends
  // at its 256th byte, and a letter is never read across it.
  const char* const end = App.TextBuffer + TextBufferBytes;
  for (const char* c = App.TextBuffer; c < end && *c != '\0';) {
    // The pen only moves right, so once it reaches the limit nothing later can be drawn. Past the right
    // edge nothing later can land either; stopping there keeps the pen from overflowing near INT_MAX.
    if (clipped && pen >= limit) return;
    if (pen >= App.LogicalWidth) return;
    // One letter, one glyph; a byte outside well-formed UTF-8 is one letter x of its own.
    uint32_t code_point;
    const int bytes = DecodeUtf8(c, end, &code_point);
    const Glyph& glyph = bytes > 0 ? font.ForLetter(code_point) : font.ForStrayByte();
    c += bytes > 0 ? bytes : 1;
    int w = glyph.width;
    for (int i = 1; i <= GlyphRows; i++) {
      uint8_t row = glyph.rows[i - 1];
      for (int k = 0; k < w; k++) {
        if (GlyphInk(row, k)) PutPixel(pen + k, y - i + 2, r, g, b);
        if (with_hit) {
          // The hit cells sit two rows below the ink: rows y - 1 .. y - 9.
          SetHit(pen + k, y - i, id);
          // The empty column after the glyph belongs to the character too.
          if (k == w - 1) SetHit(pen + w, y - i, id);
        }
      }
    }
    pen += w + 1;
  }
}
}  // namespace

void FormatText(const char* format, ...) {
  // Format into a local first: a caller may pass App.TextBuffer itself as an argument, and vsnprintf's
  // source and destination must not overlap.
  char formatted[TextBufferBytes];
  formatted[0] = '\0';
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(formatted, sizeof formatted, format, args);
  va_end(args);
  // Terminate whatever came back: a C99 vsnprintf cuts at 255 characters and terminates, an older runtime's
  // may return -1 on truncation and leave the last byte unset. Either way the text keeps 255 characters.
  // A cut never ends inside a letter: the bytes of one that did not fit whole are dropped with it.
  formatted[TextBufferBytes - 1] = '\0';
  if (written < 0 || written >= TextBufferBytes) {
    formatted[Utf8KeepWhole(formatted, std::strlen(formatted))] = '\0';
  }
  std::memcpy(App.TextBuffer, formatted, sizeof formatted);
}

void PrintText(int x, int y, int r, int g, int b) { DrawTextBuffer(x, y, r, g, b, false, 0, false, NoLimit); }

void PrintTextClipped(int x, int y, int r, int g, int b, int limit) {
  DrawTextBuffer(x, y, r, g, b, false, 0, true, limit);
}

void PrintTextHit(int x, int y, int r, int g, int b, int32_t id) {
  DrawTextBuffer(x, y, r, g, b, true, id, false, NoLimit);
}

void PrintTextClippedHit(int x, int y, int r, int g, int b, int32_t id, int limit) {
  DrawTextBuffer(x, y, r, g, b, true, id, true, limit);
}

void DrawButtonLabel(const char* label, int dx, int32_t id) {
  // The label goes in through "%s": a label is plain text and never a format.
  FormatText("%s", label ? label : "");
  PrintTextHit(App.PanX + dx, App.LogicalHeight + App.PanY - 11, 255, 255, 0, id);
}

void DrawStatusLine(int y) { PrintText(12, y, 255, 255, 0); }
