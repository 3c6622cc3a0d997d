// The frame loop: draw the current screen, handle the last frame's click and keys, compose the overlay,
// present. Frames are paced to the display and stop while nothing changes (frame_pacing.h). What each key
// and label does, and the pause after it, is the command table's (commands.h).
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/app/commands.h"
#include "shell/app/frame_pacing.h"
#include "shell/app/shell.h"
#include "shell/app/status_bar.h"
#include "shell/app/trace.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/library/folders.h"
#include "shell/library/launch.h"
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

int RunFrame() {
  // 1.
  if (App.QuitRequested != 0) {
    TRACE("quit requested: the loop ends");
    return 0;
  }
  NoteFrameInputs();
  // 2-4. The current screen; each ends with its copy into the ViewBuffer.
  if (App.ListView == 1 && FolderListChanged()) DrawFolderList();
  if (App.GridRedraw == 1) DrawThumbnailGrid();
  FillGridPage();
  if (App.PreviewOpen == 1) DrawLargePreview();
  // 5-7. The last frame's click, then the early keys.
  HandleClick();
  OpenOnClick();
  RunKeyCommands(CommandTime::Early);
  // 8-9. The finished screen under this frame's overlay, whose labels write their ids into the HitMap.
  ShowViewOnScreen();
  if (App.Loader.overlayVisible == 1) {
    DrawCursorCross();
    DrawStatusBar();
  }
  // 10. A right-click on a label (or on empty space).
  if (App.ClickFlag == 1 && App.PreviewOpen == 0) {
    const int32_t id = HitUnderCursor();
    TRACE("click on the status bar's band or empty space: id %d", static_cast<int>(id));
    DispatchButton(id);
  }
  // 11.
  RunKeyCommands(CommandTime::Middle);
  // 12. Any right-click anywhere closes the large preview, back to the grid.
  if (App.ClickFlag == 1 && App.PreviewOpen == 1) EnterScreen(ScreenEntry::GridPage, FolderReread::Yes);
  // 13-14.
  PresentFrame();
  TRACE("presented: list %d, preview %d, selection %d, scroll %d, grid start %d", static_cast<int>(App.ListView),
        static_cast<int>(App.PreviewOpen), static_cast<int>(App.Selection), static_cast<int>(App.ListScroll),
        static_cast<int>(App.GridStart));
  RunKeyCommands(CommandTime::Late);
  // 15-16. What the hooks recorded since the last end of frame becomes the next frame's input.
  EndFrameInput();
  App.FrameCounter++;
  return 1;
}

void MainLoop() {
  while (RunFrame()) WaitForNextFrame();
}
