// One thumbnail-grid rebuild over the start folder's pictures, against the sum of the bare decode times of
// the same files (the platform's picture loader alone, TextureLoader::DecodePicture), measured in the same
// rounds. What the rebuild adds on top of decoding (the rescan, classification, path building, the
// thumbnails, frames and captions, and changing folders around every file access) shows as the ratio.
// The rebuild decodes on the grid's workers now: its processor time is the main thread's alone, and its
// elapsed time runs from the rebuild to the last cell drawn, with an empty cell cache.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/render/screens.h"

namespace {

// The entries one page of the grid shows from first on, and which of them are decodable pictures.
struct GridPage {
  int first = 0;
  std::vector<int> pictures;
};

GridPage FindPage() {
  GridPage page;
  const int columns = App.ThumbWidth > 0 ? (App.LogicalWidth - 2) / App.ThumbWidth : 0;
  const int rows = App.ThumbHeight > 0 ? (App.LogicalHeight - 62) / App.ThumbHeight : 0;
  PictureInfo info = {};
  // The page starts at the first picture, so that "." and ".." (listed first by Wine, elsewhere by
  // NTFS order) take no cells.
  for (int n = 1; n <= App.FolderTable.count && page.first == 0; n++) {
    App.Loader.ClassifyPicture(EntryName(App.FolderTable, n), &info);
    if (App.Loader.accepted == 1) page.first = n;
  }
  if (page.first == 0) return page;
  for (int n = page.first; n <= App.FolderTable.count && n < page.first + columns * rows; n++) {
    App.Loader.ClassifyPicture(EntryName(App.FolderTable, n), &info);
    if (App.Loader.accepted == 1) page.pictures.push_back(n);
  }
  return page;
}

double Smallest(const std::vector<double>& values) {
  double smallest = values.empty() ? 0.0 : values[0];
  for (double v : values)
    if (v < smallest) smallest = v;
  return smallest;
}

}  // namespace

int MeasureGridRebuild(int rounds) {
  Rescan();
  const GridPage page = FindPage();
  if (page.pictures.empty()) return 0;

  // Full paths as the loader builds them: the browsed folder, a backslash, the name.
  std::vector<std::vector<char>> paths;
  for (int n : page.pictures) {
    std::vector<char> path(FolderPathBytes + FolderNameBytes + 2);
    int written = std::snprintf(path.data(), path.size(), "%s\\%s", App.BrowsedFolder, EntryName(App.FolderTable, n));
    if (written < 0 || static_cast<size_t>(written) >= path.size()) return 0;
    paths.push_back(path);
  }

  MeasureDecodeProfile(paths);

  std::vector<double> decode_sums, rebuilds, decode_cpu, rebuild_cpu;
  int failed = 0;
  for (int round = 0; round < rounds; round++) {
    // The two sides swap order every round, so neither is always the one that runs on a warmer (or a
    // busier) machine.
    for (int side = 0; side < 2; side++) {
      if ((side == 0) == (round % 2 == 0)) {
        // The bare decodes, one file after the other.
        double decode_sum = 0.0, decode_sum_cpu = 0.0;
        for (const std::vector<char>& path : paths) {
          PictureInfo info = {};
          const double cpu_start = ThreadSeconds();
          const double start = NowSeconds();
          if (App.Loader.DecodePicture(path.data(), &info) != 1) failed++;
          decode_sum += NowSeconds() - start;
          decode_sum_cpu += ThreadSeconds() - cpu_start;
        }
        decode_sums.push_back(decode_sum);
        decode_cpu.push_back(decode_sum_cpu);
      } else {
        // The rebuild the main loop does when GridRedraw asks for it.
        AskForGrid(page.first);
        // A cold page: no cell known, and the decode workers fill it before it counts as built.
        ResetGridWork();
        // Processor time of every thread: the decodes run on the workers.
        const double cpu_start = ProcessSeconds();
        const double start = NowSeconds();
        BuildGridPage();
        rebuilds.push_back(NowSeconds() - start);
        rebuild_cpu.push_back(ProcessSeconds() - cpu_start);
      }
    }
    std::printf("grid round %d: decodes %.1f ms (processor %.1f ms), rebuild %.1f ms (processor %.1f ms)\n",
                round + 1, decode_sums.back() * 1000.0, decode_cpu.back() * 1000.0, rebuilds.back() * 1000.0,
                rebuild_cpu.back() * 1000.0);
    std::fflush(stdout);
  }
  if (failed != 0) std::printf("warning: %d decodes failed\n", failed);

  // Best of the rounds on both sides: the least disturbed run of each.
  PrintFigure("grid_pictures", static_cast<double>(page.pictures.size()), "pictures");
  PrintFigure("grid_decode_sum", Smallest(decode_sums) * 1000.0, "ms");
  PrintFigure("grid_rebuild", Smallest(rebuilds) * 1000.0, "ms");
  PrintFigure("grid_decode_sum_cpu", Smallest(decode_cpu) * 1000.0, "ms");
  PrintFigure("grid_rebuild_cpu", Smallest(rebuild_cpu) * 1000.0, "ms");
  PrintFigure("grid_decode_failures", failed, "decodes");
  App.PreviewIndex = page.pictures.back();
  return static_cast<int>(page.pictures.size());
}
