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

int PlaceWindowByTitle(const char* title, int left, int top, int width, int height) {
  HWND window = FindWindowA(nullptr, title);
  if (!window) return 0;
  // A minimised window keeps the place it restores to apart from its icon's: MoveWindow moves only the
  // icon, and SW_RESTORE brings back the old place. Such a window is moved again once it is restored.
  bool was_minimised = IsIconic(window) != FALSE;
  MoveWindow(window, left, top, width, height, TRUE);
  ShowWindow(window, SW_SHOW);
  ShowWindow(window, SW_RESTORE);
  if (was_minimised) MoveWindow(window, left, top, width, height, TRUE);
  SetForegroundWindow(window);
  // SetFocus and SetCapture are meant for windows of the calling thread; for the player's window, which
  // belongs to another process, they are expected to change nothing. Their results are ignored.
  SetFocus(window);
  SetCapture(window);
  return 1;
}
