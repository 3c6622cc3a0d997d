// Placeholder bodies until this part is built.
#include "shell/library/files_platform.h"

int SetCurrentFolder(const char*) { return 1; }
int GetCurrentFolder(char* out, int) { out[0] = 0; return 0; }
FolderSearch* BeginFolderSearch(char*) { return nullptr; }
int NextFolderEntry(FolderSearch*, char*) { return 0; }
void EndFolderSearch(FolderSearch*) {}
int QueryIsFolder(const char*) { return -1; }
int BrowseForFolder(char*, int) { return BrowseCancelled; }
