#pragma once
// System-wide keyboard and right-button capture, and the cursor's mapping to frame-buffer pixels.
#include <cstdint>

// ---- Implemented per platform ----
void InstallInputHooks();
// Removes and dispatches one pending message of the thread; 1 if it did, 0 if the queue was empty.
int PumpOneMessage();

// ---- Implemented once (input.cpp) ----
constexpr uint32_t MessageKeyDown = 256;     // WM_KEYDOWN
constexpr uint32_t MessageKeyUp = 257;       // WM_KEYUP
constexpr uint32_t MessageRightDown = 516;   // WM_RBUTTONDOWN
constexpr uint32_t MessageRightUp = 517;     // WM_RBUTTONUP
constexpr int ClickDebounceFrames = 12;

// What the low-level hook procedures record, called by them for every HC_ACTION event.
void KeyboardHookEvent(uint32_t message, uint32_t vkCode);
void MouseHookEvent(uint32_t message);

void DrainMessages(int passes);
void EndFrameInput();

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
