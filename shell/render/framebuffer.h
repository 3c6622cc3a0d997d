#pragma once
// Drawing primitives on the frame buffers and the HitMap.
//
// Buffers: App.ScreenBuffer, App.ViewBuffer and App.ListBackdrop hold LogicalWidth x LogicalHeight pixels of
// R, G, B, A bytes; App.HitMap holds one int32 identifier per pixel. Pixel (x, y) is element y * W + x, and
// row 0 is the BOTTOM row on screen (glDrawPixels draws from the bottom up), so a larger y is higher.
//
// Every pixel and identifier goes through the one bounds test in PutPixel/SetHit: nothing clips a shape in
// advance, and whatever falls outside the buffer is dropped pixel by pixel. With no buffers (a 0 x 0 size
// or before allocation) every primitive does nothing.
#include <cstddef>
#include <cstdint>

#include "shell/app/app_state.h"

// The pixel at (x, y) of the ScreenBuffer becomes r, g, b (each stored as its low 8 bits) with alpha 255,
// when 0 <= x < W and 0 <= y < H; otherwise nothing happens. Inline: every screen calls it per pixel.
inline void PutPixel(int x, int y, int r, int g, int b) {
  // One unsigned comparison per axis covers both the negative side and the far edge.
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(App.LogicalWidth) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(App.LogicalHeight) || App.ScreenBuffer == nullptr) {
    return;
  }
  uint8_t* pixel = App.ScreenBuffer + (static_cast<std::size_t>(y) * static_cast<uint32_t>(App.LogicalWidth) + x) * 4;
  pixel[0] = static_cast<uint8_t>(r);
  pixel[1] = static_cast<uint8_t>(g);
  pixel[2] = static_cast<uint8_t>(b);
  pixel[3] = 255;
}

// The same bounds test; inside, HitMap element y * W + x becomes id. Nothing is drawn.
inline void SetHit(int x, int y, int32_t id) {
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(App.LogicalWidth) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(App.LogicalHeight) || App.HitMap == nullptr) {
    return;
  }
  App.HitMap[static_cast<std::size_t>(y) * static_cast<uint32_t>(App.LogicalWidth) + x] = id;
}

// The line from (x1, y1) to (x2, y2), both ends included, 1 + max(|dx|, |dy|) pixels. The error term starts
// at the minor delta and the minor step needs a strict excess, so the minor coordinate steps later than with
// a midpoint rule: (0,0)-(3,1) plots (0,0) (1,0) (2,0) (3,1). Diagonals step both axes every pixel.
void DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b);
// The outline of the rectangle with corners (x1, y1) and (x2, y2) in any order, as four lines:
// bottom-or-top edge at y1, side at x2, side at x1, edge at y2. The inside is not filled.
void DrawRect(int x1, int y1, int x2, int y2, int r, int g, int b);
// glClear and glLoadIdentity (through ClearGlFrame), then every ScreenBuffer byte (alpha too) and every
// HitMap element to 0. The ViewBuffer and the ListBackdrop are left alone.
void ClearFrame();
// ClearFrame for a screen that starts from a backdrop: the ScreenBuffer becomes a copy of backdrop (black
// where there is none) instead of being zeroed first and overwritten after; the rest is ClearFrame's.
void ClearFrameToBackdrop(const uint8_t* backdrop);
// Whole-buffer copy of LogicalWidth x LogicalHeight x 4 bytes; there is no partial copy.
void CopyFrame(uint8_t* destination, const uint8_t* source);

// ---- Which whole-frame passes a frame can leave out (main thread only) ----
// A screen is finished: the ScreenBuffer is copied into the ViewBuffer, and the two hold the same picture
// until something draws into the ScreenBuffer again.
void FinishScreen();
// The frame's copy of the ViewBuffer into the ScreenBuffer, under the overlay: left out when a screen
// finished in this frame and nothing has drawn into the ScreenBuffer since (ClearFrame is the only way
// anything but the overlay, which comes after this, starts drawing there).
void ShowViewOnScreen();
// A number that changes whenever the ScreenBuffer and the HitMap stop holding the last screen drawn into
// them: every ClearFrame, and ForgetScreens. A screen that is drawn only when what it shows changed (the
// list) keeps it, to know that nothing else drew over it since.
uint32_t ScreenGeneration();
// The buffers were made anew or the state reset: no screen is held in them.
void ForgetScreens();

// The identifiers drawn into the HitMap.
#include "shell/render/hit_ids.h"
