// Starting the player on the selected entry, placing its window beside the list, and starting Explorer.
#include "shell/library/launch.h"

#include "common/launch_keyword.h"
#include "shell/app/app_state.h"
#include "shell/app/layout_presets.h"
#include "shell/app/trace.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/library/files_platform.h"
#include "shell/library/launch_command.h"
#include "shell/library/paths.h"
#include "shell/render/hit_ids.h"

namespace {

constexpr int PlayerStartPauseMs = 340;     // long enough for the player to create its window
constexpr int ExplorerStartPauseMs = 450;
constexpr int PlayerWindowSize = 600;
constexpr int ReplayOff = 0;                // the shell never asks the player to replay

// The selected entry's name, or null when there is no listing or Selection lies outside it.
const char* SelectedName() {
  const FolderTable& table = App.FolderTable;
  if (!FolderTableReady(table)) return nullptr;
  if (App.Selection < 1 || App.Selection > table.count) return nullptr;
  return EntryName(table, App.Selection);
}

}  // namespace

int SelectedEntryIsPlayable() {
  if (App.ListView != 1) return 0;
  const char* name = SelectedName();
  if (!name) return 0;
  return EntryIsFile(App.FolderTable, App.Selection) == 1 && !IsSelfName(name) && !IsParentName(name);
}

int LaunchPlayer() {
  // 1. The player is found next to the shell; start it from there.
  SetCurrentFolder(App.ProgramFolder);

  // 2-5. Media path with its spaces as '*', the executable and the parameter string. A path that does
  //      not fit, or that the player would cut short, starts nothing.
  const char* name = SelectedName();
  char media_token[LaunchBufferBytes];
  char executable[LaunchBufferBytes];
  char parameters[LaunchBufferBytes];
  if (!name || BuildMediaToken(App.BrowsedFolder, name, media_token, sizeof media_token) < 0 ||
      BuildPlayerExecutable(App.ProgramFolder, executable, sizeof executable) < 0 ||
      BuildPlayerParameters(media_token, ReplayOff, parameters, sizeof parameters) < 0) {
    return 0;
  }

  // 6. Start it; the result is not used: a player that fails to start simply has no window to place.
  TRACE("player started on entry %d", static_cast<int>(App.Selection));
  RunProgram(executable, parameters);

  // 7. Back to ProgramFolder, and give the player time to create its window before anyone looks for it.
  SetCurrentFolder(App.ProgramFolder);
  SleepMilliseconds(PlayerStartPauseMs);
  return 1;
}

PlayerWindowPlace PlayerWindowPlacement() {
  int scale = App.WindowScale;
  // The square follows the list panel: PanY moves the panel down as it grows more negative.
  int y = -App.PanY * scale;
  if (!FixedWidthFrame()) {
    // Keep the square within the shell's window.
    if (y + PlayerWindowSize > App.LogicalHeight * scale) y = App.LogicalHeight * scale - PlayerWindowSize;
  } else {
    // The wide layout fills the screen: keep the square within the screen instead.
    if (y + App.WindowY + PlayerWindowSize > App.ScreenHeight) y = App.ScreenHeight - PlayerWindowSize - App.WindowY;
  }
  return {(App.PanX + App.WindowX) * scale, y + App.WindowY, PlayerWindowSize, PlayerWindowSize};
}

void PlacePlayerWindow() {
  PlayerWindowPlace place = PlayerWindowPlacement();
  // No window with the title (the player failed, or is still starting): nothing is moved or raised.
  PlaceWindowByTitle(PlayerWindowTitle, place.left, place.top, place.width, place.height);
}

void OpenOnClick() {
  if (App.ClickFlag != 1 || !SelectedEntryIsPlayable()) return;
  // HandleClick ran first in this pass: a click still pending here landed on a row it did not consume,
  // and only the already selected row opens its file.
  int32_t hit = HitUnderCursor();
  if (!IsRowId(hit) || RowEntry(hit) != App.Selection) return;

  if (LaunchPlayer()) PlacePlayerWindow();
  App.ClickFlag = 0;
}

void OpenExplorer() {
  // The folder goes in quotes so that spaces and commas in its names cannot split it into several
  // arguments or be read as Explorer's own switches.
  char argument[LaunchBufferBytes];
  if (BuildExplorerArgument(App.BrowsedFolder, argument, sizeof argument) < 0) return;
  const int started = RunProgram("explorer", argument);
  TRACE("explorer %s with %s", started ? "started" : "not started", argument);
  SleepMilliseconds(ExplorerStartPauseMs);
}
