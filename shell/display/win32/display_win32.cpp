// Placeholder bodies until this part is built.
#include "shell/display/display.h"
#include "shell/display/input.h"

int CreateShellWindow() { return 0; }
void DestroyShellWindow() {}
void PresentFrame() {}
void ClearGlFrame() {}
void MinimiseShellWindow() {}
void MoveShellWindow(int, int, int, int) {}
void ReadCursorScreenPosition(int* x, int* y) { *x = *y = 0; }
void ReadWindowRect(void*, int* l, int* t, int* r, int* b) { *l = *t = *r = *b = 0; }
int DesktopWidth() { return 1920; }
int DesktopHeight() { return 1080; }
void SleepMilliseconds(int) {}
void ShowFatalMessage(const char*) {}
void InstallInputHooks() {}
int PumpOneMessage() { return 0; }
