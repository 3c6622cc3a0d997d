// Start-up, shutdown and the frame buffers' (re)allocation.
#include <cstdlib>
#include <cstring>
#include <new>

#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/app/trace.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/library/paths.h"
#include "shell/pictures/colour_transform.h"
#include "shell/render/framebuffer.h"
#include "shell/render/screens.h"
#include "shell/thumbnails/thumbnail_work.h"

namespace {
void FreeBuffers() {
  std::free(App.ScreenBuffer);
  std::free(App.ViewBuffer);
  std::free(App.ListBackdrop);
  std::free(App.HitMap);
  App.ScreenBuffer = nullptr;
  App.ViewBuffer = nullptr;
  App.ListBackdrop = nullptr;
  App.HitMap = nullptr;
}
}  // namespace


void ResizeBuffers(int width, int height) {
  FreeBuffers();
  // New buffers hold no screen, whatever addresses they get.
  ForgetScreens();
  App.LogicalWidth = 0;
  App.LogicalHeight = 0;
  if (width <= 0 || height <= 0) return;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  App.ScreenBuffer = static_cast<uint8_t*>(std::malloc(bytes));
  App.ViewBuffer = static_cast<uint8_t*>(std::malloc(bytes));
  App.ListBackdrop = static_cast<uint8_t*>(std::malloc(bytes));
  App.HitMap = static_cast<int32_t*>(std::malloc(bytes));
  if (!App.ScreenBuffer || !App.ViewBuffer || !App.ListBackdrop || !App.HitMap) {
    // A size of 0 x 0 makes every drawing operation and every HitMap lookup a no-op.
    FreeBuffers();
    return;
  }
  App.LogicalWidth = width;
  App.LogicalHeight = height;
}

// The folder model's rescan: a browsed folder that cannot be made current (it vanished, access denied)
// lists as empty rather than silently listing whatever folder happens to be current.
void Rescan() { RescanBrowsedFolder(); }

int StartUp() {
  StartTrace();
  // 1. The start folder. The ANSI calls keep a current directory within the path limit (it ends in a
  //    backslash that the reading leaves out), so one always fits.
  if (GetCurrentFolder(App.ProgramFolder, PathLimit) <= 0) App.ProgramFolder[0] = '\0';
  std::memcpy(App.BrowsedFolder, App.ProgramFolder, sizeof App.BrowsedFolder);
  std::memcpy(App.FallbackFolder, App.ProgramFolder, sizeof App.FallbackFolder);

  // 2-4. The start-up preset's frame, scale and cells (half the desktop at scale 2, cells of 140).
  App.LayoutPreset = StartLayoutPreset;
  const LayoutPresetRow& start = LayoutPresetOf(StartLayoutPreset);
  ReadDesktopSize();
  int width = 0, height = 0;
  PresetFrameSize(start, App.ScreenWidth, App.ScreenHeight, &width, &height);
  ResizeBuffers(width, height);
  if (!App.ScreenBuffer) {
    ShowFatalMessage(OutOfMemoryText);
    return 0;
  }
  App.WindowScale = start.scale;
  App.ThumbWidth = App.ThumbHeight = start.thumb;

  // 6. Without a window there is nothing to draw into and no way to close it: the failure has been
  // reported by its message box, so stop here.
  if (!CreateShellWindow()) return 0;
  // The pictures' colours are turned into the monitor's profile where Windows reports one, else into sRGB;
  // before any decode, so every transform is made for it.
  char monitor_profile[PathLimit];
  UseDisplayProfileFile(MonitorProfilePath(monitor_profile, sizeof monitor_profile) ? monitor_profile : nullptr);

  // 7. The picture store: room for 100,000,000 pixels, kept for the whole run.
  App.Loader.pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(PictureStoreBytes)));
  if (!App.Loader.pixels) {
    ShowFatalMessage(OutOfMemoryText);
    return 0;
  }

  // 8.
  App.Loader.overlayVisible = 1;
  App.GridStart = 1;
  App.Selection = 1;

  // 9. The folder listing's first storage; it grows with the folders it lists.
  if (!ReserveFolderTable(&App.FolderTable)) {
    ShowFatalMessage(OutOfMemoryText);
    return 0;
  }

  // The grid's background work; its workers start with the first cell the grid asks for.
  App.Thumbnails = new (std::nothrow) ThumbnailWork(WakeMainLoop);
  if (!App.Thumbnails) {
    ShowFatalMessage(OutOfMemoryText);
    return 0;
  }

  // 10. The list is the screen entered at step 16, once its folder has been read.
  App.Loader.previewStep = start.step;
  App.PictureLoaded = 0;

  // 11.
  Rescan();

  // 12-14.
  for (int32_t& key : App.KeyState) key = 0;
  App.ClickFlag = 0;
  App.ClickStamp = 0;
  App.PanX = App.PanY = 0;
  App.WindowX = App.WindowY = 0;
  ReadDesktopSize();

  // 15-16. The list, its panel at 0 (nothing saved yet) and the first entry's picture in its small preview.
  std::memset(App.ListBackdrop, 0, static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight * 4);
  EnterScreen(ScreenEntry::List);
  return 1;
}

void ShutDown() {
  TRACE("shutting down");
  // The grid's workers start no job any more; a decode still running may finish while the last messages
  // are dispatched.
  if (App.Thumbnails) App.Thumbnails->Stop();
  FreeBuffers();
  App.LogicalWidth = 0;
  App.LogicalHeight = 0;
  // About one second of message dispatching before the process ends.
  DrainMessages(10);
  // The workers are joined; one still inside a decode is let go rather than holding up the exit.
  LeaveGridPage();
  const int let_go = App.Thumbnails ? App.Thumbnails->Join() : 0;
  delete App.Thumbnails;
  App.Thumbnails = nullptr;
  ForgetBrowsedFolderWatch();
  TRACE("shut down; decodes still running let go: %d", let_go);
}
