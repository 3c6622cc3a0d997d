// Changing the browsed folder: up, into an entry, the folder browser.
#include <cstdio>
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/display/input.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/library/paths.h"
#include "shell/render/screens.h"

namespace {

void CopyFolder(char* target, const char* source) {
  std::snprintf(target, FolderPathBytes, "%s", source);
}

// What every folder change ends with: the grid's waiting cells dropped, a fresh listing from entry 1 on the
// list screen, and a request for the main loop to rescan once more on its next pass.
void ShowNewFolder() {
  EnterScreen(ScreenEntry::ListOfNewFolder, FolderReread::Yes);
  App.Selection = 1;
  App.RescanRequested = 1;
}

}  // namespace

void GoUp() {
  char* folder = App.BrowsedFolder;
  size_t length = strnlen(folder, FolderPathBytes - 1);
  // 1. Drop the trailing backslash, or the last letter of a name written without one.
  if (length > 0) folder[--length] = 0;
  // 2. Cut back to the previous backslash, keeping at least "D:\"; two characters or fewer stay as they are.
  if (length > 2) {
    while (length > 3 && folder[length - 1] != '\\') folder[--length] = 0;
  }
  // 3. A drive root is never listed by going up: the folder browser picks the next folder instead.
  if (length <= 3) PickFolder();
  // 4.
  ShowNewFolder();
}

void EnterFolder(int entry) {
  if (!IsListedEntry(entry)) return;
  // Build the new path aside, so a refused one leaves BrowsedFolder and the listing as they were.
  // 1.-2. The folder, one backslash, the name and a closing backslash ("D:\" gives "D:\name\"), refused
  //       when it would not fit the 259 characters the file calls take.
  char entered[PathLimit];
  const int length = JoinPath(App.BrowsedFolder, EntryName(App.FolderTable, entry), entered, sizeof entered - 1);
  if (length < 0) return;
  entered[length] = '\\';
  entered[length + 1] = 0;
  CopyFolder(App.BrowsedFolder, entered);
  // 3.
  ShowNewFolder();
}

void PickFolder() {
  char chosen[PathLimit] = {};
  int result = BrowseForFolder(chosen, sizeof chosen);
  // The browser is modal, but the system-wide hooks kept recording while it was shown: the Escape or
  // Enter that closed it, or a right-click on it, belong to the dialog and must not also act on the
  // shell when this frame goes on (Escape would end the program).
  for (int32_t& key : App.KeyState) key = 0;
  App.ClickFlag = 0;
  DiscardRecordedInput();
  if (result == BrowseChosen && chosen[0]) {
    CopyFolder(App.BrowsedFolder, chosen);
    CopyFolder(App.FallbackFolder, chosen);
  } else {
    // Cancelled, or an item with no file-system path: whatever the browser left in its buffer is not a
    // folder to list, so the fallback is used in every such case.
    CopyFolder(App.BrowsedFolder, App.FallbackFolder);
  }
}
