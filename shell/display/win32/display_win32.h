#pragma once
// The Windows procedures of the shell's window and input hooks, for the Windows-side tests and for the
// files of this folder. Portable code uses display.h and input.h instead.
#include <windows.h>

// The window procedure of the class "OpenGL".
LRESULT CALLBACK ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The low-level hook procedures, on the input hooks' thread; they hand each event to RecordHookEvent
// (input.cpp), which queues it for the main loop and wakes it.
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);

// Presentation's record of its context (presentation.cpp): forgotten when a window and its context are
// made, so that the first frame sets the GL state the draw needs; told the client size on WM_SIZE.
void ForgetPresentationState();
void NoteClientSize(int width, int height);

// The window class name, registered at each creation and unregistered at each destruction.
constexpr const char* ShellWindowClass = "OpenGL";
constexpr const char* ShellWindowTitle = "GAME";
