#pragma once
// The thumbnail grid as it was built before it had decode workers: every picture of the page loaded into
// the picture store on the calling thread, one after the other, and sampled from there, all in one call.
// Kept here, header-only for the native and the Windows-side tests, as the reference that the parallel
// grid must match: the same screen, HitMap, store contents and AppState once its page is complete.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/library/files_platform.h"
#include "shell/render/framebuffer.h"
#include "shell/render/picture_drawing.h"
#include "shell/render/text.h"

inline void SequentialGridRebuild() {
  if (!App.ScreenBuffer) return;
  App.GridRedraw = 0;
  ClearFrame();
  const int columns = App.ThumbWidth > 0 ? (App.LogicalWidth - 2) / App.ThumbWidth : 0;
  const int rows = App.ThumbHeight > 0 ? (App.LogicalHeight - 62) / App.ThumbHeight : 0;
  Rescan();
  if (App.GridStart < 1) App.GridStart = 1;
  int last = App.GridStart - 1 + columns * rows;
  if (last > App.FolderTable.count) last = App.FolderTable.count;
  const int cell = App.ThumbWidth;
  int column = 0, row = 0;
  for (int n = App.GridStart; n <= last; n++) {
    const int x = cell * column + 10;
    const int y = App.LogicalHeight - cell * row - cell - 31;
    if (column < columns - 1) {
      column++;
    } else {
      column = 0;
      if (row < rows - 1) row++;
    }
    char name[FolderNameBytes];
    std::snprintf(name, sizeof name, "%s", EntryName(App.FolderTable, n));
    SetCurrentFolder(App.BrowsedFolder);
    App.Loader.ClassifyPicture(name, &App.PictureInfo);
    SetCurrentFolder(App.ProgramFolder);
    int loaded = 0;
    if (App.Loader.accepted == 1) {
      SetCurrentFolder(App.BrowsedFolder);
      loaded = App.Loader.LoadPicture(name, &App.PictureInfo) == 1;
      SetCurrentFolder(App.ProgramFolder);
      App.Loader.previewFollow = 3;
      App.Loader.overlayVisible = 1;
    }
    if (loaded) {
      const SourcePicture picture = CurrentPicture();
      ForEachReducedSample(picture, static_cast<float>(cell), [&](int ii, int jj, const uint8_t* p) {
        for (int dy = 0; dy < 2; dy++)
          for (int dx = 0; dx < 2; dx++) {
            PutPixel(x + 2 * ii + dx, y + 2 * jj + dy, p[0], p[1], p[2]);
            SetHit(x + 2 * ii + dx, y + 2 * jj + dy, ThumbnailIdBase + n);
          }
      });
    }
    DrawRect(x, y, x + cell + 1, y + cell + 1, 255, 255, 255);
    DrawRect(x + 1, y + 1, x + cell, y + cell, 255, 255, 255);
    if (cell != 60) {
      FormatText("%s", name);
      PrintTextClipped(x + 6, y + cell - 4, 255, 255, 255, x + cell - 6);
    }
  }
  CopyFrame(App.ViewBuffer, App.ScreenBuffer);
  App.Selection = App.GridStart;
}

// What the rest of the shell can read after a grid page: the screen, the HitMap, the store's picture and
// its description, and the AppState fields the rebuild writes.
struct GridOutcome {
  std::vector<uint8_t> view;
  std::vector<int32_t> hits;
  std::vector<uint8_t> store;
  int32_t infoType, infoWidth, infoHeight, accepted, follow, overlay, selection, gridStart;
  bool operator==(const GridOutcome& o) const {
    return view == o.view && hits == o.hits && store == o.store && infoType == o.infoType &&
           infoWidth == o.infoWidth && infoHeight == o.infoHeight && accepted == o.accepted && follow == o.follow &&
           overlay == o.overlay && selection == o.selection && gridStart == o.gridStart;
  }
};

// Settles the store and reads it through CurrentPicture, as the screens do, so that a picture the grid still
// owes the store is put there first.
inline GridOutcome CurrentGridOutcome() {
  GridOutcome out;
  const size_t pixels = static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight;
  out.view.assign(App.ViewBuffer, App.ViewBuffer + pixels * 4);
  out.hits.assign(App.HitMap, App.HitMap + pixels);
  SettleStorePicture();
  const SourcePicture picture = CurrentPicture();
  if (picture.valid)
    out.store.assign(picture.pixels, picture.pixels + static_cast<size_t>(picture.width) * picture.height * 4);
  out.infoType = App.PictureInfo.type;
  out.infoWidth = App.PictureInfo.width;
  out.infoHeight = App.PictureInfo.height;
  out.accepted = App.Loader.accepted;
  out.follow = App.Loader.previewFollow;
  out.overlay = App.Loader.overlayVisible;
  out.selection = App.Selection;
  out.gridStart = App.GridStart;
  return out;
}
