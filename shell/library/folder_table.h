#pragma once
// The listing of the browsed folder: entries numbered from 1, slot 0 never used.
#include <cstdint>

constexpr int FolderSlots = 3000;          // slots 0..2999, so at most 2999 entries
constexpr int FolderMaxEntries = FolderSlots - 1;
constexpr int FolderNameBytes = 260;       // 259 characters and the terminator

struct FolderTable {
  char (*names)[FolderNameBytes];  // FolderSlots name buffers, allocated once at start-up
  int32_t* isFile;                 // FolderSlots flags: 0 = a folder that can be entered, 1 = anything else
  int32_t count;                   // entries found by the last scan, 0..2999
};
