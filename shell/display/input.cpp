#include "shell/display/input.h"

#include "shell/app/app_state.h"
#include "shell/display/display.h"

void KeyboardHookEvent(uint32_t message, uint32_t vkCode) {
  if (vkCode > 255) return;
  // WM_SYSKEYDOWN/WM_SYSKEYUP (Alt held, F10) deliberately change nothing.
  if (message == MessageKeyDown) App.KeyState[vkCode] = 1;
  if (message == MessageKeyUp) App.KeyState[vkCode] = 0;
}

void MouseHookEvent(uint32_t message) {
  if (message == MessageRightDown) {
    // Debounce in frames, not time: a press within 12 frames of the last accepted one is ignored.
    if (App.FrameCounter > App.ClickStamp + ClickDebounceFrames) {
      App.ClickFlag = 1;
      App.ClickStamp = App.FrameCounter;
    }
  } else if (message == MessageRightUp) {
    App.ClickFlag = 0;
  }
}

void DrainMessages(int passes) {
  for (int pass = 0; pass < passes; pass++) {
    SleepMilliseconds(100);
    while (PumpOneMessage()) {
    }
  }
}

void EndFrameInput() {
  App.ClickFlag = 0;
  for (int32_t& key : App.KeyState) key = 0;
  // The hooks run inside this dispatch; what they record is what the next frame reads.
  while (PumpOneMessage()) {
  }
}

int MapCursorPixel(int offset, int extent, int size) {
  if (offset <= 0 || extent <= 0) return 0;
  if (offset >= extent) return size - 1;
  return static_cast<int>(static_cast<float>(offset) / static_cast<float>(extent) * static_cast<float>(size - 1));
}

int MapCursorCell(int offset, int extent, int size) {
  if (offset <= 0 || extent <= 0) return 0;
  if (offset >= extent) return size - 1;
  int cell = static_cast<int>(static_cast<float>(offset) / static_cast<float>(extent) * static_cast<float>(size));
  return cell > size - 1 ? size - 1 : cell;
}

namespace {
struct CursorOffsets {
  int x, width, y, height;  // y counts up from the window's bottom edge
};

CursorOffsets ReadCursorOffsets(void* window) {
  int cursor_x = 0, cursor_y = 0, left = 0, top = 0, right = 0, bottom = 0;
  ReadCursorScreenPosition(&cursor_x, &cursor_y);
  ReadWindowRect(window, &left, &top, &right, &bottom);
  return {cursor_x - left, right - left, bottom - cursor_y, bottom - top};
}
}  // namespace

int CursorPixelX(void* window) {
  CursorOffsets c = ReadCursorOffsets(window);
  return MapCursorPixel(c.x, c.width, App.LogicalWidth);
}

int CursorPixelY(void* window) {
  CursorOffsets c = ReadCursorOffsets(window);
  return MapCursorPixel(c.y, c.height, App.LogicalHeight);
}

int CursorCellX(void* window) {
  CursorOffsets c = ReadCursorOffsets(window);
  return MapCursorCell(c.x, c.width, App.LogicalWidth);
}

int CursorCellY(void* window) {
  CursorOffsets c = ReadCursorOffsets(window);
  return MapCursorCell(c.y, c.height, App.LogicalHeight);
}

int32_t HitUnderCursor() {
  if (!App.HitMap || App.LogicalWidth <= 0 || App.LogicalHeight <= 0) return 0;
  int x = CursorCellX(App.MainWindow);
  int y = CursorCellY(App.MainWindow);
  if (x < 0 || y < 0) return 0;
  return App.HitMap[y * App.LogicalWidth + x];
}
