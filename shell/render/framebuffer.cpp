// Placeholder bodies until this part is built.
#include "shell/render/framebuffer.h"
#include "shell/app/app_state.h"

void PutPixel(int, int, int, int, int) {}
void SetHit(int, int, int32_t) {}
void DrawLine(int, int, int, int, int, int, int) {}
void DrawRect(int, int, int, int, int, int, int) {}
void ClearFrame() {}
void CopyFrame(uint8_t*, const uint8_t*) {}
