// Filling the FolderTable from the current directory, and the rescan of the browsed folder around it.
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"

int ScanFolder() {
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

void RescanBrowsedFolder() {
  if (SetCurrentFolder(App.BrowsedFolder)) {
    ScanFolder();
  } else {
    App.FolderTable.count = 0;
    App.FolderTable.cut = 0;
  }
  SetCurrentFolder(App.ProgramFolder);
}

int IsListedEntry(int entry) {
  return FolderTableReady(App.FolderTable) && entry >= 1 && entry <= App.FolderTable.count;
}
