// The frame loop: draw the current screen, handle the last frame's click and keys, compose the overlay,
// present. Frames are paced to the display and stop while nothing changes (frame_pacing.h); the sleeps
// after commands double as debounce for keys held down (the keyboard's auto-repeat brings them back in
// later frames).
#include <cstring>

#include "shell/app/app_state.h"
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

namespace {

// How far the period key scrolls: to the last entry of the listing, and in a short listing on to entry
// 2999 all the same, so that a short list can still be scrolled out of sight.
constexpr int32_t ShortListScrollBound = 2999;
int32_t PeriodScrollBound() {
  return App.FolderTable.count > ShortListScrollBound ? App.FolderTable.count : ShortListScrollBound;
}

// Virtual-key codes of the commands.
enum : int {
  KeyEscape = 27,
  KeyDigit0 = 48,
  KeyDigit1 = 49,
  KeyDigit7 = 55,
  KeyD = 68,
  KeyF = 70,
  KeyM = 77,
  KeyN = 78,
  KeyP = 80,
  KeyR = 82,
  KeyT = 84,
  KeyF5 = 116,
  KeyF6 = 117,
  KeyF7 = 118,
  KeyF8 = 119,
  KeyLeftShift = 160,
  KeyRightShift = 161,
  KeyComma = 188,
  KeyMinus = 189,
  KeyPeriod = 190,
  KeyBracketLeft = 219,
  KeyBracketRight = 221,
};

constexpr float DigitSteps[6] = {1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 0.25f};
constexpr int32_t DigitFollows[3] = {0, 3, 9};
constexpr int32_t ThumbnailSizes[7] = {60, 100, 140, 160, 200, 300, 400};

bool Pressed(int vk) { return App.KeyState[vk] == 1; }

int32_t NextOfThree(int32_t mode) { return mode == 0 ? 1 : mode == 1 ? 2 : 0; }

// T: list -> grid, grid -> list; nothing while the large preview is open.
void ToggleViewByKey() {
  if (App.ListView == 1) {
    // The page starts at the selection (set again below): known now, so that its cells are asked for
    // before the pause.
    App.GridStart = App.Selection;
    EnterScreen(ScreenEntry::GridFromList);
    SleepMilliseconds(180);
  } else if (App.PreviewOpen == 0) {
    EnterScreen(ScreenEntry::List);
    SleepMilliseconds(180);
  }
  App.GridStart = App.Selection;
}

// The "THUMBNAILS" label: the same switch with the folder read again and without sleeping.
void ToggleViewByButton() {
  App.GridStart = App.Selection;
  EnterScreen(App.ListView == 0 ? ScreenEntry::List : ScreenEntry::GridFromList, FolderReread::Yes);
}

void EarlyKeys() {
  if (Pressed(KeyBracketRight)) {
    App.PanX = App.PanY = 0;
    PageForward();
  }
  if (Pressed(KeyBracketLeft)) {
    App.PanX = App.PanY = 0;
    PageBack();
  }
  // A path the player cannot take starts nothing; then no earlier player's window is moved either.
  if (Pressed(KeyP) && SelectedEntryIsPlayable() && LaunchPlayer()) PlacePlayerWindow();
  if (Pressed(KeyD)) MinimiseShellWindow();
  if (Pressed(KeyF)) {
    App.ListColumnMode = NextOfThree(App.ListColumnMode);
    SleepMilliseconds(150);
  }
  if (Pressed(KeyT)) ToggleViewByKey();
}

void MiddleKey() {
  if (Pressed(KeyMinus)) {
    App.ClockMode = NextOfThree(App.ClockMode);
    SleepMilliseconds(30);
  }
}

void LateKeys() {
  if (Pressed(KeyM) && FixedWidthFrame()) {
    int x = 0, y = 0;
    ReadCursorScreenPosition(&x, &y);
    MoveShellWindow(x, y, App.LogicalWidth * App.WindowScale, App.LogicalHeight * App.WindowScale);
    App.WindowX = x;
    App.WindowY = y;
  }
  if (Pressed(KeyEscape)) App.QuitRequested = 1;
  if (Pressed(KeyR) || App.RescanRequested == 1) {
    Rescan();
    App.RescanRequested = 0;
  }
  if (Pressed(KeyN) && App.ListView == 1) {
    App.PanX = CursorPixelX(App.MainWindow);
    App.PanY = CursorPixelY(App.MainWindow) - App.LogicalHeight;
    ComposeListBackdrop();
  }
  if (Pressed(KeyF5)) ApplyLayout(1);
  if (Pressed(KeyF6)) ApplyLayout(0);
  if (Pressed(KeyF8)) ApplyLayout(2);
  if (Pressed(KeyF7)) OpenExplorer();
  if (Pressed(KeyComma)) {
    if (App.ListScroll >= 1) App.ListScroll -= 1;
    SleepMilliseconds(30);
  }
  if (Pressed(KeyPeriod)) {
    if (App.ListScroll < PeriodScrollBound()) App.ListScroll += 1;
    SleepMilliseconds(30);
  }
  if (Pressed(KeyLeftShift)) {
    App.ListScroll -= 24;
    if (App.ListScroll < 0) App.ListScroll = 0;
    SleepMilliseconds(30);
  }
  if (Pressed(KeyRightShift)) {
    App.ListScroll += 24;
    if (App.ListScroll > App.FolderTable.count - 1) App.ListScroll = App.FolderTable.count - 1;
    if (App.ListScroll < 0) App.ListScroll = 0;
    SleepMilliseconds(30);
  }
  for (int i = 0; i < 6; i++)
    if (App.KeyState[KeyDigit1 + i] != 0) App.Loader.previewStep = DigitSteps[i];
  for (int i = 0; i < 3; i++)
    if (App.KeyState[KeyDigit7 + i] != 0) App.Loader.previewFollow = DigitFollows[i];
  if (App.KeyState[KeyDigit0] != 0) {
    App.Loader.overlayVisible = App.Loader.overlayVisible == 0 ? 1 : 0;
    SleepMilliseconds(450);
  }
}

}  // namespace

