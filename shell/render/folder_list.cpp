// The folder list screen: the entries of the FolderTable as coloured names in columns, over a backdrop
// that holds the small darkened preview of the selected picture.
#include <cstdint>

#include "shell/app/app_state.h"
#include "shell/app/layout_presets.h"
#include "shell/render/framebuffer.h"
#include "shell/render/glyph_table.h"
#include "shell/render/picture_drawing.h"
#include "shell/render/screens.h"
#include "shell/render/text.h"

namespace {

// Column unit in pixels: the frame width picks one, a layout preset overrides it, and with no rule
// matching the previous unit stays.
int ChooseColumnUnit(int frame_width, int preset, int previous) {
  int unit = previous;
  if (frame_width == 320) unit = 6;
  if (frame_width == 640) unit = 36;
  if (frame_width == 1280) unit = 36;
  if (frame_width == 1600) unit = 64;
  if (preset == 1) unit = 36;
  if (preset == 2) unit = 64;
  return unit;
}

int ColumnMultiplier(int mode) {
  if (mode == 1) return 2;
  if (mode == 2) return 4;
  return 1;
}

// The height the columns may use. At width 1280 the window can be taller than the desktop; the list then
// stops above the part of the window that hangs below the screen's bottom edge.
int UsableHeight() {
  const int frame_height = App.LogicalHeight;
  const int scale = App.WindowScale;
  if (!FixedWidthFrame()) return frame_height + App.PanY - App.WindowY * scale;
  int usable = frame_height + App.PanY - App.WindowY * scale + (scale != 0 ? App.WindowY / scale : 0);
  int excess = frame_height * scale + App.WindowY - App.ScreenHeight;
  if (excess > 0) usable -= excess;
  return usable;
}

// The widest a letter reaches right of its left edge: its glyph and, in the HitMap, its empty column.
int WidestCharacter() { return ShellFont().widest + 1; }

// Whole columns that lie left of the frame: a name is clipped at its column's end, so the last character it
// draws starts left of that and reaches at most WidestCharacter() - 1 further. None of their pixels or
// identifiers can land in the buffers.
int64_t ColumnsLeftOfFrame(int column_width) {
  if (column_width <= 0) return 0;
  const int64_t hidden = (-static_cast<int64_t>(App.PanX) - WidestCharacter() + 1) / column_width;
  return hidden > 0 ? hidden : 0;
}

// Everything the list screen is drawn from. The cursor and the clock are not among it: they belong to
// the overlay, which every frame draws anew over the ViewBuffer. The status-bar labels write their ids into
// the HitMap over the rows, at the same places in every frame, so only whether the overlay is shown is.
struct ListInputs {
  const uint8_t* screen;
  const uint8_t* view;
  const int32_t* hits;
  uint32_t screenGeneration;  // nothing else drew into the ScreenBuffer or the HitMap since
  uint32_t tableChanges;
  int32_t count, cut;
  int32_t width, height, scale, windowY, desktopHeight, preset;
  int32_t columnMode, columnUnit, scroll, selection, panX, panY, overlay;

  bool operator==(const ListInputs& other) const {
    return screen == other.screen && view == other.view && hits == other.hits &&
           screenGeneration == other.screenGeneration && tableChanges == other.tableChanges &&
           count == other.count && cut == other.cut && width == other.width && height == other.height &&
           scale == other.scale && windowY == other.windowY && desktopHeight == other.desktopHeight &&
           preset == other.preset && columnMode == other.columnMode && columnUnit == other.columnUnit &&
           scroll == other.scroll && selection == other.selection && panX == other.panX && panY == other.panY &&
           overlay == other.overlay;
  }
};

ListInputs CurrentListInputs() {
  ListInputs inputs;
  inputs.screen = App.ScreenBuffer;
  inputs.view = App.ViewBuffer;
  inputs.hits = App.HitMap;
  inputs.screenGeneration = ScreenGeneration();
  inputs.tableChanges = FolderTableChanges();
  inputs.count = App.FolderTable.count;
  inputs.cut = App.FolderTable.cut;
  inputs.width = App.LogicalWidth;
  inputs.height = App.LogicalHeight;
  inputs.scale = App.WindowScale;
  inputs.windowY = App.WindowY;
  inputs.desktopHeight = FixedWidthFrame() ? App.ScreenHeight : 0;  // UsableHeight reads it only there
  inputs.preset = App.LayoutPreset;
  inputs.columnMode = App.ListColumnMode;
  inputs.columnUnit = App.ListColumnUnit;
  inputs.scroll = App.ListScroll;
  inputs.selection = App.Selection;
  inputs.panX = App.PanX;
  inputs.panY = App.PanY;
  inputs.overlay = App.Loader.overlayVisible;
  return inputs;
}

// What the last DrawFolderList was drawn from (main thread only).
ListInputs drawn_from = {};

}  // namespace

