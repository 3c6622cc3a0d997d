#pragma once
// System-wide keyboard and right-button capture, and the cursor's mapping to frame-buffer pixels.
#include <cstdint>

// ---- Implemented per platform ----
// Starts the thread that installs the low-level keyboard and mouse hooks and services them, and returns
// once they are installed (a hook that cannot be installed leaves its handle null and its input unseen).
void InstallInputHooks();
// Stops that thread, which removes both hooks first. Does nothing when no hooks are installed.
void RemoveInputHooks();
// Removes and dispatches one pending message of the thread; 1 if it did, 0 if the queue was empty.
int PumpOneMessage();

// ---- Implemented once (input.cpp) ----
constexpr uint32_t MessageKeyDown = 256;     // WM_KEYDOWN
constexpr uint32_t MessageKeyUp = 257;       // WM_KEYUP
constexpr uint32_t MessageRightDown = 516;   // WM_RBUTTONDOWN
constexpr uint32_t MessageRightUp = 517;     // WM_RBUTTONUP
constexpr int ClickDebounceFrames = 12;

// Called by the hook procedures, on the hooks' own thread, for every HC_ACTION event (code: the
// virtual-key code for the keyboard, -1 for the mouse). Keeps the key and right-button events for the
// main loop and wakes it; any other mouse event (the pointer moved) only wakes it.
void RecordHookEvent(uint32_t message, int32_t code);
// Whether recorded events wait for the main loop's next end of frame.
int RecordedInputWaiting();
// Drops every recorded event: input that a modal dialog of the shell's own took while it was shown.
void DiscardRecordedInput();

// What a recorded event does to the input state, applied by the main loop in the order they came.
void KeyboardHookEvent(uint32_t message, uint32_t vkCode);
void MouseHookEvent(uint32_t message);

void DrainMessages(int passes);
// 1 when the frame holds a key or a click to act on.
int InputHeld();
// Clears the frame's keys and click, dispatches the thread's window messages, then applies the input
// recorded since the last end of frame: what the next frame reads.
void EndFrameInput();
// Dispatches the thread's window messages and applies the input recorded since, without clearing what
// the frame already holds: for input that comes while the loop waits between frames.
void TakeWaitingInput();

// The frame's one reading of the cursor's screen position and of the shell window's rectangle. From
// HoldFrameReading (the frame's start) to LetGoFrameReading (EndFrameInput) the cursor mappings below
// answer for MainWindow from it instead of asking the platform each time; a window made or moved in the
// frame (its handle, place, logical size or scale changed in App) is read once more. Outside a frame, and
// for another window, every mapping reads afresh.
void HoldFrameReading(int* screen_x, int* screen_y);
void LetGoFrameReading();
int FrameReadingHeld();
// The cursor's screen position as the frame read it; outside a frame, read now.
void FrameCursorScreenPosition(int* screen_x, int* screen_y);

// Cursor mapping for drawing (scaled by the size less one) and for the HitMap (scaled by the full size).
int CursorPixelX(void* window);
int CursorPixelY(void* window);
int CursorCellX(void* window);
int CursorCellY(void* window);

// The arithmetic behind them, on a cursor offset within a window extent; y offsets count up from the bottom.
int MapCursorPixel(int offset, int extent, int size);
int MapCursorCell(int offset, int extent, int size);

// The HitMap identifier under the cursor's cell, 0 while no buffers exist.
int32_t HitUnderCursor();
