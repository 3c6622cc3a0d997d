#include "shell/render/framebuffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/display/display.h"

namespace {
// Lines run in 64-bit arithmetic so that far-off end points cannot overflow the deltas or the error term;
// a point that does not fit an int lies outside every buffer anyway.
void PlotLinePoint(int64_t x, int64_t y, int r, int g, int b) {
  if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) return;
  PutPixel(static_cast<int>(x), static_cast<int>(y), r, g, b);
}

size_t FrameBytes() {
  if (App.LogicalWidth <= 0 || App.LogicalHeight <= 0) return 0;
  return static_cast<size_t>(App.LogicalWidth) * static_cast<size_t>(App.LogicalHeight) * 4;
}

// Never reset, so a record of an earlier generation can never match a later one, not even across a
// fresh AppState.
uint32_t screen_generation = 1;
bool screen_holds_view = false;
}  // namespace

void DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b) {
  // 1. Deltas and steps.
  int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
  int64_t dy = std::llabs(static_cast<int64_t>(y2) - y1);
  int sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
  int sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  int64_t x = x1, y = y1;
  // 2. The first end point.
  PlotLinePoint(x, y, r, g, b);
  if (dx > dy) {
    // 3. x is the major axis. The error starts at the minor delta, not at half the major one.
    int64_t error = dy;
    for (int64_t step = 0; step < dx; step++) {
      error += dy;
      if (error > dx) {
        error -= dx;
        y += sy;
      }
      x += sx;
      // Past the buffer's edge in the direction of travel nothing more can land inside: stop early so
      // that a far-off end point costs nothing. The pixels plotted are the same.
      if ((sx > 0 && x >= App.LogicalWidth) || (sx < 0 && x < 0)) break;
      PlotLinePoint(x, y, r, g, b);
    }
  } else {
    // 4. y is the major axis, including diagonals and the single point.
    int64_t error = dx;
    for (int64_t step = 0; step < dy; step++) {
      error += dx;
      if (error > dy) {
        error -= dy;
        x += sx;
      }
      y += sy;
      if ((sy > 0 && y >= App.LogicalHeight) || (sy < 0 && y < 0)) break;
      PlotLinePoint(x, y, r, g, b);
    }
  }
}

void DrawRect(int x1, int y1, int x2, int y2, int r, int g, int b) {
  DrawLine(x1, y1, x2, y1, r, g, b);
  DrawLine(x2, y1, x2, y2, r, g, b);
  DrawLine(x1, y1, x1, y2, r, g, b);
  DrawLine(x1, y2, x2, y2, r, g, b);
}

void ClearFrame() { ClearFrameToBackdrop(nullptr); }

void ClearFrameToBackdrop(const uint8_t* backdrop) {
  ClearGlFrame();
  screen_generation++;
  screen_holds_view = false;
  size_t bytes = FrameBytes();
  if (bytes == 0) return;
  if (App.ScreenBuffer) {
    if (backdrop && backdrop != App.ScreenBuffer)
      std::memcpy(App.ScreenBuffer, backdrop, bytes);
    else
      std::memset(App.ScreenBuffer, 0, bytes);
  }
  // The HitMap has one 4-byte element per pixel: the same byte count.
  if (App.HitMap) std::memset(App.HitMap, 0, bytes);
}

void CopyFrame(uint8_t* destination, const uint8_t* source) {
  size_t bytes = FrameBytes();
  if (bytes == 0 || destination == nullptr || source == nullptr || destination == source) return;
  std::memcpy(destination, source, bytes);
}

void FinishScreen() {
  CopyFrame(App.ViewBuffer, App.ScreenBuffer);
  screen_holds_view = App.ViewBuffer != nullptr && App.ScreenBuffer != nullptr;
}

void ShowViewOnScreen() {
  if (!screen_holds_view) CopyFrame(App.ScreenBuffer, App.ViewBuffer);
  // The overlay draws next.
  screen_holds_view = false;
}

uint32_t ScreenGeneration() { return screen_generation; }

void ForgetScreens() {
  screen_generation++;
  screen_holds_view = false;
}