void DispatchButton(int32_t id) {
  switch (id) {
    case 0:
      // Empty space below the status-bar band: back to the list without reloading the picture.
      if (CursorCellY(App.MainWindow) < App.LogicalHeight - 30)
        EnterScreen(ScreenEntry::ListKeepingPicture, FolderReread::Yes);
      break;
    case ButtonThumbnails:
      ToggleViewByButton();
      break;
    case ButtonBracketLeft:
    case ButtonBracketRight:
      // From the list, the grid is entered before the pause, and the page the label turns to decodes
      // through it; the label's own page turn follows.
      if (App.ListView == 1) {
        EnterScreen(ScreenEntry::GridFromList, FolderReread::No,
                    id == ButtonBracketLeft ? PageBackStart() : PageForwardStart());
        SleepMilliseconds(180);
      }
      if (id == ButtonBracketLeft)
        PageBack();
      else
        PageForward();
      SleepMilliseconds(480);
      break;
    case ButtonCenterCenter:
      App.SavedPanX = App.PanX;
      App.SavedPanY = App.PanY;
      App.PanX = App.LogicalWidth / 3;
      App.PanY = -(App.LogicalHeight / 3);
      ComposeListBackdrop();
      break;
    case ButtonF5:
      ApplyLayout(1);
      break;
    case ButtonF6:
      ApplyLayout(0);
      break;
    case ButtonF7:
      OpenExplorer();
      break;
    case ButtonF8:
      ApplyLayout(2);
      break;
    case ButtonListColumns:
      App.ListColumnMode = NextOfThree(App.ListColumnMode);
      SleepMilliseconds(150);
      break;
    case ButtonEscape:
      App.QuitRequested = 1;
      break;
    default:
      if (id >= ButtonThumbSize60 && id <= ButtonThumbSize400) {
        App.ThumbWidth = App.ThumbHeight = ThumbnailSizes[id - ButtonThumbSize60];
        EnterScreen(ScreenEntry::GridPage);
      }
      // A list row or a thumbnail does nothing here.
      break;
  }
}

void ApplyLayout(int preset) {
  // 1-2. Sample the desktop again and size the buffers for the preset.
  ReadDesktopSize();
  App.LayoutPreset = preset;
  const LayoutPresetRow& row = LayoutPresetOf(preset);
  int width = 0, height = 0;
  PresetFrameSize(row, App.ScreenWidth, App.ScreenHeight, &width, &height);
  ResizeBuffers(width, height);
  if (!App.ScreenBuffer) {
    ShowFatalMessage("Varnholt could not allocate the memory it needs and will close.");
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
  EarlyKeys();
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
  MiddleKey();
  // 12. Any right-click anywhere closes the large preview, back to the grid.
  if (App.ClickFlag == 1 && App.PreviewOpen == 1) EnterScreen(ScreenEntry::GridPage, FolderReread::Yes);
  // 13-14.
  PresentFrame();
  TRACE("presented: list %d, preview %d, selection %d, scroll %d, grid start %d", static_cast<int>(App.ListView),
        static_cast<int>(App.PreviewOpen), static_cast<int>(App.Selection), static_cast<int>(App.ListScroll),
        static_cast<int>(App.GridStart));
  LateKeys();
  // 15-16. What the hooks recorded since the last end of frame becomes the next frame's input.
  EndFrameInput();
  App.FrameCounter++;
  return 1;
}

void MainLoop() {
  while (RunFrame()) WaitForNextFrame();
}
