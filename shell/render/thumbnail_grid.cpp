// The thumbnail grid: one page of square cells, each with a reduced copy of its entry's picture, a double
// white frame and a caption; and paging through the folder a page at a time.
//
// A page is drawn at once with every cell's frame and caption (as for a picture that cannot be read) and
// the cells already in the cell cache; the decode workers fill in the rest, and FillGridPage draws them
// in the frames that follow, so the loop stays live while a page fills. The page is planned once for its
// command (page_plan.h) and every step works from that plan. A cell is recognised by its key (full path, file
// size and last-write time, cell size): a result is drawn only into the cell of the page on the screen whose
// planned key it is, never into another page's.
//
// A page that flies by under a held paging key (its turn came from the key's auto-repeat) lets the previews its
// files embed stand in for its cells (preview_cell.h), and the page the key will show next is decoded so
// ahead; once the key is let go, the page it stopped on asks for the pictures themselves before anything else
// and is drawn again from them, so the page one looks at is the page a single turn shows. Only then is it
// complete.
//
// Every redraw draws the whole page in entry order, as one sequential rebuild would with the cells
// finished so far. The order matters where neighbours overlap: a thumbnail's extra sample reaches the
// next cell's frame lines, and the HitMap there keeps the id of whichever was drawn last.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shell/app/app_state.h"
#include "shell/app/trace.h"
#include "shell/display/input.h"
#include "shell/library/folders.h"
#include "shell/render/framebuffer.h"
#include "shell/render/page_plan.h"
#include "shell/render/screens.h"
#include "shell/render/text.h"
#include "shell/thumbnails/thumbnail_work.h"

