#pragma once
// The listing of the browsed folder: entries numbered from 1 in enumeration order, "." and ".." included.
//
// The table grows with the folder. Its names lie one after another, each with its terminator, in one block
// of bytes, and each entry keeps the offset of its name and its flag, so a listing costs about the length of
// its names plus five bytes an entry. A scan fills a listing of its own and then takes the place of the old
// one (shell/library/scan_folder.cpp); entries above `count` keep the names and flags that earlier, longer
// scans left there, as they always did.
//
// Memory stays bounded in a 32-bit process: a listing holds at most FolderEntryLimit entries. A folder with
// more shows its first FolderEntryLimit entries, and `cut` says so; the same happens, at whatever count was
// reached, when memory for a longer listing cannot be had. With names of the longest kind (259 bytes) a full
// listing takes about 80 MB, and while a scan runs the old listing is still there: about 160 MB, and up to
// about 210 MB in the moment the new block of names grows by half (a rescan of the same folder starts with
// room for it and grows nothing). Beside the 400,000,000-byte picture store, the decode workers' 384 MiB,
// the cell cache's 64 MiB and the frame buffers, that stays inside the three quarters of the
// large-address-aware 2 GB the shell allows itself. Real folders (a phone's camera folder holds tens of
// thousands of photos, with names of 12 to 30 bytes) take a few megabytes.
//
// Only the main loop's thread reads or writes the table.
#include <cstdint>

#include "shell/library/paths.h"

constexpr int FolderNameBytes = PathLimit;     // a name as the platform returns it: 259 bytes and the terminator
constexpr int32_t FolderEntryLimit = 300000;   // the most entries a listing holds (documented above)

struct FolderTable {
  char* nameBlock;          // the held names, each with its terminator, one after another
  uint32_t nameBytes;       // bytes of nameBlock in use
  uint32_t nameRoom;        // bytes allocated for nameBlock
  uint32_t* nameStart;      // per entry number: where its name starts in nameBlock (element 0 unused)
  int8_t* fileFlags;        // per entry number: 0 = a folder that can be entered, 1 = anything else
  int32_t entryRoom;        // elements allocated in nameStart and fileFlags
  int32_t held;             // entries whose names are kept: count, and above it what longer scans left
  int32_t count;            // entries found by the last scan, 0..FolderEntryLimit
  int32_t cut;              // 1 when the last scan stopped before the end of the folder (limit or memory)
};

// ---- Implemented once (folder_table.cpp) ----

// Gives the table its first storage (start-up), with room for at least `entries` entry numbers and
// `name_bytes` bytes of names when that much can be had (a head start; the table grows past it); 1 on
// success. Until then scans list nothing.
int ReserveFolderTable(FolderTable* table, int32_t entries = 0, uint32_t name_bytes = 0);
// Frees the storage; the table is then as before ReserveFolderTable.
void ReleaseFolderTable(FolderTable* table);
// 1 when the table has storage to list into.
int FolderTableReady(const FolderTable& table);

// The name of entry `entry` (1..held), or an empty text for any other number.
const char* EntryName(const FolderTable& table, int32_t entry);
// The flag of entry `entry` (1..held): 0 for a folder, 1 for anything else; 0 for any other number.
int32_t EntryIsFile(const FolderTable& table, int32_t entry);

// Appends an entry with the next number (held + 1); the name is cut to FolderNameBytes - 1 bytes, or fewer
// where that would split a letter. 0 (and
// nothing changes) when the table is full or more memory cannot be had.
int AppendEntry(FolderTable* table, const char* name, int32_t is_file);
// A number that changes with every change of any table's storage or entries (reserve, append, release):
// a screen drawn from App.FolderTable keeps it to tell whether the listing may have changed since.
uint32_t FolderTableChanges();
// Bytes the table's storage takes (allocated, not only in use).
int64_t FolderTableBytes(const FolderTable& table);
// From now on a table may not grow past `bytes` of storage, as if the memory could not be had; a negative
// value lifts the cap (the default). Tests use it to see a failed growth.
void CapFolderTableMemory(int64_t bytes);
