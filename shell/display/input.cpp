#include "shell/display/input.h"

#include "shell/app/app_state.h"
#include "shell/app/trace.h"
#include "shell/display/display.h"
#include "shell/display/input_queue.h"

namespace {
InputQueue RecordedInput;

// A release taken before any frame saw its press would undo the press unseen: a click or a key tap
// shorter than the loop took to wake or to end its frame (a loaded machine, a page of pictures) would be
// lost. Such a release, and everything recorded after it, waits for the next end of frame, so that every
// press the hooks saw stands for at least one frame. Main thread only.
InputEvent held_back_release = {};
bool release_held_back = false;
bool key_pressed_since_frame[256] = {};
bool click_pressed_since_frame = false;

void ApplyEvent(const InputEvent& event) {
  if (event.code >= 0)
    KeyboardHookEvent(event.message, static_cast<uint32_t>(event.code));
  else
    MouseHookEvent(event.message);
}

// frame_ended: a frame has acted on what was taken before (EndFrameInput), so a held-back release may
// now apply.
void ApplyRecordedInput(bool frame_ended) {
  if (frame_ended) {
    for (bool& pressed : key_pressed_since_frame) pressed = false;
    click_pressed_since_frame = false;
    if (release_held_back) {
      release_held_back = false;
      ApplyEvent(held_back_release);
    }
  }
  if (release_held_back) return;
  InputEvent event;
  while (RecordedInput.Pop(&event)) {
    const bool key = event.code >= 0 && event.code <= 255;
    if ((key && event.message == MessageKeyUp && key_pressed_since_frame[event.code]) ||
        (event.code < 0 && event.message == MessageRightUp && click_pressed_since_frame)) {
      held_back_release = event;
      release_held_back = true;
      return;
    }
    ApplyEvent(event);
    if (key && event.message == MessageKeyDown) key_pressed_since_frame[event.code] = true;
    // Only a press that the debounce let through made a click worth keeping.
    if (event.code < 0 && event.message == MessageRightDown && App.ClickFlag == 1) click_pressed_since_frame = true;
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

int RecordedInputWaiting() { return release_held_back || RecordedInput.HasWaiting() ? 1 : 0; }

void DiscardRecordedInput() {
  release_held_back = false;
  for (bool& pressed : key_pressed_since_frame) pressed = false;
  click_pressed_since_frame = false;
  // The releases of keys held while a dialog was shown are among what is dropped.
  for (int32_t& key : App.KeyHeld) key = 0;
  InputEvent event;
  while (RecordedInput.Pop(&event)) {
  }
}

void KeyboardHookEvent(uint32_t message, uint32_t vkCode) {
  if (vkCode > 255) return;
  // WM_SYSKEYDOWN/WM_SYSKEYUP (Alt held, F10) deliberately change nothing.
  if (message == MessageKeyDown) {
    App.KeyState[vkCode] = 1;
    if (App.KeyHeld[vkCode]) App.KeyRepeated[vkCode] = 1;
    App.KeyHeld[vkCode] = 1;
  }
  if (message == MessageKeyUp) {
    App.KeyState[vkCode] = 0;
    App.KeyHeld[vkCode] = 0;
  }
  TRACE("key %u %s", vkCode, message == MessageKeyDown ? "down" : message == MessageKeyUp ? "up" : "other");
}

void MouseHookEvent(uint32_t message) {
  if (message == MessageRightDown) {
    // Debounce in frames, not time: a press within 12 frames of the last accepted one is ignored.
    if (App.FrameCounter > App.ClickStamp + ClickDebounceFrames) {
      App.ClickFlag = 1;
      App.ClickStamp = App.FrameCounter;
      TRACE("right button down: taken");
    } else {
      TRACE("right button down: within the debounce of frame %d", static_cast<int>(App.ClickStamp));
    }
  } else if (message == MessageRightUp) {
    App.ClickFlag = 0;
    TRACE("right button up");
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
  // What follows belongs to the next frame, which takes its own reading.
  LetGoFrameReading();
  App.ClickFlag = 0;
  for (int32_t& key : App.KeyState) key = 0;
  for (int32_t& key : App.KeyRepeated) key = 0;
  while (PumpOneMessage()) {
  }
  ApplyRecordedInput(true);
}

void TakeWaitingInput() {
  while (PumpOneMessage()) {
  }
  // Everything the hooks saw since the input was last taken, in order, up to a release whose press no
  // frame has seen yet.
  ApplyRecordedInput(false);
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

// The frame's one reading of the cursor and of the shell window's rectangle (main thread only), and the
// window's place and size as App knew them then: a layout preset or the move command, which make or move
// the window within the frame, make the mappings read afresh.
struct FrameReading {
  bool held = false;
  int cursorX = 0, cursorY = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  void* window = nullptr;
  int32_t windowX = 0, windowY = 0, width = 0, height = 0, scale = 0;
};
FrameReading reading;

bool ReadingStands(void* window) {
  return reading.held && window == reading.window && window == App.MainWindow && reading.windowX == App.WindowX &&
         reading.windowY == App.WindowY && reading.width == App.LogicalWidth && reading.height == App.LogicalHeight &&
         reading.scale == App.WindowScale;
}

void TakeReading() {
  reading.held = true;
  ReadCursorScreenPosition(&reading.cursorX, &reading.cursorY);
  ReadWindowRect(App.MainWindow, &reading.left, &reading.top, &reading.right, &reading.bottom);
  reading.window = App.MainWindow;
  reading.windowX = App.WindowX;
  reading.windowY = App.WindowY;
  reading.width = App.LogicalWidth;
  reading.height = App.LogicalHeight;
  reading.scale = App.WindowScale;
}

CursorOffsets ReadCursorOffsets(void* window) {
  if (reading.held && !ReadingStands(window) && window == App.MainWindow) TakeReading();
  if (ReadingStands(window))
    return {reading.cursorX - reading.left, reading.right - reading.left, reading.bottom - reading.cursorY,
            reading.bottom - reading.top};
  int cursor_x = 0, cursor_y = 0, left = 0, top = 0, right = 0, bottom = 0;
  ReadCursorScreenPosition(&cursor_x, &cursor_y);
  ReadWindowRect(window, &left, &top, &right, &bottom);
  return {cursor_x - left, right - left, bottom - cursor_y, bottom - top};
}
}  // namespace

void HoldFrameReading(int* screen_x, int* screen_y) {
  TakeReading();
  *screen_x = reading.cursorX;
  *screen_y = reading.cursorY;
}

void LetGoFrameReading() { reading.held = false; }

int FrameReadingHeld() { return reading.held ? 1 : 0; }

void FrameCursorScreenPosition(int* screen_x, int* screen_y) {
  if (!reading.held) {
    ReadCursorScreenPosition(screen_x, screen_y);
    return;
  }
  *screen_x = reading.cursorX;
  *screen_y = reading.cursorY;
}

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
