// The grid page filled by the decode workers against the sequential rebuild it replaced, in one run:
// - a cold page (empty cell cache) from the rebuild's start to the last cell drawn,
// - the same page shown again (every cell from the cache),
// - the next page once it was decoded ahead (what `]` finds),
// - the peak memory of the process over a page of 18 pictures of 6000 x 4000, both ways.
// The pause every page turn takes first (150 ms) is the same on both sides and left out. The loop that
// draws the cells as they finish is stood in for by polling FillGridPage every millisecond, so the
// figures are the decodes' and not the presentation's (Mesa in software takes a frame of its own here).
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/render/screens.h"
#include "shell/thumbnails/thumbnail_work.h"
#include "tests/support/sequential_grid.h"

namespace {

// Polls the process's committed private bytes and used address space while it runs.
class MemorySampler {
 public:
  MemorySampler() : thread_([this] { Run(); }) {}
  ~MemorySampler() {
    stop_ = true;
    thread_.join();
  }
  double PeakPrivateMb() const { return peak_private_ / 1048576.0; }
  double PeakAddressMb() const { return peak_address_ / 1048576.0; }

 private:
  void Sample() {
    PROCESS_MEMORY_COUNTERS_EX counters;
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters)) {
      // Wine leaves PrivateUsage at 0; PagefileUsage is the committed private memory there too.
      const uint64_t used = counters.PrivateUsage > counters.PagefileUsage ? counters.PrivateUsage
                                                                           : counters.PagefileUsage;
      if (used > peak_private_) peak_private_ = used;
    }
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
      const uint64_t used = status.ullTotalVirtual - status.ullAvailVirtual;
      if (used > peak_address_) peak_address_ = used;
    }
  }
  void Run() {
    while (!stop_) {
      Sample();
      Sleep(2);
    }
    Sample();
  }
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> peak_private_{0}, peak_address_{0};
  std::thread thread_;
};

// The first picture entry of the listing (Wine lists "." and ".." first).
int FirstPicture() {
  PictureInfo info = {};
  TextureLoader classifier;
  for (int n = 1; n <= App.FolderTable.count; n++) {
    classifier.ClassifyPicture(EntryName(App.FolderTable, n), &info);
    if (classifier.accepted == 1) return n;
  }
  return 0;
}

double SequentialPage(int grid_start) {
  AskForGrid(grid_start);
  const double start = NowSeconds();
  SequentialGridRebuild();
  return NowSeconds() - start;
}

// From the rebuild to the frame that drew the page's last cell.
double FilledPage(int grid_start) {
  AskForGrid(grid_start);
  const double start = NowSeconds();
  BuildGridPage();
  return NowSeconds() - start;
}

double Smallest(const std::vector<double>& values) {
  double smallest = values.empty() ? 0.0 : values[0];
  for (double v : values)
    if (v < smallest) smallest = v;
  return smallest;
}

// Copies every picture of the start folder into a folder of its own under two names each, so that two
// full pages of distinct files follow each other. Returns the folder, empty on failure.
std::string MakeTwoPages(const char* tag) {
  char temp[MAX_PATH];
  if (!GetTempPathA(sizeof temp, temp)) return std::string();
  const std::string folder = std::string(temp) + "varnholt_bench_" + tag + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  PictureInfo info = {};
  TextureLoader classifier;
  for (int copy = 0; copy < 2; copy++) {
    for (int n = 1; n <= App.FolderTable.count; n++) {
      classifier.ClassifyPicture(EntryName(App.FolderTable, n), &info);
      if (classifier.accepted != 1) continue;
      const std::string from = std::string(App.BrowsedFolder) + "\\" + EntryName(App.FolderTable, n);
      const std::string to = folder + "\\" + (copy ? "b_" : "a_") + EntryName(App.FolderTable, n);
      if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return std::string();
    }
  }
  return folder;
}

