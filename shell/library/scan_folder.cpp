// Filling the FolderTable from the current directory, and the rescan of the browsed folder around it.
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"

int ScanFolder() {
  ::FolderTable& table = App.FolderTable;
  // Start-up allocates the storage; before that there is nothing to fill.
  if (!table.names || !table.isFile) {
    table.count = 0;
    return 0;
  }
  // 1. Search the current directory; nothing found gives an empty listing.
  char name[FolderNameBytes];
  FolderSearch* search = BeginFolderSearch(name);
  int stored = 0;
  if (search) {
    // 2-3. Number every entry from 1 in enumeration order, up to the 2999 slots above slot 0.
    do {
      name[FolderNameBytes - 1] = 0;
      int entry = ++stored;
      std::memcpy(table.names[entry], name, std::strlen(name) + 1);
      // A failed attribute query (-1) counts as a file.
      table.isFile[entry] = QueryIsFolder(name) == 1 ? 0 : 1;
    } while (stored < FolderMaxEntries && NextFolderEntry(search, name));
    EndFolderSearch(search);
  }
  // 4. Slots above the count keep what earlier scans left there.
  table.count = stored;
  return stored;
}

void RescanBrowsedFolder() {
  if (SetCurrentFolder(App.BrowsedFolder))
    ScanFolder();
  else
    App.FolderTable.count = 0;
  SetCurrentFolder(App.ProgramFolder);
}

int IsListedEntry(int entry) {
  return App.FolderTable.names && App.FolderTable.isFile && entry >= 1 && entry <= App.FolderTable.count;
}