namespace {

enum CellState { CellEmpty, CellWaiting, CellDone };

// What a planned cell shows so far.
struct ShownCell {
  CellState state = CellEmpty;
  std::shared_ptr<const CellPixels> pixels;
};

// The page on the screen (main thread only): its plan, and beside each planned cell what it shows.
struct GridPage {
  int active = 0;     // 0 once the grid left the screen or before the first page
  int waiting = 0;    // cells with nothing to draw yet
  int blurred = 0;    // cells drawn from a preview, not yet from their picture
  int flyingKey = 0;  // the held paging key whose auto-repeat turned to this page; 0 once the page stays
  int flyingBack = 0;     // that key turns back ([)
  int previewsShown = 0;  // a flying page had something in every cell
  int completed = 0;  // the end-of-page work (store picture, decode-ahead) was done
  int aheadQueued = 0;
  int nextFirst = 0;  // the next page's first entry, for the decode-ahead
  PagePlan plan;
  std::vector<ShownCell> shown;
};

GridPage page;

// The plan the last command made for the page it shows, before its pause; the next rebuild draws from it
// while it still holds.
PagePlan asked_plan;
bool asked_plan_held = false;

// Starts or finds the decode of one planned cell; CellDone when the cache already has it as wanted (quick: a
// cell from a preview will do). A cell from a preview where the picture is wanted is handed back in found all
// the same, to be drawn while the picture decodes, and the state is CellWaiting. Without the thumbnail work
// (before start-up made it, after shutdown) every cell stays empty.
CellState RequestCell(const PlannedCell& cell, int cell_size, int ahead, int quick,
                      std::shared_ptr<const CellPixels>* found) {
  if (cell.key.empty() || !App.Thumbnails) return CellEmpty;
  std::shared_ptr<const CellPixels> cached = App.Thumbnails->Find(cell.key);
  if (cached) {
    if (found) *found = cached;
    if (quick || !cached->fromPreview) return CellDone;
  }
  CellJob job;
  job.key = cell.key;
  job.path = cell.path;
  job.cellSize = cell_size;
  job.ahead = ahead;
  job.quick = quick ? 1 : 0;
  job.kind = cell.kind;
  job.fileBytes = cell.size;
  App.Thumbnails->Request(std::move(job));
  return CellWaiting;
}

bool FromPreview(const ShownCell& cell) { return cell.pixels && cell.pixels->fromPreview; }

// A cell that still owes the page its picture: nothing drawn yet, or drawn from a preview.
bool OwesPicture(const ShownCell& cell) {
  return cell.state == CellWaiting || (cell.state == CellDone && FromPreview(cell));
}

// Asks for the pictures of a plan (ahead: at the lowest priority, behind every page job); returns how many are
// now on their way.
int AskForCells(const PagePlan& plan, int ahead, int quick) {
  int asked = 0;
  for (const PlannedCell& cell : plan.cells)
    if (RequestCell(cell, plan.layout.cellSize, ahead, quick, nullptr) == CellWaiting) asked++;
  return asked;
}

// The keys of a plan's pictures: what a request for its page keeps of the queued work.
std::unordered_set<std::string> KeysOf(const PagePlan& plan) {
  std::unordered_set<std::string> keys;
  for (const PlannedCell& cell : plan.cells)
    if (!cell.key.empty()) keys.insert(cell.key);
  return keys;
}

// What T would show from the list: the page from the selection at the current cell size and layout, in the
// listing on the screen. Decoded ahead once for each of these (a new one drops what the old one queued).
std::string list_ahead_for;

// A finished cell's samples in the cell whose lower-left corner is (x, y): 2 x 2 pixels each, each pixel
// also carrying the entry's ThumbnailId.
void DrawCellPixels(const PlannedCell& cell, const CellPixels& pixels) {
  const int32_t id = ThumbnailId(cell.entry);
  const uint8_t* sample = pixels.rgb.data();
  for (int row = 0; row < pixels.rows; row++) {
    for (int column = 0; column < pixels.columns; column++, sample += 3) {
      const int px = cell.x + 2 * column, py = cell.y + 2 * row;
      for (int dy = 0; dy < 2; dy++) {
        for (int dx = 0; dx < 2; dx++) {
          PutPixel(px + dx, py + dy, sample[0], sample[1], sample[2]);
          SetHit(px + dx, py + dy, id);
        }
      }
    }
  }
}

// The whole page as a sequential rebuild draws it, with the cells finished so far, kept in the ViewBuffer.
void DrawPage() {
  ClearFrame();
  const int cell_width = page.plan.layout.cellSize;
  for (size_t i = 0; i < page.plan.cells.size(); i++) {
    const PlannedCell& cell = page.plan.cells[i];
    const ShownCell& shown = page.shown[i];
    if (shown.state == CellDone && shown.pixels && shown.pixels->loaded) DrawCellPixels(cell, *shown.pixels);
    // The frames cover the thumbnail's first block column and row; they carry no identifier, so the
    // HitMap under them keeps the thumbnail's.
    DrawRect(cell.x, cell.y, cell.x + cell_width + 1, cell.y + cell_width + 1, 255, 255, 255);
    DrawRect(cell.x + 1, cell.y + 1, cell.x + cell_width, cell.y + cell_width, 255, 255, 255);
    // The smallest cells have no room for a caption.
    if (cell_width != 60) {
      FormatText("%s", cell.name);
      PrintTextClipped(cell.x + 6, cell.y + cell_width - 4, 255, 255, 255, cell.x + cell_width - 6);
    }
  }
  FinishScreen();
}

bool GridOnScreen() { return App.ListView == 0 && App.PreviewOpen == 0 && App.ScreenBuffer != nullptr; }

// The page from first planned as this page is (its layout, its folder) and asked for ahead; the number of its
// cells now on their way.
int AskAhead(int first, int quick) {
  const PagePlan ahead = PlanPage(first, page.plan.layout, page.plan.folder);
  return AskForCells(ahead, AheadOfPage, quick);
}

// The next page's pictures and then the previous page's, queued behind everything else and cancelled by
// the next command. Under a held key only the page the key turns to next, from its previews.
void DecodeAhead() {
  const int per_page = page.plan.layout.CellsPerPage();
  if (per_page < 1 || !FolderTableReady(App.FolderTable)) return;
  if (page.flyingKey) {
    const int next = page.flyingBack ? PageBackStart() : page.nextFirst;
    if (next != page.plan.first && AskAhead(next, 1) > 0) page.aheadQueued = 1;
    return;
  }
  int asked = AskAhead(page.nextFirst, 0);
  // The page [ shows: its cells shared with this page are in the cache already and are not asked again.
  if (page.plan.first > 1) {
    const int back = page.plan.first - per_page < 1 ? 1 : page.plan.first - per_page;
    asked += AskAhead(back, 0);
  }
  if (asked > 0) page.aheadQueued = 1;
}

// A flying page with something in every cell: the page the key shows next is decoded ahead from its
// previews.
void ShowPreviewPage() {
  page.previewsShown = 1;
  TRACE("grid page shown from previews: from entry %d, %d cells, %d from previews", static_cast<int>(App.GridStart),
        static_cast<int>(page.plan.cells.size()), page.blurred);
  DecodeAhead();
}

// The end of a page, every cell from its picture: what the store would hold after a sequential rebuild, and
// the next page ahead.
void CompletePage() {
  page.completed = 1;
  TRACE("grid page complete: from entry %d, %d cells", static_cast<int>(App.GridStart),
        static_cast<int>(page.plan.cells.size()));
  for (size_t i = page.shown.size(); i-- > 0;) {
    const ShownCell& shown = page.shown[i];
    if (shown.state == CellDone && shown.pixels && shown.pixels->loaded) {
      App.Loader.SetPendingPicture(page.plan.cells[i].path);
      break;
    }
  }
  DecodeAhead();
}

// The picture itself asked for a cell drawn from a preview, on a page that stays.
void AskForPicture(size_t cell) { RequestCell(page.plan.cells[cell], page.plan.layout.cellSize, 0, 0, nullptr); }

// Keeps whatever the workers finished in the cache and marks the cell of the page on the screen that wanted
// it; 1 when such a cell arrived.
int CollectFinished() {
  int arrived = 0;
  if (!App.Thumbnails) return arrived;
  for (CellResult& result : App.Thumbnails->Collect()) {
    const bool preview = result.cell && result.cell->fromPreview;
    TRACE("cell decoded: %s", result.cell && result.cell->loaded ? (preview ? "a preview" : "a picture") : "no picture");
    if (!page.active || !result.cell) continue;
    const int found = page.plan.CellOf(result.key);
    if (found < 0) continue;
    const size_t i = static_cast<size_t>(found);
    ShownCell& cell = page.shown[i];
    if (cell.state == CellWaiting) {
      cell.state = CellDone;
      cell.pixels = result.cell;
      page.waiting--;
      if (preview) page.blurred++;
      arrived = 1;
    } else if (cell.state == CellDone && FromPreview(cell) && !preview) {
      cell.pixels = result.cell;
      page.blurred--;
      arrived = 1;
    } else {
      continue;
    }
    // A preview that was already on its way when the page came to stay: the picture now.
    if (preview && !page.flyingKey) AskForPicture(i);
  }
  return arrived;
}

// The key that flew through the pages was let go: the page it stopped on asks for its pictures, before
// anything queued for other pages (dropped), and is drawn again as each arrives.
void SettlePage() {
  page.flyingKey = 0;
  App.GridFlyingKey = 0;
  if (!App.Thumbnails) return;
  std::unordered_set<std::string> wanted;
  for (size_t i = 0; i < page.shown.size(); i++)
    if (OwesPicture(page.shown[i])) wanted.insert(page.plan.cells[i].key);
  App.Thumbnails->KeepOnly(wanted);
  page.aheadQueued = 0;
  for (size_t i = 0; i < page.shown.size(); i++)
    if (OwesPicture(page.shown[i])) AskForPicture(i);
  TRACE("grid page stays: from entry %d, %d cells from previews, %d still decoding", static_cast<int>(App.GridStart),
        page.blurred, page.waiting);
}

// The page's end, once it has something in every cell: complete when every cell is from its picture, shown
// from previews while its key is held.
void FinishPageIfFilled() {
  if (page.waiting > 0 || page.completed) return;
  if (page.blurred == 0)
    CompletePage();
  else if (page.flyingKey && !page.previewsShown)
    ShowPreviewPage();
}

// The grid leaves the screen: what the page still waited for is not wanted now; it comes back through a
// rebuild.
void LeavePage() {
  if (App.Thumbnails) App.Thumbnails->DropQueued();
  page.active = 0;
}

// The plan of the page from first: the one its command made before the pause while it still holds, else
// made now.
PagePlan PlanForRebuild(int first) {
  const bool held = asked_plan_held && PlanStillHolds(asked_plan, first);
  asked_plan_held = false;
  if (held) return std::move(asked_plan);
  char folder[PathLimit];
  ReadBrowsedFolder(folder);
  return PlanPage(first, CurrentPageLayout(), folder);
}

// What classifying each of the page's names into the loader leaves there, as the sequential rebuild does: the
// type of the last entry and whether it is decoded.
void KeepLastClassification(const PagePlan& plan) {
  if (plan.cells.empty()) return;
  const PictureKind* kind = plan.cells.back().kind;
  App.PictureInfo.type = TypeOfKind(kind);
  App.Loader.accepted = IsDecodedKind(kind) ? 1 : 0;
}

}  // namespace