void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.cFileName[0] != '.') DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// Large pictures: the one given copied 18 times into a folder of its own; both ways over one page, with
// the process's memory sampled throughout.
void MeasureLargePage(const char* large_picture) {
  char temp[MAX_PATH];
  if (!large_picture || !GetTempPathA(sizeof temp, temp)) return;
  const std::string folder = std::string(temp) + "varnholt_bench_large" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  for (int i = 0; i < 18; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "\\large_%02d.jpg", i);
    if (!CopyFileA(large_picture, (folder + name).c_str(), FALSE)) {
      std::printf("warning: %s could not be copied; no large-picture figures\n", large_picture);
      RemoveFolder(folder);
      return;
    }
  }
  char saved[FolderPathBytes];
  std::snprintf(saved, sizeof saved, "%s", App.BrowsedFolder);
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", folder.c_str());
  Rescan();
  const int first = FirstPicture();
  double sequential_time = 0, filled_time = 0;
  double sequential_private = 0, sequential_address = 0, filled_private = 0, filled_address = 0;
  {
    MemorySampler sampler;
    sequential_time = SequentialPage(first);
    sequential_private = sampler.PeakPrivateMb();
    sequential_address = sampler.PeakAddressMb();
  }
  ResetGridWork();
  {
    MemorySampler sampler;
    filled_time = FilledPage(first);
    filled_private = sampler.PeakPrivateMb();
    filled_address = sampler.PeakAddressMb();
  }
  std::printf("18 pictures of 6000x4000: sequential %.0f ms, peak %.0f MB committed, %.0f MB address space; "
              "workers %.0f ms, peak %.0f MB committed, %.0f MB address space (budget peak %.0f MB)\n",
              sequential_time * 1000, sequential_private, sequential_address, filled_time * 1000, filled_private,
              filled_address, App.Thumbnails->Budget().Peak() / 1048576.0);
  PrintFigure("large_page_sequential", sequential_time * 1000.0, "ms");
  PrintFigure("large_page_workers", filled_time * 1000.0, "ms");
  PrintFigure("large_peak_committed_sequential", sequential_private, "MB");
  PrintFigure("large_peak_committed_workers", filled_private, "MB");
  PrintFigure("large_peak_address_sequential", sequential_address, "MB");
  PrintFigure("large_peak_address_workers", filled_address, "MB");
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", saved);
  Rescan();
  ResetGridWork();
  RemoveFolder(folder);
}

}  // namespace

void AskForGrid(int grid_start) {
  App.ListView = 0;
  App.PreviewOpen = 0;
  App.GridStart = grid_start;
  App.GridRedraw = 1;
}

void BuildGridPage() {
  DrawThumbnailGrid();
  FillGridPage();
  while (GridPageFilling()) {
    Sleep(1);
    FillGridPage();
  }
}

int MeasureGridFill(int rounds, const char* large_picture) {
  const std::string folder = MakeTwoPages("fill");
  if (folder.empty()) return 0;
  char saved[FolderPathBytes];
  std::snprintf(saved, sizeof saved, "%s", App.BrowsedFolder);
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", folder.c_str());
  Rescan();
  const int first = FirstPicture();
  const int columns = (App.LogicalWidth - 2) / App.ThumbWidth, rows = (App.LogicalHeight - 62) / App.ThumbHeight;
  const int per_page = columns * rows;
  std::printf("grid fill: %d workers, %d cells a page, pages from entry %d\n", App.Thumbnails->Threads(), per_page, first);

  std::vector<double> sequential, cold, again, ahead, cold_cores;
  for (int round = 0; round < rounds; round++) {
    // Before: one picture after the other on this thread.
    sequential.push_back(SequentialPage(first));
    // After, cold: no cell known. The processor time of all threads over it says how many cores the
    // workers kept busy (the machine may be shared).
    ResetGridWork();
    const double cpu_start = ProcessSeconds();
    cold.push_back(FilledPage(first));
    cold_cores.push_back((ProcessSeconds() - cpu_start) / cold.back());
    // The same page again: from the cache.
    again.push_back(FilledPage(first));
    // The next page, once the decode-ahead that the complete page started has finished.
    WaitForGridWork();
    ahead.push_back(FilledPage(first + per_page));
    std::printf("grid fill round %d: sequential %.1f ms, cold %.1f ms (%.1f cores busy), shown before %.2f ms, "
                "after decode-ahead %.2f ms\n",
                round + 1, sequential.back() * 1000, cold.back() * 1000, cold_cores.back(), again.back() * 1000,
                ahead.back() * 1000);
    std::fflush(stdout);
  }
  PrintFigure("grid_page_sequential", Smallest(sequential) * 1000.0, "ms");
  PrintFigure("grid_page_cold", Smallest(cold) * 1000.0, "ms");
  PrintFigure("grid_page_shown_before", Smallest(again) * 1000.0, "ms");
  PrintFigure("grid_page_after_ahead", Smallest(ahead) * 1000.0, "ms");
  PrintFigure("grid_workers", App.Thumbnails->Threads(), "threads");

  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", saved);
  Rescan();
  ResetGridWork();
  RemoveFolder(folder);
  MeasureLargePage(large_picture);
  return 1;
}
