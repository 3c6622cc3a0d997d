// The shell's Windows GUI entry point.
#include <windows.h>

#include "shell/app/shell.h"
#include "shell/display/input.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!StartUp()) return 1;
  InstallInputHooks();
  MainLoop();
  ShutDown();
  return 0;
}
