// The Windows benchmark program: the shell's own code (the varnholt_shell library that Varnholt.exe is
// built from) with its real window, real presentation and the platform's picture loader, timed under the
// performance counter.
//
//   varnholt_bench.exe [seconds per screen] [grid rounds] [a large picture for the memory figures]
//                      [a folder of 18 JPEGs of 4000 x 3000 for the JPEG paths]
//   varnholt_bench.exe present <frames per second> <seconds>   presentation alone, for the shell's
//                                                              processor-use reference
//
// Run it in a folder of pictures (scripts/bench.sh makes 18 JPEGs of 1600 x 1200): start-up reads that
// folder as its start folder, and the grid rebuild reads its pictures. The input hooks are not installed,
// so nothing typed elsewhere on the display reaches the loop while it is being timed.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/app/shell.h"

namespace {
LARGE_INTEGER CounterFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency;
}

double ArgumentOr(int argc, char** argv, int index, double fallback, double low, double high) {
  if (argc <= index) return fallback;
  char* end = nullptr;
  double value = std::strtod(argv[index], &end);
  if (end == argv[index] || value < low || value > high) return fallback;
  return value;
}
}  // namespace

double NowSeconds() {
  static const LARGE_INTEGER frequency = CounterFrequency();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double ThreadSeconds() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0.0;
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) * 1.0e-7;  // 100-nanosecond units
}

double ProcessSeconds() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0.0;
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) * 1.0e-7;
}

void PrintFigure(const char* name, double value, const char* unit) {
  std::printf("figure %s %.6g %s\n", name, value, unit);
  std::fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "present") == 0) {
    const double frames_per_second = ArgumentOr(argc, argv, 2, 60.0, 0.0, 10000.0);
    const double seconds = ArgumentOr(argc, argv, 3, 10.0, 0.1, 600.0);
    HRESULT com = CoInitialize(nullptr);
    if (!StartUp()) {
      std::printf("error: the shell could not start (no window or no memory)\n");
      return 1;
    }
    const int status = RunPresentationAlone(frames_per_second, seconds) ? 0 : 1;
    ShutDown();
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
  }
  // The colour pages alone, for more rounds than the whole run affords: colour ROUNDS FOLDER_OF_4000x3000.
  if (argc > 3 && std::strcmp(argv[1], "colour") == 0) {
    HRESULT com = CoInitialize(nullptr);
    if (!StartUp()) {
      std::printf("error: the shell could not start (no window or no memory)\n");
      return 1;
    }
    char photos[MAX_PATH] = {};
    const bool found = GetFullPathNameA(argv[3], sizeof photos, photos, nullptr) &&
                       GetFileAttributesA(photos) != INVALID_FILE_ATTRIBUTES;
    if (found) MeasureColourPages(static_cast<int>(ArgumentOr(argc, argv, 2, 3, 1, 50)), photos);
    ShutDown();
    if (SUCCEEDED(com)) CoUninitialize();
    return found ? 0 : 1;
  }
  const double seconds_per_screen = ArgumentOr(argc, argv, 1, 8.0, 0.05, 120.0);
  const int rounds = static_cast<int>(ArgumentOr(argc, argv, 2, 3, 1, 20));

  // The picture loader and the shell's start-up run on this thread, as in the shell's own entry point.
  HRESULT com = CoInitialize(nullptr);
  if (!StartUp()) {
    std::printf("error: the shell could not start (no window or no memory)\n");
    return 1;
  }
  std::printf("frame %dx%d at scale %d, %d entries in the start folder\n", App.LogicalWidth, App.LogicalHeight,
              App.WindowScale, App.FolderTable.count);
  std::fflush(stdout);

  int status = 0;
  // The grid first: it leaves its last picture in the Loader, which the large preview then shows.
  if (MeasureGridRebuild(rounds) == 0) {
    std::printf("error: no pictures in the start folder\n");
    status = 1;
  }
  if (status == 0) {
    // A large picture for the memory figures: the third argument, or the one scripts/bench.sh makes
    // beside the pictures' folder.
    const char* large = argc > 3 ? argv[3] : "..\\bench-large\\large_6000x4000.jpg";
    char large_path[MAX_PATH] = {};
    if (!GetFullPathNameA(large, sizeof large_path, large_path, nullptr) ||
        GetFileAttributesA(large_path) == INVALID_FILE_ATTRIBUTES) {
      std::printf("note: no %s; the large-picture figures are left out\n", large);
      large_path[0] = 0;
    }
    if (!MeasureGridFill(rounds, large_path[0] ? large_path : nullptr)) std::printf("warning: no grid fill figures\n");
    // The JPEG paths: the start folder's pictures and the camera-sized ones scripts/bench.sh makes beside it.
    char photos_1600[MAX_PATH] = {}, photos_4000[MAX_PATH] = {};
    std::snprintf(photos_1600, sizeof photos_1600, "%s", App.BrowsedFolder);
    if (!GetFullPathNameA(argc > 4 ? argv[4] : "..\\bench-photos-4000", sizeof photos_4000, photos_4000, nullptr) ||
        GetFileAttributesA(photos_4000) == INVALID_FILE_ATTRIBUTES) {
      std::printf("note: no folder of 4000 x 3000 photos; the JPEG path figures are left out\n");
    } else {
      MeasureJpegPaths(rounds, photos_1600, photos_4000);
      MeasureColourPages(rounds, photos_4000);
    }
  }
  if (status == 0 && !MeasureFrameRates(seconds_per_screen)) status = 1;

  ShutDown();
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
