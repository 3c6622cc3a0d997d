// The frame loop: draw the current screen, handle the last frame's click and keys, compose the overlay,
// present. Frames are paced to the display and stop while nothing changes (frame_pacing.h). What each key
// and label does, and the pause after it, is the command table's (commands.h).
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
