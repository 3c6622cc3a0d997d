#include "shell/display/input.h"

#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/input_queue.h"

namespace {
InputQueue RecordedInput;

void ApplyRecordedInput() {
  InputEvent event;
  while (RecordedInput.Pop(&event)) {
    if (event.code >= 0)
      KeyboardHookEvent(event.message, static_cast<uint32_t>(event.code));
    else
      MouseHookEvent(event.message);
  }
}
}  // namespace

void RecordHookEvent(uint32_t message, int32_t code) {
  const bool kept = code >= 0 ? message == MessageKeyDown || message == MessageKeyUp
                              : message == MessageRightDown || message == MessageRightUp;
  // A full queue drops the event: only possible when the main loop has not ended a frame for minutes.
  if (kept) RecordedInput.Push(InputEvent{message, code});
  WakeMainLoop();
}

int RecordedInputWaiting() { return RecordedInput.HasWaiting() ? 1 : 0; }

void DiscardRecordedInput() {
  InputEvent event;
  while (RecordedInput.Pop(&event)) {
  }
}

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
  // Input that came while the shell closes acts on nothing.
  DiscardRecordedInput();
}

int InputHeld() {
  if (App.ClickFlag != 0) return 1;
  for (int32_t key : App.KeyState)
    if (key != 0) return 1;
  return 0;
}

void EndFrameInput() {
  App.ClickFlag = 0;
  for (int32_t& key : App.KeyState) key = 0;
  TakeWaitingInput();
}

void TakeWaitingInput() {
  while (PumpOneMessage()) {
  }
  // Everything the hooks saw since the input was last taken, in order: a key pressed and released within
  // one frame (or one pause) is not seen, as a key held through it is.
  ApplyRecordedInput();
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
