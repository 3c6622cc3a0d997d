// Photos that carry a Display P3 profile, with the profile applied (after) and ignored (before: the path
// without colour management, untagged pictures), in one run; the two sides alternate round by round and each
// figure is the best of the rounds:
// - a cold grid page of 18 P3 photos of 4000 x 3000 (each cell turned after its reduction, on its worker),
// - the large preview of one, from the right-click on its cell (the picture turned once, over threads).
// The photos are the 4000 x 3000 ones given, copied into a folder of their own with the profile put in as an
// APP2 chunk after the start of the file; nothing else of them changes.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/pictures/colour_transform.h"
#include "shell/thumbnails/thumbnail_work.h"
#include "tests/support/test_profiles.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
  }
  std::fclose(file);
  return bytes;
}

// The folder of tagged copies; empty on failure.
std::string MakeP3Photos(const char* photos_4000) {
  char temp[MAX_PATH];
  if (!GetTempPathA(sizeof temp, temp)) return std::string();
  const std::string folder = std::string(temp) + "varnholt_bench_p3_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::vector<uint8_t> chunk = IccSegments(DisplayP3Profile(), 1);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(photos_4000) + "\\*.jpg").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::string();
  int copied = 0;
  do {
    std::vector<uint8_t> bytes = ReadAll(std::string(photos_4000) + "\\" + found.cFileName);
    if (bytes.size() < 4) continue;
    bytes.insert(bytes.begin() + 2, chunk.begin(), chunk.end());
    FILE* out = std::fopen((folder + "\\p3_" + found.cFileName).c_str(), "wb");
    if (!out) continue;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size()) copied++;
    std::fclose(out);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return copied > 0 ? folder : std::string();
}

double Best(const std::vector<double>& values) {
  double best = values.empty() ? 0.0 : values[0];
  for (double v : values)
    if (v < best) best = v;
  return best;
}

}  // namespace

void MeasureColourPages(int rounds, const char* photos_4000) {
  const std::string folder = MakeP3Photos(photos_4000);
  if (folder.empty()) {
    std::printf("warning: no P3 photos could be made; no colour figures\n");
    return;
  }
  char saved[FolderPathBytes];
  std::snprintf(saved, sizeof saved, "%s", App.BrowsedFolder);
  std::vector<double> page[2], preview[2];
  const char* side[2] = {"after", "before"};
  for (int round = 0; round < rounds; round++) {
    for (int turn = 0; turn < 2; turn++) {
      const int ignored = (round + turn) % 2;
      IgnoreColourProfiles(ignored);
      Browse(folder.c_str());
      const int first = FirstJpeg();
      page[ignored].push_back(ColdPage(first));
      preview[ignored].push_back(LargePreview(first));
      std::printf("colour round %d, profiles %s: page of 18 P3 photos 4000x3000 %.0f ms, large preview %.0f ms\n",
                  round + 1, ignored ? "ignored" : "applied", page[ignored].back() * 1000,
                  preview[ignored].back() * 1000);
      std::fflush(stdout);
    }
  }
  IgnoreColourProfiles(0);
  for (int ignored = 0; ignored < 2; ignored++) {
    char name[64];
    std::snprintf(name, sizeof name, "colour_page_p3_%s", side[ignored]);
    PrintFigure(name, Best(page[ignored]) * 1000.0, "ms");
    std::snprintf(name, sizeof name, "colour_preview_p3_%s", side[ignored]);
    PrintFigure(name, Best(preview[ignored]) * 1000.0, "ms");
  }
  App.Thumbnails->Reset();
  Browse(saved);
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
