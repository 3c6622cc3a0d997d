// The shell's Windows GUI entry point. Its arguments are not used.
#include <windows.h>
#include <objbase.h>

#include "shell/app/shell.h"
#include "shell/app/trace.h"
#include "shell/display/input.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // COM is initialised once, here, as a single-threaded apartment: the picture loader
  // (OleLoadPicturePath) and the folder browser (SHBrowseForFolderA) both run on this thread.
  HRESULT com = CoInitialize(nullptr);
  if (!StartUp()) {
    // Already reported by a message box; nothing of the run can go on.
    if (SUCCEEDED(com)) CoUninitialize();
    TRACE("leaving with exit code 1");
    StopTrace();
    return 1;
  }
  InstallInputHooks();
  MainLoop();
  // Every way out of the loop (Esc, the window closed, a window or buffers that could not be made again)
  // comes here: the hooks and their thread go before the rest is released.
  RemoveInputHooks();
  ShutDown();
  if (SUCCEEDED(com)) CoUninitialize();
  TRACE("leaving with exit code 0");
  StopTrace();
  return 0;
}
