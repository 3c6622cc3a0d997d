#pragma once
// The Windows procedures of the shell's window and input hooks, for the Windows-side tests and for the
// files of this folder. Portable code uses display.h and input.h instead.
#include <windows.h>

// The window procedure of the class "OpenGL".
LRESULT CALLBACK ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The low-level hook procedures; they record through KeyboardHookEvent / MouseHookEvent (input.cpp).
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
// The auto-reset event behind WakeMainLoop; null when it could not be made (the loop then never idles).
HANDLE MainLoopWakeEvent();

// The window class name, registered at each creation and unregistered at each destruction.
constexpr const char* ShellWindowClass = "OpenGL";
constexpr const char* ShellWindowTitle = "GAME";
