// Filling the FolderTable from the current directory, and the rescan of the browsed folder around it.
#include <cstdio>
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"

namespace {
int listing_reads = 0;
}  // namespace

int ListingReads() { return listing_reads; }

int ScanFolder() {
  listing_reads++;
  ::FolderTable& table = App.FolderTable;
  // Start-up gives the table its storage; before that there is nothing to fill.
  if (!FolderTableReady(table)) {
    table.count = 0;
    table.cut = 0;
    return 0;
  }
  // The new listing fills storage of its own, so that the old one stays whole until it is replaced: a
  // failure to grow ends the scan with the entries found so far and loses none the table held. It starts
  // with room for a listing like the one before it, so that a rescan of the same folder grows nothing.
  FolderTable next = {};
  if (!ReserveFolderTable(&next, table.held + 1, table.nameBytes)) {
    table.count = 0;
    table.cut = 1;
    return 0;
  }
  // 1. Search the current directory; nothing found gives an empty listing.
  char name[FolderNameBytes];
  FolderSearch* search = BeginFolderSearch(name);
  int cut = 0;
  if (search) {
    // 2-3. Number every entry from 1 in enumeration order, up to the limit.
    do {
      name[FolderNameBytes - 1] = 0;
      // A failed attribute query (-1) counts as a file.
      const int32_t is_file = QueryIsFolder(name) == 1 ? 0 : 1;
      if (!AppendEntry(&next, name, is_file)) {
        cut = 1;
        break;
      }
    } while (NextFolderEntry(search, name));
    EndFolderSearch(search);
  }
  // 4. Entries above the count keep what earlier scans left there: the old listing's tail follows. Memory
  //    that cannot be had for it only loses those leftovers.
  const int32_t stored = next.held;
  for (int32_t entry = stored + 1; entry <= table.held; entry++)
    if (!AppendEntry(&next, EntryName(table, entry), EntryIsFile(table, entry))) break;
  ReleaseFolderTable(&table);
  table = next;
  table.count = stored;
  table.cut = cut;
  return stored;
}

namespace {

// The watch on the folder the listing was last read from, made just before that read: a change while the
// folder is read shows at the next look.
FolderWatch* listing_watch = nullptr;
char watched_folder[FolderPathBytes] = {};

void ForgetWatch() {
  EndFolderWatch(listing_watch);
  listing_watch = nullptr;
  watched_folder[0] = 0;
}

}  // namespace

void RescanBrowsedFolder() {
  ForgetWatch();
  if (SetCurrentFolder(App.BrowsedFolder)) {
    listing_watch = WatchFolder(App.BrowsedFolder);
    if (listing_watch) std::snprintf(watched_folder, sizeof watched_folder, "%s", App.BrowsedFolder);
    ScanFolder();
  } else {
    App.FolderTable.count = 0;
    App.FolderTable.cut = 0;
  }
  SetCurrentFolder(App.ProgramFolder);
}

int RescanBrowsedFolderIfChanged() {
  // The listing stands when it was read from this folder, the folder is still there, and no name in it
  // has changed since; anything else (no watch, another folder, a table without storage) reads it.
  if (listing_watch && FolderTableReady(App.FolderTable) &&
      std::strncmp(watched_folder, App.BrowsedFolder, sizeof watched_folder) == 0 &&
      !FolderMayHaveChanged(listing_watch)) {
    const int there = SetCurrentFolder(App.BrowsedFolder);
    SetCurrentFolder(App.ProgramFolder);
    if (there) return 0;
  }
  RescanBrowsedFolder();
  return 1;
}

void ForgetBrowsedFolderWatch() { ForgetWatch(); }

int IsListedEntry(int entry) {
  return FolderTableReady(App.FolderTable) && entry >= 1 && entry <= App.FolderTable.count;
}
