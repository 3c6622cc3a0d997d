/*
 * Frees what the global record owns, then destroys and rebuilds it in place, so App's address
 * never changes.
 */
#include "shell/app/app_state.h"

#include <cstdlib>
#include <new>

#include "shell/display/input.h"
#include "shell/render/framebuffer.h"
#include "shell/library/folders.h"
#include "shell/thumbnails/thumbnail_work.h"

AppState App;

void ResetAppState() {
  // Buffers never allocated need no check, since free and delete accept null.
  std::free(App.ScreenBuffer);
  std::free(App.ViewBuffer);
  std::free(App.ListBackdrop);
  std::free(App.HitMap);
  std::free(App.Loader.pixels);
  ReleaseFolderTable(&App.FolderTable);
  ForgetBrowsedFolderWatch();
  delete App.Thumbnails;
  LetGoFrameReading();
  ForgetScreens();
  App.~AppState();
  new (&App) AppState();
}
