// A layout preset (F5, F6, F8 and their labels): the buffers sized for it, the window made anew at its size,
// and the screens drawn again. Kept apart from the frame loop, which runs the commands that call it.
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/app/layout_presets.h"
#include "shell/app/shell.h"
#include "shell/display/display.h"
#include "shell/render/framebuffer.h"
#include "shell/render/screens.h"

void ApplyLayout(int preset) {
  // 1-2. Sample the desktop again and size the buffers for the preset.
  ReadDesktopSize();
  App.LayoutPreset = preset;
  const LayoutPresetRow& row = LayoutPresetOf(preset);
  int width = 0, height = 0;
  PresetFrameSize(row, App.ScreenWidth, App.ScreenHeight, &width, &height);
  ResizeBuffers(width, height);
  if (!App.ScreenBuffer) {
    ShowFatalMessage(OutOfMemoryText);
    App.QuitRequested = 1;
    return;
  }
  // 3-4. A new window at 0,0 of the new size. Without one the shell could only be ended blind, so a
  // failed creation (already reported by its message box) ends the run.
  App.WindowScale = row.scale;
  DestroyShellWindow();
  if (!CreateShellWindow()) App.QuitRequested = 1;
  // 5-7.
  App.ThumbWidth = App.ThumbHeight = row.thumb;
  App.Loader.previewStep = row.step;
  App.PanX = App.PanY = 0;
  App.WindowX = App.WindowY = 0;
  App.SavedPanX = App.SavedPanY = 0;
  // 8-10. The grid and the list backdrop must be drawn anew at the new size; the old page's waiting cells
  //       are not wanted.
  LeaveGridPage();
  if (ShownScreen() == Screen::Grid) EnterScreen(ScreenEntry::GridPage);
  App.PreviewShown = 0;
  std::memset(App.ListBackdrop, 0, static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight * 4);
  // The panel was put back at 0 above, so the list comes back there.
  if (ShownScreen() == Screen::List) EnterScreen(ScreenEntry::List);
}
