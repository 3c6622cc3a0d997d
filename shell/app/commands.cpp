// One table of the keyboard's and the status-bar labels' commands. A key and a label that do the same thing
// share one action; where they differ (the THUMBNAILS label reads the folder again and does not pause where
// T does, a paging label leaves the list for the grid first where its key only clears the panel) the
// difference is a column of the row, so that each command is decided in one place. The pauses double as the
// debounce of a key held down: its auto-repeat brings it back in later frames.
#include "shell/app/commands.h"

#include "shell/app/app_state.h"
#include "shell/app/layout_presets.h"
#include "shell/app/shell.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/library/folders.h"
#include "shell/library/launch.h"
#include "shell/render/hit_ids.h"
#include "shell/render/screens.h"

static_assert(ButtonThumbnails == ButtonIdFirst && ButtonEscape == ButtonIdLast,
              "the labels fill the HitMap's range for them");

namespace {

// Virtual-key codes of the commands.
enum : int {
  KeyEscape = 27,
  KeyDigit0 = 48,
  KeyDigit1 = 49,
  KeyDigit2 = 50,
  KeyDigit3 = 51,
  KeyDigit4 = 52,
  KeyDigit5 = 53,
  KeyDigit6 = 54,
  KeyDigit7 = 55,
  KeyDigit8 = 56,
  KeyDigit9 = 57,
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

// The code of the one late row that no key gives: a folder change's request for the listing to be read
// once more (App.RescanRequested).
constexpr int32_t RescanAsked = -1;

// A switch between the list and the grid pauses this long, also when a paging label makes it.
constexpr int ViewSwitchPauseMs = 180;

// What comes before a page turn. The ] and [ keys put the panel back at 0 on any screen; the paging labels,
// given on the list, first enter the grid at the page they turn to (its cells decode through the switch's
// pause), with the list's panel saved for the way back.
enum class Lead { None, PanelCleared, GridFromList };

struct CommandRow;
// A command's action. It returns 1 when the row's pause follows: every command but a view switch that found
// nothing to switch (the large preview open), also one whose condition let it change nothing.
using Action = int (*)(const CommandRow& row);

struct CommandRow {
  CommandTime time;
  int32_t code;         // the virtual-key code, a label's HitMap identifier (0: empty space), or RescanAsked
  Action action;
  int32_t value;        // what the action is given: a direction, a preset, a cell size, a step in hundredths
  FolderReread reread;  // the view switches: the folder read again first
  Lead lead;            // the page turns
  int pauseMs;          // after the action
};

int NextOfThree(int32_t mode) { return mode == 0 ? 1 : mode == 1 ? 2 : 0; }

// ---- The actions ----

int TurnPage(const CommandRow& row) {
  const bool forward = row.value > 0;
  if (row.lead == Lead::PanelCleared) App.PanX = App.PanY = 0;
  if (row.lead == Lead::GridFromList && App.ListView == 1) {
    EnterScreen(ScreenEntry::GridFromList, FolderReread::No, forward ? PageForwardStart() : PageBackStart());
    SleepMilliseconds(ViewSwitchPauseMs);
  }
  if (forward)
    PageForward();
  else
    PageBack();
  return 1;
}

// A path the player cannot take starts nothing; then no earlier player's window is moved either.
int Play(const CommandRow&) {
  if (SelectedEntryIsPlayable() && LaunchPlayer()) PlacePlayerWindow();
  return 1;
}

int Minimise(const CommandRow&) {
  MinimiseShellWindow();
  return 1;
}

int CycleColumns(const CommandRow&) {
  App.ListColumnMode = NextOfThree(App.ListColumnMode);
  return 1;
}

// List -> grid, grid -> list; nothing while the large preview is open. The page starts at the selection,
// known before the switch so that its cells are asked for before the pause.
int ToggleView(const CommandRow& row) {
  App.GridStart = App.Selection;
  if (App.ListView == 1) {
    EnterScreen(ScreenEntry::GridFromList, row.reread);
    return 1;
  }
  if (App.PreviewOpen == 0) {
    EnterScreen(ScreenEntry::List, row.reread);
    return 1;
  }
  return 0;
}

int CycleClock(const CommandRow&) {
  App.ClockMode = NextOfThree(App.ClockMode);
  return 1;
}

// To where the cursor was when the frame began, as every other use of the cursor in the frame sees it.
int MoveWindowToCursor(const CommandRow&) {
  if (!FixedWidthFrame()) return 1;
  int x = 0, y = 0;
  FrameCursorScreenPosition(&x, &y);
  MoveShellWindow(x, y, App.LogicalWidth * App.WindowScale, App.LogicalHeight * App.WindowScale);
  App.WindowX = x;
  App.WindowY = y;
  return 1;
}

int Quit(const CommandRow&) {
  App.QuitRequested = 1;
  return 1;
}

int RescanFolder(const CommandRow&) {
  Rescan();
  App.RescanRequested = 0;
  return 1;
}

// The folder change read the folder at once and watches it since: it is read again only when a name in it
// has changed in between.
int RescanChangedFolder(const CommandRow&) {
  RescanBrowsedFolderIfChanged();
  App.RescanRequested = 0;
  return 1;
}

int PanelToCursor(const CommandRow&) {
  if (App.ListView != 1) return 1;
  App.PanX = CursorPixelX(App.MainWindow);
  App.PanY = CursorPixelY(App.MainWindow) - App.LogicalHeight;
  ComposeListBackdrop();
  return 1;
}

int Layout(const CommandRow& row) {
  ApplyLayout(row.value);
  return 1;
}

int Explorer(const CommandRow&) {
  OpenExplorer();
  return 1;
}

int ScrollBack(const CommandRow& row) {
  App.ListScroll -= row.value;
  if (App.ListScroll < 0) App.ListScroll = 0;
  return 1;
}

// One entry on: up to the last entry of the listing, and in a short listing on to entry 2999 all the same,
// so that a short list can still be scrolled out of sight.
int ScrollOnByOne(const CommandRow&) {
  constexpr int32_t ShortListScrollBound = 2999;
  const int32_t count = App.FolderTable.count;
  if (App.ListScroll < (count > ShortListScrollBound ? count : ShortListScrollBound)) App.ListScroll += 1;
  return 1;
}

// A page on: never past the last entry.
int ScrollOnByPage(const CommandRow& row) {
  App.ListScroll += row.value;
  if (App.ListScroll > App.FolderTable.count - 1) App.ListScroll = App.FolderTable.count - 1;
  if (App.ListScroll < 0) App.ListScroll = 0;
  return 1;
}

int PreviewStep(const CommandRow& row) {
  App.Loader.previewStep = static_cast<float>(row.value) / 100.0f;
  return 1;
}

int PreviewFollow(const CommandRow& row) {
  App.Loader.previewFollow = row.value;
  return 1;
}

int ToggleOverlay(const CommandRow&) {
  App.Loader.overlayVisible = App.Loader.overlayVisible == 0 ? 1 : 0;
  return 1;
}

// Empty space below the status-bar band: back to the list without reloading the picture.
int BackToList(const CommandRow& row) {
  if (CursorCellY(App.MainWindow) < App.LogicalHeight - 30) EnterScreen(ScreenEntry::ListKeepingPicture, row.reread);
  return 1;
}

int CentrePanel(const CommandRow&) {
  App.SavedPanX = App.PanX;
  App.SavedPanY = App.PanY;
  App.PanX = App.LogicalWidth / 3;
  App.PanY = -(App.LogicalHeight / 3);
  ComposeListBackdrop();
  return 1;
}

int CellSize(const CommandRow& row) {
  App.ThumbWidth = App.ThumbHeight = row.value;
  EnterScreen(ScreenEntry::GridPage);
  return 1;
}

// ---- The table ----

using At = CommandTime;
constexpr FolderReread Kept = FolderReread::No, Reread = FolderReread::Yes;

// The keys of each part of the frame act in this order.
const CommandRow Commands[] = {
    // time      code                   action               value reread lead                pause
    {At::Early,  KeyBracketRight,       TurnPage,            1,   Kept,   Lead::PanelCleared, 0},  // sleeps 150 itself
    {At::Early,  KeyBracketLeft,        TurnPage,            -1,  Kept,   Lead::PanelCleared, 0},
    {At::Early,  KeyP,                  Play,                0,   Kept,   Lead::None,         0},  // 340 when started
    {At::Early,  KeyD,                  Minimise,            0,   Kept,   Lead::None,         0},
    {At::Early,  KeyF,                  CycleColumns,        0,   Kept,   Lead::None,         150},
    {At::Early,  KeyT,                  ToggleView,          0,   Kept,   Lead::None,         ViewSwitchPauseMs},
    {At::Middle, KeyMinus,              CycleClock,          0,   Kept,   Lead::None,         30},
    {At::Late,   KeyM,                  MoveWindowToCursor,  0,   Kept,   Lead::None,         0},
    {At::Late,   KeyEscape,             Quit,                0,   Kept,   Lead::None,         0},
    {At::Late,   KeyR,                  RescanFolder,        0,   Kept,   Lead::None,         0},
    {At::Late,   RescanAsked,           RescanChangedFolder, 0,   Kept,   Lead::None,         0},
    {At::Late,   KeyN,                  PanelToCursor,       0,   Kept,   Lead::None,         0},
    {At::Late,   KeyF5,                 Layout,              1,   Kept,   Lead::None,         0},
    {At::Late,   KeyF6,                 Layout,              0,   Kept,   Lead::None,         0},
    {At::Late,   KeyF8,                 Layout,              2,   Kept,   Lead::None,         0},
    {At::Late,   KeyF7,                 Explorer,            0,   Kept,   Lead::None,         0},  // sleeps 450 itself
    {At::Late,   KeyComma,              ScrollBack,          1,   Kept,   Lead::None,         30},
    {At::Late,   KeyPeriod,             ScrollOnByOne,       1,   Kept,   Lead::None,         30},
    {At::Late,   KeyLeftShift,          ScrollBack,          24,  Kept,   Lead::None,         30},
    {At::Late,   KeyRightShift,         ScrollOnByPage,      24,  Kept,   Lead::None,         30},
    {At::Late,   KeyDigit1,             PreviewStep,         100, Kept,   Lead::None,         0},
    {At::Late,   KeyDigit2,             PreviewStep,         200, Kept,   Lead::None,         0},
    {At::Late,   KeyDigit3,             PreviewStep,         300, Kept,   Lead::None,         0},
    {At::Late,   KeyDigit4,             PreviewStep,         400, Kept,   Lead::None,         0},
    {At::Late,   KeyDigit5,             PreviewStep,         50,  Kept,   Lead::None,         0},
    {At::Late,   KeyDigit6,             PreviewStep,         25,  Kept,   Lead::None,         0},
    {At::Late,   KeyDigit7,             PreviewFollow,       0,   Kept,   Lead::None,         0},
    {At::Late,   KeyDigit8,             PreviewFollow,       3,   Kept,   Lead::None,         0},
    {At::Late,   KeyDigit9,             PreviewFollow,       9,   Kept,   Lead::None,         0},
    {At::Late,   KeyDigit0,             ToggleOverlay,       0,   Kept,   Lead::None,         450},

    {At::Label,  0,                     BackToList,          0,   Reread, Lead::None,         0},
    {At::Label,  ButtonThumbnails,      ToggleView,          0,   Reread, Lead::None,         0},
    {At::Label,  ButtonBracketLeft,     TurnPage,            -1,  Kept,   Lead::GridFromList, 480},
    {At::Label,  ButtonBracketRight,    TurnPage,            1,   Kept,   Lead::GridFromList, 480},
    {At::Label,  ButtonCenterCenter,    CentrePanel,         0,   Kept,   Lead::None,         0},
    {At::Label,  ButtonThumbSize60,     CellSize,            60,  Kept,   Lead::None,         0},
    {At::Label,  ButtonThumbSize60 + 1, CellSize,            100, Kept,   Lead::None,         0},
    {At::Label,  ButtonThumbSize60 + 2, CellSize,            140, Kept,   Lead::None,         0},
    {At::Label,  ButtonThumbSize60 + 3, CellSize,            160, Kept,   Lead::None,         0},
    {At::Label,  ButtonThumbSize60 + 4, CellSize,            200, Kept,   Lead::None,         0},
    {At::Label,  ButtonThumbSize60 + 5, CellSize,            300, Kept,   Lead::None,         0},
    {At::Label,  ButtonThumbSize400,    CellSize,            400, Kept,   Lead::None,         0},
    {At::Label,  ButtonF5,              Layout,              1,   Kept,   Lead::None,         0},
    {At::Label,  ButtonF6,              Layout,              0,   Kept,   Lead::None,         0},
    {At::Label,  ButtonF7,              Explorer,            0,   Kept,   Lead::None,         0},
    {At::Label,  ButtonF8,              Layout,              2,   Kept,   Lead::None,         0},
    {At::Label,  ButtonListColumns,     CycleColumns,        0,   Kept,   Lead::None,         150},
    {At::Label,  ButtonEscape,          Quit,                0,   Kept,   Lead::None,         0},
};

void Run(const CommandRow& row) {
  if (row.action(row) && row.pauseMs > 0) SleepMilliseconds(row.pauseMs);
}

// Whether this frame gives a key row's command: its key pressed, or for the key-less row the request.
bool Given(const CommandRow& row) {
  if (row.code == RescanAsked) return App.RescanRequested == 1;
  return row.code >= 0 && row.code < 256 && App.KeyState[row.code] == 1;
}

}  // namespace

void RunKeyCommands(CommandTime time) {
  if (time == CommandTime::Label) return;
  for (const CommandRow& row : Commands)
    if (row.time == time && Given(row)) Run(row);
}

void DispatchButton(int32_t id) {
  for (const CommandRow& row : Commands) {
    if (row.time == CommandTime::Label && row.code == id) {
      Run(row);
      return;
    }
  }
}
