// The thumbnail grid: one page of square cells, each with a reduced copy of its entry's picture, a double
// white frame and a caption; and paging through the folder a page at a time.
#include <cstdint>
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/display/display.h"
#include "shell/library/files_platform.h"
#include "shell/render/framebuffer.h"
#include "shell/render/picture_sampling.h"
#include "shell/render/screens.h"
#include "shell/render/text.h"

namespace {

struct GridShape {
  int columns;
  int rows;
};

// Cells per row and per column of a page. A cell size of 0 (before start-up sets one) or larger than the
// frame gives a page of no cells rather than a division by zero.
GridShape CurrentGridShape() {
  GridShape shape = {0, 0};
  if (App.ThumbWidth < 1 || App.ThumbHeight < 1) return shape;
  shape.columns = (App.LogicalWidth - 2) / App.ThumbWidth;
  shape.rows = (App.LogicalHeight - 62) / App.ThumbHeight;
  if (shape.columns < 0) shape.columns = 0;
  if (shape.rows < 0) shape.rows = 0;
  return shape;
}

// The picture just decoded, reduced into the cell whose lower-left corner is (x, y): the longer side
// becomes ThumbWidth / 2 samples of 2 x 2 pixels, each pixel also carrying the entry's ThumbnailId.
void DrawThumbnail(int x, int y, int32_t id) {
  SourcePicture picture = CurrentPicture();
  if (!picture.valid) return;
  ForEachReducedSample(picture, static_cast<float>(App.ThumbWidth), [&](int column, int row, const uint8_t* pixel) {
    const int px = x + 2 * column, py = y + 2 * row;
    for (int dy = 0; dy < 2; dy++) {
      for (int dx = 0; dx < 2; dx++) {
        PutPixel(px + dx, py + dy, pixel[0], pixel[1], pixel[2]);
        SetHit(px + dx, py + dy, id);
      }
    }
  });
}

// Classifies the entry and, for a BMP or JPEG name, decodes it; both with BrowsedFolder current and
// ProgramFolder current again afterwards. Returns 1 when the picture is now in the Loader.
int LoadCellPicture(const char* name) {
  SetCurrentFolder(App.BrowsedFolder);
  App.Loader.ClassifyPicture(name, &App.PictureInfo);
  SetCurrentFolder(App.ProgramFolder);
  if (App.Loader.accepted != 1) return 0;
  SetCurrentFolder(App.BrowsedFolder);
  int loaded = App.Loader.LoadPicture(name, &App.PictureInfo) == 1;
  SetCurrentFolder(App.ProgramFolder);
  // A grid load, successful or not, sets the large preview to follow the cursor and shows the overlay.
  App.Loader.previewFollow = 3;
  App.Loader.overlayVisible = 1;
  return loaded;
}

}  // namespace

void DrawThumbnailGrid() {
  if (App.GridRedraw != 1) return;
  App.GridRedraw = 0;
  if (!App.ScreenBuffer) return;

  // 1.-3. A clean frame, the page's shape, and the folder as it is on disk now.
  ClearFrame();
  const GridShape shape = CurrentGridShape();
  Rescan();

  // 4. The page: GridStart and the cells after it, up to the last entry and the last slot.
  if (App.GridStart < 1) App.GridStart = 1;
  int last = App.GridStart - 1 + shape.columns * shape.rows;
  if (last > App.FolderTable.count) last = App.FolderTable.count;
  if (last > FolderMaxEntries) last = FolderMaxEntries;
  if (!App.FolderTable.names) last = 0;

  // 5. One cell per entry, left to right and then down.
  const int cell_width = App.ThumbWidth;
  const int cell_height = App.ThumbHeight;
  int column = 0;
  int row = 0;
  for (int n = App.GridStart; n <= last; n++) {
    const int x = cell_width * column + 10;
    const int y = App.LogicalHeight - cell_height * row - cell_height - 31;
    if (column < shape.columns - 1) {
      column++;
    } else {
      column = 0;
      if (row < shape.rows - 1) row++;
    }

    char name[FolderNameBytes];
    std::memcpy(name, App.FolderTable.names[n], FolderNameBytes - 1);
    name[FolderNameBytes - 1] = '\0';

    if (LoadCellPicture(name)) DrawThumbnail(x, y, ThumbnailIdBase + n);

    // The frames cover the thumbnail's first block column and row; they carry no identifier, so the
    // HitMap under them keeps the thumbnail's.
    DrawRect(x, y, x + cell_width + 1, y + cell_height + 1, 255, 255, 255);
    DrawRect(x + 1, y + 1, x + cell_width, y + cell_height, 255, 255, 255);

    // The smallest cells have no room for a caption.
    if (cell_width != 60) {
      FormatText("%s", name);
      PrintTextClipped(x + 6, y + cell_height - 4, 255, 255, 255, x + cell_width - 6);
    }
  }

  // 6.-7. Kept in the ViewBuffer until the next rebuild; the page's first entry becomes the selection.
  CopyFrame(App.ViewBuffer, App.ScreenBuffer);
  App.Selection = App.GridStart;
}

// The page is built whole within DrawThumbnailGrid, so no cell is ever left to fill in later.
int GridPageFilling() { return 0; }

void PageForward() {
  App.GridRedraw = 1;
  App.ListView = 0;
  App.PreviewOpen = 0;
  const GridShape shape = CurrentGridShape();
  App.GridStart += shape.columns * shape.rows;
  // With no entries this is 0; the next rebuild raises it to 1.
  if (App.GridStart > App.FolderTable.count) App.GridStart = App.FolderTable.count;
  SleepMilliseconds(150);
}

void PageBack() {
  App.GridRedraw = 1;
  App.ListView = 0;
  App.PreviewOpen = 0;
  const GridShape shape = CurrentGridShape();
  App.GridStart -= shape.columns * shape.rows;
  if (App.GridStart <= 0) App.GridStart = 1;
  SleepMilliseconds(150);
}
