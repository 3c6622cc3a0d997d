// JPEGs through libjpeg-turbo against the platform's picture loader, the path they took before, in one run;
// the two sides alternate round by round (which goes first flips), and each figure is the best of the rounds:
// - a cold grid page of 18 JPEGs of 1600 x 1200 and of 18 of 4000 x 3000: the decode workers with an empty
//   cell cache, from the rebuild to the last cell drawn (the page turn's own pause left out, as in grid_fill);
// - the large preview of a 4000 x 3000 photo: from the right-click on its cell (the pointer put on it, the
//   click flag set as the mouse hook sets it) to the end of the frame that presents the preview;
// - the small preview of the same photo: from the click that selects its row in the list to the end of the
//   frame that presents the list with it.
// Then, libjpeg-turbo alone: the cold pages with 4 and 6 workers and with all logical processors but one.
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/library/folders.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/render/hit_ids.h"
#include "shell/render/screens.h"
#include "shell/thumbnails/thumbnail_work.h"

namespace {

const char* PathName(int platform) { return platform ? "platform loader" : "libjpeg-turbo"; }

double Best(const std::vector<double>& values) {
  double best = values.empty() ? 0.0 : values[0];
  for (double v : values)
    if (v < best) best = v;
  return best;
}

}  // namespace

// The helpers the colour pages share (bench_win32.h).
int FirstJpeg() {
  PictureInfo info = {};
  TextureLoader classifier;
  for (int n = 1; n <= App.FolderTable.count; n++) {
    classifier.ClassifyPicture(EntryName(App.FolderTable, n), &info);
    if (info.type == PictureTypeJpeg) return n;
  }
  return 0;
}

void Browse(const char* folder) {
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", folder);
  Rescan();
}

double ColdPage(int first) {
  App.Thumbnails->Reset();
  AskForGrid(first);
  const double start = NowSeconds();
  BuildGridPage();
  return NowSeconds() - start;
}

namespace {

// Puts the pointer on the frame-buffer pixel that carries id, as a user's hand would before the click.
bool PointAt(int32_t id) {
  for (int y = 0; y < App.LogicalHeight; y++)
    for (int x = 0; x < App.LogicalWidth; x++)
      if (App.HitMap[y * App.LogicalWidth + x] == id) {
        POINT origin = {0, 0};
        ClientToScreen(static_cast<HWND>(App.MainWindow), &origin);
        // Row 0 of the frame is the bottom row of the window.
        SetCursorPos(origin.x + x * App.WindowScale + App.WindowScale / 2,
                     origin.y + (App.LogicalHeight - 1 - y) * App.WindowScale + App.WindowScale / 2);
        return true;
      }
  return false;
}

// From the click to the end of the frame that presents what it opened: the frame that handles the click,
// and the next, which draws and presents the picture.
double ClickAndShow() {
  App.ClickFlag = 1;
  const double start = NowSeconds();
  RunFrame();
  RunFrame();
  return NowSeconds() - start;
}

}  // namespace

double LargePreview(int entry) {
  App.PreviewOpen = 0;
  App.ListView = 0;
  AskForGrid(entry);
  BuildGridPage();
  RunFrame();
  if (!PointAt(ThumbnailId(entry))) return -1.0;
  const double seconds = ClickAndShow();
  const bool opened = App.PreviewOpen == 1;
  App.PreviewOpen = 0;
  return opened ? seconds : -1.0;
}

namespace {

double SmallPreview(int entry) {
  App.PreviewOpen = 0;
  App.ListView = 1;
  App.Selection = 1;
  App.GridRedraw = 0;
  RunFrame();
  if (!PointAt(RowId(entry))) return -1.0;
  const double seconds = ClickAndShow();
  const bool shown = App.Selection == entry && App.PreviewShown == 1;
  App.ListView = 0;
  return shown ? seconds : -1.0;
}

}  // namespace

void MeasureJpegPaths(int rounds, const char* photos_1600, const char* photos_4000) {
  char saved[FolderPathBytes];
  std::snprintf(saved, sizeof saved, "%s", App.BrowsedFolder);
  std::vector<double> page_1600[2], page_4000[2], large[2], small[2];
  for (int round = 0; round < rounds; round++) {
    for (int turn = 0; turn < 2; turn++) {
      const int platform = (round + turn) % 2;
      SendJpegsToPlatform(platform);
      Browse(photos_1600);
      page_1600[platform].push_back(ColdPage(FirstJpeg()));
      Browse(photos_4000);
      const int first = FirstJpeg();
      page_4000[platform].push_back(ColdPage(first));
      large[platform].push_back(LargePreview(first));
      small[platform].push_back(SmallPreview(first));
      std::printf("jpeg paths round %d, %s: page 1600x1200 %.0f ms, page 4000x3000 %.0f ms, large preview "
                  "%.0f ms, small preview %.0f ms\n",
                  round + 1, PathName(platform), page_1600[platform].back() * 1000, page_4000[platform].back() * 1000,
                  large[platform].back() * 1000, small[platform].back() * 1000);
      std::fflush(stdout);
    }
  }
  SendJpegsToPlatform(0);
  const char* side[2] = {"turbo", "platform"};
  for (int platform = 0; platform < 2; platform++) {
    char name[64];
    std::snprintf(name, sizeof name, "jpeg_page_1600_%s", side[platform]);
    PrintFigure(name, Best(page_1600[platform]) * 1000.0, "ms");
    std::snprintf(name, sizeof name, "jpeg_page_4000_%s", side[platform]);
    PrintFigure(name, Best(page_4000[platform]) * 1000.0, "ms");
    std::snprintf(name, sizeof name, "jpeg_large_preview_%s", side[platform]);
    PrintFigure(name, Best(large[platform]) * 1000.0, "ms");
    std::snprintf(name, sizeof name, "jpeg_small_preview_%s", side[platform]);
    PrintFigure(name, Best(small[platform]) * 1000.0, "ms");
  }

  // The workers: 4, 6 and all logical processors but one, in turn within each round.
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  const int counts[3] = {4, 6, processors > 2 ? processors - 1 : 1};
  std::vector<double> by_count[3][2];
  for (int round = 0; round < rounds; round++) {
    for (int i = 0; i < 3; i++) {
      const int k = (i + round) % 3;
      App.Thumbnails->UseThreads(counts[k]);
      Browse(photos_1600);
      by_count[k][0].push_back(ColdPage(FirstJpeg()));
      Browse(photos_4000);
      by_count[k][1].push_back(ColdPage(FirstJpeg()));
    }
  }
  for (int k = 0; k < 3; k++) {
    std::printf("workers %d: page 1600x1200 %.0f ms, page 4000x3000 %.0f ms (best of %d)\n", counts[k],
                Best(by_count[k][0]) * 1000, Best(by_count[k][1]) * 1000, rounds);
    char name[64];
    std::snprintf(name, sizeof name, "jpeg_workers_%s_1600", k == 2 ? "most" : k == 0 ? "4" : "6");
    PrintFigure(name, Best(by_count[k][0]) * 1000.0, "ms");
    std::snprintf(name, sizeof name, "jpeg_workers_%s_4000", k == 2 ? "most" : k == 0 ? "4" : "6");
    PrintFigure(name, Best(by_count[k][1]) * 1000.0, "ms");
  }
  PrintFigure("jpeg_workers_most", counts[2], "threads");
  App.Thumbnails->UseThreads(0);
  App.Thumbnails->Reset();
  Browse(saved);
}
