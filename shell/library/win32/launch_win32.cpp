// Program start through the Windows shell, and moving another program's window by its title.
#include <windows.h>
#include <shellapi.h>

#include "shell/app/app_state.h"
#include "shell/library/launch.h"

#ifndef _WIN64
// The record the shell fills is the 32-bit layout of 60 bytes.
static_assert(sizeof(SHELLEXECUTEINFOA) == 60, "SHELLEXECUTEINFOA is 60 bytes on i686");
#endif

int RunProgram(const char* program, const char* parameters) {
  SHELLEXECUTEINFOA info = {};   // every member not set below stays 0
  info.cbSize = sizeof info;
  info.fMask = 0;                // no process handle kept: the shell never waits for what it starts
  info.hwnd = static_cast<HWND>(App.MainWindow);
  info.lpVerb = nullptr;         // the default verb
  info.lpFile = program;
  info.lpParameters = parameters;
  info.lpDirectory = nullptr;
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&info) ? 1 : 0;
}

// Moves window to the square, repainting. The player's window belongs to another process: a plain
// MoveWindow or ShowWindow waits for that process to handle the change, and a player that hangs or
// crashed (Wine's debugger holds its threads) would freeze the shell with it. The asynchronous forms
// post the change to the owning thread instead; for a window of the calling thread they act at once.
static void MoveWithoutWaiting(HWND window, int left, int top, int width, int height) {
  SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

int PlaceWindowByTitle(const char* title, int left, int top, int width, int height) {
  HWND window = FindWindowA(nullptr, title);
  if (!window) return 0;
  // A minimised window keeps the place it restores to apart from its icon's: moving it moves only the
  // icon, and SW_RESTORE brings back the old place. Such a window is moved again once it is restored.
  bool was_minimised = IsIconic(window) != FALSE;
  MoveWithoutWaiting(window, left, top, width, height);
  ShowWindowAsync(window, SW_SHOW);
  ShowWindowAsync(window, SW_RESTORE);
  if (was_minimised) MoveWithoutWaiting(window, left, top, width, height);
  SetForegroundWindow(window);
  // SetFocus and SetCapture are meant for windows of the calling thread; for the player's window, which
  // belongs to another process, they are expected to change nothing. Their results are ignored.
  SetFocus(window);
  SetCapture(window);
  return 1;
}
