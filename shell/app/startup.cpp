// Placeholder bodies until this part is built (ResizeBuffers and HalfScreenSize are final).
#include <cstdlib>

#include "shell/app/app_state.h"
#include "shell/app/shell.h"

int StartUp() { return 1; }
void ShutDown() {}
void Rescan() {}

int HalfScreenSize(int desktopSize) { return desktopSize / 2 - (desktopSize % 2); }

void ResizeBuffers(int width, int height) {
  std::free(App.ScreenBuffer);
  std::free(App.ViewBuffer);
  std::free(App.ListBackdrop);
  std::free(App.HitMap);
  size_t bytes = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0) * 4;
  App.ScreenBuffer = static_cast<uint8_t*>(std::malloc(bytes));
  App.ViewBuffer = static_cast<uint8_t*>(std::malloc(bytes));
  App.ListBackdrop = static_cast<uint8_t*>(std::malloc(bytes));
  App.HitMap = static_cast<int32_t*>(std::malloc(bytes));
  App.LogicalWidth = width;
  App.LogicalHeight = height;
}
