#pragma once
// Drawing primitives on the frame buffers and the HitMap. Row 0 is the bottom row on screen.
// Every pixel and identifier goes through the one bounds test in PutPixel/SetHit.
#include <cstdint>

void PutPixel(int x, int y, int r, int g, int b);
void SetHit(int x, int y, int32_t id);
void DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b);
void DrawRect(int x1, int y1, int x2, int y2, int r, int g, int b);
void ClearFrame();
// Whole-buffer copy of LogicalWidth x LogicalHeight x 4 bytes.
void CopyFrame(uint8_t* destination, const uint8_t* source);

constexpr int32_t ThumbnailIdBase = 4000;
constexpr int32_t RowIdBase = 12000;
