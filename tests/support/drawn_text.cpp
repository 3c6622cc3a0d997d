#include "tests/support/drawn_text.h"

#include <cstdint>

#include "shell/app/app_state.h"
#include "shell/render/framebuffer.h"
#include "shell/render/text.h"

int DrawnTextWidth(const char* text) {
  constexpr int32_t Strip = 0x7E57;
  // The pen row puts the ink (rows pen + 1 down to pen - 7) and the hit cells (pen - 1 down to pen - 9)
  // inside the buffer.
  const int pen_row = App.LogicalHeight - 2;
  ClearFrame();
  FormatText("%s", text);
  PrintTextHit(0, pen_row, 255, 255, 0, Strip);
  const int32_t* row = App.HitMap + static_cast<int64_t>(pen_row - 1) * App.LogicalWidth;
  int width = 0;
  while (width < App.LogicalWidth && row[width] == Strip) width++;
  ClearFrame();
  return width;
}