int FolderListChanged() { return CurrentListInputs() == drawn_from ? 0 : 1; }

void DrawFolderList() {
  if (!App.ScreenBuffer) return;

  // 1. Start from the backdrop (black, or the preview box).
  ClearFrameToBackdrop(App.ListBackdrop);

  // 2.-5. Column geometry and rows per column.
  App.ListColumnUnit = ChooseColumnUnit(App.LogicalWidth, App.LayoutPreset, App.ListColumnUnit);
  const int column_width = 5 * App.ListColumnUnit * ColumnMultiplier(App.ListColumnMode);
  const int rows_per_column = (UsableHeight() - 67) / 8;

  // 6. The rows, from entry ListScroll + 1 on, as far as the frame shows them: a frame's cost does not
  //    grow with the folder. Entry 0 is never an entry.
  const ::FolderTable& table = App.FolderTable;
  if (FolderTableReady(table)) {
    int first = App.ListScroll + 1;
    if (first < 1) first = 1;
    int row = 1;
    int column = 0;
    // Columns that lie wholly left of the frame (the panel moved left) are passed over whole. Whatever is
    // passed over, the TextBuffer ends up holding the last listed name, as drawing every entry would.
    const int64_t hidden = rows_per_column >= 1 ? ColumnsLeftOfFrame(column_width) : 0;
    if (hidden > 0 && first <= table.count) {
      const int64_t skipped = hidden * rows_per_column;
      if (first + skipped > table.count) {
        FormatText("%.*s", FolderNameBytes - 1, EntryName(table, table.count));
        first = table.count + 1;
      } else {
        first += static_cast<int>(skipped);
        column = static_cast<int>(hidden);
      }
    }
    for (int n = first; n <= table.count; n++) {
      // Below one row per column every entry starts a column of its own.
      if (rows_per_column < row) {
        column++;
        row = 1;
      }
      // Columns only move right: once a name would start at or past the frame's right edge, none of this
      // entry's pixels or identifiers (nor any later entry's) can land in the buffers. Stop drawing, but
      // leave the TextBuffer holding the last listed name, as drawing every entry would.
      if (column_width > 0 && App.PanX + 10 + static_cast<int64_t>(column) * column_width >= App.LogicalWidth) {
        FormatText("%.*s", FolderNameBytes - 1, EntryName(table, table.count));
        break;
      }
      FormatText("%.*s", FolderNameBytes - 1, EntryName(table, n));
      int r = 255, g = 0, b = 0;  // the selection, whatever its type
      if (n != App.Selection) {
        if (EntryIsFile(table, n) == 1) {
          r = 0, g = 255, b = 0;
        } else {
          r = 255, g = 255, b = 0;
        }
      }
      PrintTextClippedHit(App.PanX + 10 + column * column_width, App.PanY + App.LogicalHeight - 26 - 8 * row, r, g, b,
                          RowId(n), App.PanX + (column + 1) * column_width);
      row++;
    }
  }

  // 7. The finished screen.
  FinishScreen();
  drawn_from = CurrentListInputs();
}

void ComposeListBackdrop() {
  if (!App.ScreenBuffer) return;
  ClearFrame();
  const int bx = App.PanX - 120;
  const int by = App.PanY + App.LogicalHeight - 100;
  if (App.PreviewShown != 0) {
    // A grid page may still owe the store its last picture.
    SettleStorePicture();
    DrawSmallPreview(bx, by);
  }
  // The frames go on last: they cover the preview's outermost columns and rows, and a 51st sample.
  DrawRect(bx - 1, by - 1, bx + 101, by + 101, 124, 124, 124);
  DrawRect(bx, by, bx + 100, by + 100, 124, 124, 124);
  CopyFrame(App.ListBackdrop, App.ScreenBuffer);
}

void DrawSmallPreview(int bx, int by) {
  SourcePicture picture = CurrentPicture();
  if (!picture.valid) return;

  // Every source byte darkened to 0.36 of itself, truncated (255 -> 91, 100 -> 36); made once.
  struct DarkenTable {
    uint8_t value[256];
  };
  static const DarkenTable darkening = [] {
    DarkenTable table;
    for (int value = 0; value < 256; value++)
      table.value[value] = static_cast<uint8_t>(static_cast<int>(Single(static_cast<float>(value) * 0.36f)));
    return table;
  }();
  const uint8_t* darkened = darkening.value;

  // The longer side becomes 50 samples of 2 x 2 pixels.
  ForEachReducedSample(picture, 100.0f, [&](int column, int row, const uint8_t* pixel) {
    const int r = darkened[pixel[0]], g = darkened[pixel[1]], b = darkened[pixel[2]];
    const int x = bx + 2 * column, y = by + 2 * row;
    PutPixel(x, y, r, g, b);
    PutPixel(x + 1, y, r, g, b);
    PutPixel(x, y + 1, r, g, b);
    PutPixel(x + 1, y + 1, r, g, b);
  });
}
