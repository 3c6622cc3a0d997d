// Placeholder bodies until this part is built.
#include "shell/render/text.h"
#include "shell/app/app_state.h"

void FormatText(const char*, ...) {}
void PrintText(int, int, int, int, int) {}
void PrintTextClipped(int, int, int, int, int, int) {}
void PrintTextHit(int, int, int, int, int, int32_t) {}
void PrintTextClippedHit(int, int, int, int, int, int32_t, int) {}
void DrawButtonLabel(const char*, int, int32_t) {}
void DrawStatusLine(int) {}
int TextWidth(const char*) { return 0; }
