#pragma once
// The plan of one grid page, made once for each command that shows it: from the listing, the page's first
// entry and the layout, every cell's entry, place, name, kind, full path, file stamp and cache key. The
// request before the command's pause, the drawing in the next frame, the decode ahead and the decode workers
// all work from it, so that a page looks at each picture's file once and classifies each name once.
//
// Main thread only, as the listing it reads.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/library/folder_table.h"
#include "shell/library/paths.h"
#include "shell/pictures/picture_kinds.h"

// Cells per row and per column of a page.
struct GridShape {
  int columns;
  int rows;
};

// What a page's cells are laid out by: the frame's height (the cells hang from its top) and the cell size.
struct PageLayout {
  GridShape shape;
  int32_t cellSize;
  int32_t frameHeight;
  int CellsPerPage() const { return shape.columns * shape.rows; }
  bool operator==(const PageLayout& o) const {
    return shape.columns == o.shape.columns && shape.rows == o.shape.rows && cellSize == o.cellSize &&
           frameHeight == o.frameHeight;
  }
};

// The layout of a page at the current frame and cell size. A cell size of 0 (before start-up sets one) or
// larger than the frame gives a page of no cells rather than a division by zero.
PageLayout CurrentPageLayout();

struct PlannedCell {
  int32_t entry = 0;
  int32_t x = 0, y = 0;               // the lower-left corner of its frame
  char name[FolderNameBytes] = {};    // as the listing held it: the caption stays while the page is shown
  const PictureKind* kind = nullptr;  // the row its name gives; null for a name no row knows
  std::string path;                   // empty when the full path does not fit the ANSI calls
  int64_t size = 0;                   // the file's stamp, when there is a key
  int64_t writeTime = 0;
  // CellKeyText of the path, the stamp and the cell size; empty when there is no picture to ask for (not a
  // kind the shell decodes, no path, or nothing to look at there: gone, or a folder), which makes an empty
  // cell as a failed load would.
  std::string key;
};

struct PagePlan {
  int32_t first = 0;  // the page's first entry
  PageLayout layout = {{0, 0}, 0, 0};
  int listingRead = 0;          // ListingReads() when it was made: a later read may list other names
  char folder[PathLimit] = {};  // the browsed folder as the loader spells it; every cell's path starts with it
  std::vector<PlannedCell> cells;

  // The index of the cell whose key this is; -1 for none of the page's. How a finished decode finds its cell.
  int CellOf(const std::string& key) const;
  std::unordered_map<std::string, int> cellOfKey;
};

// The browsed folder as the loader reads it: made current, read back, and ProgramFolder current again;
// empty when it cannot be read.
void ReadBrowsedFolder(char folder[PathLimit]);

// The last entry of a page of per_page cells from first in the listing now held (below first: none).
int PageLast(int first, int per_page);

// The plan of the page from first in the listing now held, at layout, its paths joined to folder (as
// ReadBrowsedFolder spelled it). Each picture's file is looked at here, once.
PagePlan PlanPage(int first, const PageLayout& layout, const char* folder);

// Whether plan still describes the page from first as it would be planned now: the same listing read and the
// same layout. The frame after a command draws from the plan the command made before its pause.
bool PlanStillHolds(const PagePlan& plan, int first);
