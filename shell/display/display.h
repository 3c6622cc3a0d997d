#pragma once
// The shell's window, presentation and the few operating-system services the portable code needs.
// Windows handles travel as opaque pointers (void* hwnd).

// ---- Implemented per platform (win32/display_*.cpp, fake/fake_display.cpp) ----

// Creates the borderless OpenGL window at LogicalWidth*WindowScale x LogicalHeight*WindowScale, 0,0.
// Returns 1 on success, 0 after showing the failure's message box.
int CreateShellWindow();
// Releases the context, the device context, the window and the class; reports each failure and goes on.
void DestroyShellWindow();
// Draws ScreenBuffer into the window, enlarged by WindowScale, and swaps the buffers.
void PresentFrame();
// glLoadIdentity, and glClear of the colour and depth buffers at the next PresentFrame when its
// rectangle leaves part of the window uncovered (the GL half of ClearFrame).
void ClearGlFrame();

void MinimiseShellWindow();
void MoveShellWindow(int x, int y, int width, int height);
void ReadCursorScreenPosition(int* x, int* y);
// The window rectangle in screen coordinates; for the borderless shell window it is its client area.
void ReadWindowRect(void* window, int* left, int* top, int* right, int* bottom);
int DesktopWidth();    // SM_CXSCREEN
int DesktopHeight();   // SM_CYSCREEN
// The one reading of the desktop's size: App.ScreenWidth, App.ScreenHeight = DesktopWidth(),
// DesktopHeight(). Taken at start-up, by every layout preset and when the display changes
// (WM_DISPLAYCHANGE); everything else reads App.ScreenWidth and App.ScreenHeight.
void ReadDesktopSize();
// The file of the colour profile Windows reports for the monitor the shell's window is on (GetICMProfile on
// the window's device context), written into path (capacity bytes); 0 when it reports none, or a name that
// does not fit. Main thread, after CreateShellWindow.
int MonitorProfilePath(char* path, int capacity);
void SleepMilliseconds(int milliseconds);
// Waits until one display refresh period (the display's own rate, 60 Hz when it reports none) has passed
// since the last call returned, without spinning: at most one frame per refresh.
void HoldFramePeriod();
// Waits until WakeMainLoop is called, a message for the shell's thread arrives, or timeout_ms pass.
void WaitForActivity(int timeout_ms);
// Wakes the main loop when it waits for something to change (any thread may call it; calls that come
// while the loop is busy leave one wake-up pending for its next wait).
void WakeMainLoop();
// A fixed-text message box for failures the shell cannot go on after (allocation at start-up).
void ShowFatalMessage(const char* text);