void LeaveGridPage() { LeavePage(); }

void DrawThumbnailGrid() {
  if (App.GridRedraw != 1) return;
  App.GridRedraw = 0;
  if (!App.ScreenBuffer) return;

  // 1.-3. The folder as it is on disk now (read again only when a name in it may have changed). What has
  //       finished (the page asked for before the command's pause, or decoded ahead) goes into the cache
  //       before the new page looks; the old page's queued decodes that the new one does not want are dropped
  //       below, once it has asked for its own.
  page.active = 0;
  CollectFinished();
  RescanBrowsedFolderIfChanged();

  // 4. The page: GridStart and the cells after it, up to the last entry.
  if (App.GridStart < 1) App.GridStart = 1;
  page = GridPage();
  page.plan = PlanForRebuild(App.GridStart);
  page.active = 1;
  page.flyingKey = App.GridFlyingKey;
  page.flyingBack = App.GridFlyingBack;
  page.nextFirst = App.GridStart + page.plan.layout.CellsPerPage();
  page.shown.resize(page.plan.cells.size());

  // 5. Each cell found in the cache or queued, in entry order.
  int any_accepted = 0;
  std::unordered_set<std::string> wanted;
  for (size_t i = 0; i < page.plan.cells.size(); i++) {
    const PlannedCell& planned = page.plan.cells[i];
    ShownCell& cell = page.shown[i];
    if (!IsDecodedKind(planned.kind)) continue;
    any_accepted = 1;
    cell.state = RequestCell(planned, page.plan.layout.cellSize, 0, page.flyingKey ? 1 : 0, &cell.pixels);
    if (cell.state == CellWaiting && cell.pixels) cell.state = CellDone;  // a preview, drawn until the picture comes
    if (cell.state == CellWaiting) page.waiting++;
    if (cell.state == CellDone && FromPreview(cell)) page.blurred++;
    if (cell.state == CellWaiting || (cell.state == CellDone && FromPreview(cell) && !page.flyingKey))
      wanted.insert(planned.key);
  }
  if (App.Thumbnails) App.Thumbnails->KeepOnly(wanted);
  KeepLastClassification(page.plan);
  // A grid load, successful or not, sets the large preview to follow the cursor and shows the overlay.
  if (any_accepted) {
    App.Loader.previewFollow = 3;
    App.Loader.overlayVisible = 1;
  }

  // 6.-7. Kept in the ViewBuffer while it fills and after; the page's first entry becomes the selection.
  DrawPage();
  App.Selection = App.GridStart;
  TRACE("grid page drawn: from entry %d, %d cells, %d still decoding", static_cast<int>(App.GridStart),
        static_cast<int>(page.plan.cells.size()), page.waiting);
  // The names the page shows, so that a run can be checked against the folder as it is.
  if (TraceOn())
    for (const PlannedCell& cell : page.plan.cells)
      TRACE("grid cell: entry %d, %s", static_cast<int>(cell.entry), cell.name);
  if (page.blurred > 0)
    TRACE("grid page previews: from entry %d, %d cells from previews%s", static_cast<int>(App.GridStart), page.blurred,
          page.flyingKey ? ", the key held" : "");
  FinishPageIfFilled();
}

