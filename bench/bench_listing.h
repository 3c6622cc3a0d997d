#pragma once
// The listings both benchmark programs time the list screen with: 2999 entries (the most a folder table
// held before it grew with the folder), and 100,000 (a folder far larger than a phone's camera folder),
// with names of the lengths a photo folder has, camera files, dated folders and the odd long title.
#include <cstdio>

#include "shell/library/folder_table.h"

constexpr int BenchListEntries = 2999;
constexpr int BenchBigListEntries = 100000;

inline void FillBenchListing(::FolderTable* table, int entries = BenchListEntries) {
  static const char* const patterns[] = {"IMG_%04d.JPG", "%d-holiday", "scan %d.bmp",
                                         "a rather long file name for entry %d.jpeg", "DSC%05d.jpg", "%d"};
  // The listing replaces whatever the table held; its storage is reused.
  table->held = 0;
  table->nameBytes = 0;
  char name[FolderNameBytes];
  for (int n = 1; n <= entries; n++) {
    const int pattern = n % 6;
    std::snprintf(name, sizeof name, patterns[pattern], n);
    AppendEntry(table, name, pattern == 1 || pattern == 5 ? 0 : 1);
  }
  table->count = table->held;
}
