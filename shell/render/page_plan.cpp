#include "shell/render/page_plan.h"

#include <cstdio>

#include "shell/app/app_state.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/thumbnails/cell_cache.h"

PageLayout CurrentPageLayout() {
  PageLayout layout = {{0, 0}, App.ThumbWidth, App.LogicalHeight};
  if (App.ThumbWidth < 1 || App.ThumbHeight < 1) return layout;
  layout.shape.columns = (App.LogicalWidth - 2) / App.ThumbWidth;
  layout.shape.rows = (App.LogicalHeight - 62) / App.ThumbHeight;
  if (layout.shape.columns < 0) layout.shape.columns = 0;
  if (layout.shape.rows < 0) layout.shape.rows = 0;
  return layout;
}

int PagePlan::CellOf(const std::string& key) const {
  const auto found = cellOfKey.find(key);
  return found == cellOfKey.end() ? -1 : found->second;
}

void ReadBrowsedFolder(char folder[PathLimit]) {
  SetCurrentFolder(App.BrowsedFolder);
  if (GetCurrentFolder(folder, PathLimit) <= 0) folder[0] = 0;
  SetCurrentFolder(App.ProgramFolder);
}

int PageLast(int first, int per_page) {
  int last = first - 1 + per_page;
  if (last > App.FolderTable.count) last = App.FolderTable.count;
  if (!FolderTableReady(App.FolderTable)) last = 0;
  return last;
}

namespace {

// The path as TextureLoader::LoadPicture builds it from the current directory, its stamp and its key. A name
// that is no picture the shell decodes is not looked at.
void PlanPicture(const char* folder, int32_t cell_size, PlannedCell* cell) {
  if (!IsDecodedKind(cell->kind)) return;
  char path[PathLimit];
  if (JoinPath(folder, cell->name, path, sizeof path) < 0) return;
  cell->path = path;
  CellKey key;
  key.cellSize = cell_size;
  if (!QueryFileStamp(path, &key.size, &key.writeTime)) return;
  cell->size = key.size;
  cell->writeTime = key.writeTime;
  key.path = cell->path;
  cell->key = CellKeyText(key);
}

}  // namespace

PagePlan PlanPage(int first, const PageLayout& layout, const char* folder) {
  PagePlan plan;
  plan.first = first;
  plan.layout = layout;
  plan.listingRead = ListingReads();
  std::snprintf(plan.folder, sizeof plan.folder, "%s", folder ? folder : "");
  const int last = PageLast(first, layout.CellsPerPage());
  if (last >= first) plan.cells.resize(static_cast<size_t>(last - first + 1));
  // Left to right and then down, the page's entries in order.
  const int size = layout.cellSize;
  int column = 0, row = 0;
  for (int n = first; n <= last; n++) {
    PlannedCell& cell = plan.cells[static_cast<size_t>(n - first)];
    cell.entry = n;
    cell.x = size * column + 10;
    cell.y = layout.frameHeight - size * row - size - 31;
    if (column < layout.shape.columns - 1) {
      column++;
    } else {
      column = 0;
      if (row < layout.shape.rows - 1) row++;
    }
    std::snprintf(cell.name, sizeof cell.name, "%s", EntryName(App.FolderTable, n));
    cell.kind = KindOfName(cell.name);
    PlanPicture(plan.folder, size, &cell);
    if (!cell.key.empty()) plan.cellOfKey.emplace(cell.key, n - first);
  }
  return plan;
}

bool PlanStillHolds(const PagePlan& plan, int first) {
  return plan.first == first && plan.listingRead == ListingReads() && plan.layout == CurrentPageLayout();
}