void AskForGridPage(int first) {
  asked_plan_held = false;
  if (!App.Thumbnails || !App.ScreenBuffer) return;
  // The listing the rebuild will draw from: its own rescan finds nothing new unless a name changes in
  // between, and then it plans the page again.
  RescanBrowsedFolderIfChanged();
  if (first < 1) first = 1;
  char folder[PathLimit];
  ReadBrowsedFolder(folder);
  asked_plan = PlanPage(first, CurrentPageLayout(), folder);
  asked_plan_held = true;
  // Under a held key, previews may stand in; what was queued for pages the key has passed is dropped before it
  // starts.
  const int asked = AskForCells(asked_plan, 0, App.GridFlyingKey ? 1 : 0);
  App.Thumbnails->KeepOnly(KeysOf(asked_plan));
  TRACE("grid page asked for: from entry %d, %d cells to decode%s", first, asked,
        App.GridFlyingKey ? ", previews allowed" : "");
}

void AskForGridPage() { AskForGridPage(App.GridStart); }

namespace {

// While the list is on the screen: the page T would show, decoded ahead at the lowest priority and drawn
// nowhere (the list does not change), once for each selection, folder, listing, cell size and layout.
void DecodeListAhead() {
  if (App.ListView != 1 || App.PreviewOpen != 0 || !App.ScreenBuffer || !FolderTableReady(App.FolderTable)) return;
  char wanted[FolderPathBytes + 64];
  std::snprintf(wanted, sizeof wanted, "%s|%d|%d|%d|%d|%d", App.BrowsedFolder, static_cast<int>(App.Selection),
                static_cast<int>(App.ThumbWidth), static_cast<int>(App.LogicalWidth),
                static_cast<int>(App.LogicalHeight), ListingReads());
  if (list_ahead_for == wanted) return;
  list_ahead_for = wanted;
  // What was queued for another selection or folder is not wanted now; what runs finishes into the cache.
  App.Thumbnails->DropAhead();
  const int first = App.Selection < 1 ? 1 : App.Selection;
  char folder[PathLimit];
  ReadBrowsedFolder(folder);
  const int asked = AskForCells(PlanPage(first, CurrentPageLayout(), folder), AheadWhileIdle, 0);
  TRACE("list: the page from entry %d decoded ahead, %d cells to decode", first, asked);
}

}  // namespace

