// Which screen shows: every command that changes it goes through EnterScreen, which sets the three flags
// together and does what that way into the screen needs, in one order for all of them.
#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/library/folders.h"
#include "shell/render/screens.h"

namespace {

enum class Panel {
  Kept,
  Restored,          // PanX, PanY = SavedPanX, SavedPanY: the list comes back where it was left
  SavedThenCleared,  // SavedPanX, SavedPanY = PanX, PanY, then 0: the list's place kept for the way back
  Cleared,
};

// What each way in does besides the flags; the columns run in the order EnterScreen runs them.
struct ScreenEntryRow {
  ScreenEntry entry;
  Screen screen;
  int dropsWaitingCells;  // the grid's page stops waiting for its cells now, not at the next frame
  Panel panel;
  int forgetsPictureLoaded;
  int loadsSelectedPicture;  // ShowSelectedPicture: the small preview's picture read again
  int composesBackdrop;
  int asksForPage;  // AskForGridPage: the cells decode through the command's pause
};

const ScreenEntryRow EntryRows[] = {
    // entry                          screen                drops  panel                    forgets loads composes asks
    {ScreenEntry::List,               Screen::List,         0,     Panel::Restored,         0,      1,    1,       0},
    {ScreenEntry::ListKeepingPicture, Screen::List,         0,     Panel::Restored,         1,      0,    1,       0},
    {ScreenEntry::ListOfNewFolder,    Screen::List,         1,     Panel::Kept,             0,      0,    0,       0},
    {ScreenEntry::GridFromList,       Screen::Grid,         0,     Panel::SavedThenCleared, 1,      0,    0,       1},
    {ScreenEntry::GridPage,           Screen::Grid,         0,     Panel::Kept,             0,      0,    0,       1},
    {ScreenEntry::LargePreview,       Screen::LargePreview, 0,     Panel::Cleared,          0,      0,    0,       0},
};

const ScreenEntryRow& RowOf(ScreenEntry entry) {
  for (const ScreenEntryRow& row : EntryRows)
    if (row.entry == entry) return row;
  return EntryRows[0];
}

void MovePanel(Panel panel) {
  switch (panel) {
    case Panel::Kept:
      break;
    case Panel::Restored:
      App.PanX = App.SavedPanX;
      App.PanY = App.SavedPanY;
      break;
    case Panel::SavedThenCleared:
      App.SavedPanX = App.PanX;
      App.SavedPanY = App.PanY;
      App.PanX = App.PanY = 0;
      break;
    case Panel::Cleared:
      App.PanX = App.PanY = 0;
      break;
  }
}

}  // namespace

Screen ShownScreen() {
  if (App.PreviewOpen == 1) return Screen::LargePreview;
  return App.ListView == 1 ? Screen::List : Screen::Grid;
}

void EnterScreen(ScreenEntry entry, FolderReread reread, int page_first) {
  const ScreenEntryRow& row = RowOf(entry);
  // Only a page turn can fly by; any other way in draws a page that stays.
  if (entry != ScreenEntry::GridPage) App.GridFlyingKey = App.GridFlyingBack = 0;
  // 1. The old page's waiting cells, then the listing the new screen shows.
  if (row.dropsWaitingCells) LeaveGridPage();
  if (reread == FolderReread::Yes) RescanBrowsedFolder();
  // 2. The flags: never both screens' flags at 1; the grid is drawn in the next frame.
  App.ListView = row.screen == Screen::List ? 1 : 0;
  App.PreviewOpen = row.screen == Screen::LargePreview ? 1 : 0;
  App.GridRedraw = row.screen == Screen::Grid ? 1 : 0;
  // 3. The panel and the list's small preview.
  MovePanel(row.panel);
  if (row.forgetsPictureLoaded) App.PictureLoaded = 0;
  if (row.loadsSelectedPicture) ShowSelectedPicture();
  if (row.composesBackdrop) ComposeListBackdrop();
  // 4. The grid's page, asked for before the command's pause.
  if (row.asksForPage) {
    if (page_first == PageAtGridStart)
      AskForGridPage();
    else
      AskForGridPage(page_first);
  }
}

// A page turned by the auto-repeat of its key (a press that came while the key was already down) flies by; a
// single press, or a label, turns to a page that stays.
constexpr int KeyBracketLeft = 219, KeyBracketRight = 221;

void PageForward() {
  App.GridStart = PageForwardStart();
  App.GridFlyingKey = App.KeyRepeated[KeyBracketRight] ? KeyBracketRight : 0;
  App.GridFlyingBack = 0;
  EnterScreen(ScreenEntry::GridPage);
  SleepMilliseconds(150);
}

void PageBack() {
  App.GridStart = PageBackStart();
  App.GridFlyingKey = App.KeyRepeated[KeyBracketLeft] ? KeyBracketLeft : 0;
  App.GridFlyingBack = App.GridFlyingKey ? 1 : 0;
  EnterScreen(ScreenEntry::GridPage);
  SleepMilliseconds(150);
}
