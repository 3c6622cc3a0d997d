// The per-frame click handler: the S key on the grid, a right-click on a thumbnail or on a list row.
#include "shell/app/app_state.h"
#include "shell/app/trace.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/library/folders.h"
#include "shell/library/paths.h"
#include "shell/render/hit_ids.h"
#include "shell/render/screens.h"

namespace {

constexpr int KeyS = 0x53;

void ClickThumbnail(int entry) {
  // The grid drew this id from an earlier listing; an entry no longer listed opens nothing.
  if (!IsListedEntry(entry)) return;
  const char* name = EntryName(App.FolderTable, entry);
  App.Loader.ClassifyPicture(name, &App.PictureInfo);
  App.PictureLoaded = 0;
  if (App.Loader.accepted == 1) {
    App.PictureLoaded = LoadFromBrowsedFolder(name);
    App.Loader.previewFollow = 3;
    App.Loader.overlayVisible = 1;
  }
  if (App.PictureLoaded == 1) {
    App.PreviewIndex = entry;
    EnterScreen(ScreenEntry::LargePreview);
    App.ClickFlag = 0;
  }
}

void ClickRow(int entry) {
  if (!IsListedEntry(entry)) return;
  // First click on a row: select it and show its picture; the click is used up.
  if (entry != App.Selection) {
    TRACE("row %d selected (was %d)", entry, static_cast<int>(App.Selection));
    App.Selection = entry;
    App.ClickFlag = 0;
    ShowSelectedPicture();
    ComposeListBackdrop();
    return;
  }
  // Second click: open. A file keeps the click for the player launcher, which runs next in this pass.
  const char* name = EntryName(App.FolderTable, entry);
  if (IsParentName(name)) {
    GoUp();
  } else if (EntryIsFile(App.FolderTable, entry) == 0 && !IsSelfName(name)) {
    EnterFolder(entry);
  } else {
    return;
  }
  // The click moved to another folder; it must not also open entry 1 of the new listing, which the
  // launcher would see as the selected row still under the cursor.
  App.ClickFlag = 0;
}

}  // namespace

void HandleClick() {
  // A. Holding S over the grid starts the page at the thumbnail under the cursor. Over anything but a
  //    thumbnail the start is taken from id 0 (far below 1, which the grid raises to entry 1, even after
  //    a page turn in the same frame); a status-bar label's id would otherwise start the page far beyond
  //    the table.
  if (App.KeyState[KeyS] && App.ListView == 0 && App.PreviewOpen == 0) {
    int32_t id = HitUnderCursor();
    App.GridStart = ThumbnailEntry(IsThumbnailId(id) ? id : 0);
    EnterScreen(ScreenEntry::GridPage);
    return;
  }
  // B. A right-click.
  if (App.ClickFlag != 1) return;
  int32_t id = HitUnderCursor();
  if (TraceOn()) {
    int x = 0, y = 0, left = 0, top = 0, right = 0, bottom = 0;
    ReadCursorScreenPosition(&x, &y);
    ReadWindowRect(App.MainWindow, &left, &top, &right, &bottom);
    TRACE("click at screen %d,%d in window %d,%d-%d,%d, cell %d,%d: id %d under the screen", x, y, left, top, right,
          bottom, CursorCellX(App.MainWindow), CursorCellY(App.MainWindow), static_cast<int>(id));
  }
  if (id == 0) {
    ComposeListBackdrop();
  } else if (IsThumbnailId(id) && App.ListView == 0 && App.PreviewOpen == 0) {
    ClickThumbnail(ThumbnailEntry(id));
  } else if (IsRowId(id) && App.ListView == 1) {
    ClickRow(RowEntry(id));
  }
}
