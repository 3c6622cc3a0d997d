// The few operating-system services the portable shell code asks for: window placement, cursor and window
// geometry, desktop size and the fatal message box (the main loop's waits and pauses: frame_timing.cpp).
#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/win32/display_win32.h"

void MinimiseShellWindow() { ShowWindow(static_cast<HWND>(App.MainWindow), SW_MINIMIZE); }

void MoveShellWindow(int x, int y, int width, int height) {
  MoveWindow(static_cast<HWND>(App.MainWindow), x, y, width, height, TRUE);
}

void ReadCursorScreenPosition(int* x, int* y) {
  POINT point = {0, 0};
  GetCursorPos(&point);
  *x = point.x;
  *y = point.y;
}

void ReadWindowRect(void* window, int* left, int* top, int* right, int* bottom) {
  // A missing window reads as an empty rectangle; the cursor mapping turns that into cell 0.
  RECT rect = {0, 0, 0, 0};
  if (!window || !GetWindowRect(static_cast<HWND>(window), &rect)) rect = RECT{0, 0, 0, 0};
  *left = rect.left;
  *top = rect.top;
  *right = rect.right;
  *bottom = rect.bottom;
}

int DesktopWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int DesktopHeight() { return GetSystemMetrics(SM_CYSCREEN); }

void ReadDesktopSize() {
  App.ScreenWidth = DesktopWidth();
  App.ScreenHeight = DesktopHeight();
}

void ShowFatalMessage(const char* text) {
  // The text is passed as data, never as a format.
  MessageBoxA(nullptr, text, "Varnholt", MB_OK | MB_ICONERROR);
}
