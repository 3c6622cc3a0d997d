// The selected entry's picture for the list's small preview, and loading a picture of the browsed folder.
#include "shell/app/app_state.h"
#include "shell/library/files_platform.h"
#include "shell/library/folder_table.h"
#include "shell/library/folders.h"

int LoadFromBrowsedFolder(const char* name) {
  // Loading with some other folder current would show a same-named picture of that folder.
  int loaded = 0;
  if (SetCurrentFolder(App.BrowsedFolder)) loaded = App.Loader.LoadPicture(name, &App.PictureInfo);
  SetCurrentFolder(App.ProgramFolder);
  return loaded;
}

void ShowSelectedPicture() {
  App.PreviewShown = 0;
  // A rescan that found fewer entries leaves Selection where it was; slots above the count hold names
  // of earlier listings, so such a selection shows no picture.
  if (!IsListedEntry(App.Selection)) return;
  const char* name = EntryName(App.FolderTable, App.Selection);
  // Classification reads only the name, so it needs no change of directory.
  App.Loader.ClassifyPicture(name, &App.PictureInfo);
  if (App.Loader.accepted != 1) return;
  if (LoadFromBrowsedFolder(name) == 1) App.PreviewShown = 1;
}