void FillGridPage() {
  if (!App.Thumbnails) return;
  if (App.Thumbnails->Running()) {
    // 1. Keep whatever the workers finished, and mark the cells of this page that wanted it.
    const int arrived = CollectFinished();
    if (page.active && !GridOnScreen()) {
      // 2. The grid left the screen (list, large preview): what it still waited for is not wanted now; it
      //    comes back through a rebuild.
      LeavePage();
    } else if (page.active) {
      // 3. Any command (a key or click of this frame) cancels the decode-ahead (the paging keys ask for
      //    what they need again at once), but the held key's own: its next page is what it was queued for.
      if (page.aheadQueued && InputHeld() && !(page.flyingKey && App.KeyState[page.flyingKey])) {
        App.Thumbnails->DropAhead();
        page.aheadQueued = 0;
      }
      // 4. The held key let go: the page stays and its pictures come first.
      if (page.flyingKey && !App.KeyHeld[page.flyingKey]) SettlePage();
      // 5. Draw the cells that arrived; the end of the page.
      if (arrived) DrawPage();
      FinishPageIfFilled();
    }
  }
  // 5. On the list, the page T would show.
  DecodeListAhead();
}

int GridPageFilling() {
  if (!page.active) return 0;
  if (page.flyingKey) return page.waiting > 0 || !App.KeyHeld[page.flyingKey] ? 1 : 0;
  return page.waiting > 0 || page.blurred > 0 ? 1 : 0;
}

int PageForwardStart() {
  int start = App.GridStart + CurrentPageLayout().CellsPerPage();
  // With no entries this is 0; the next rebuild raises it to 1.
  if (start > App.FolderTable.count) start = App.FolderTable.count;
  return start;
}

int PageBackStart() {
  const int start = App.GridStart - CurrentPageLayout().CellsPerPage();
  return start <= 0 ? 1 : start;
}

void WaitForGridWork() {
  if (App.Thumbnails) App.Thumbnails->WaitIdle();
}

void ResetGridWork() {
  if (App.Thumbnails) App.Thumbnails->Reset();
  page = GridPage();
  asked_plan = PagePlan();
  asked_plan_held = false;
  App.Loader.DropPendingPicture();
  list_ahead_for.clear();
}
