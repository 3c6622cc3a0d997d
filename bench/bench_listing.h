#pragma once
// The listing both benchmark programs time the list screen with: 2999 entries (the most a FolderTable
// holds) with names of the lengths a photo folder has, camera files, dated folders and the odd long title.
#include <cstdio>

#include "shell/library/folder_table.h"

constexpr int BenchListEntries = FolderMaxEntries;

inline void FillBenchListing(::FolderTable* table) {
  static const char* const patterns[] = {"IMG_%04d.JPG", "%d-holiday", "scan %d.bmp",
                                         "a rather long file name for entry %d.jpeg", "DSC%05d.jpg", "%d"};
  for (int n = 1; n <= BenchListEntries; n++) {
    const int pattern = n % 6;
    std::snprintf(table->names[n], FolderNameBytes, patterns[pattern], n);
    table->isFile[n] = pattern == 1 || pattern == 5 ? 0 : 1;
  }
  table->count = BenchListEntries;
}
