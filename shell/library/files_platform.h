#pragma once
// File-system and folder-browser services for the folder model and the picture loader.
#include <cstdint>

#include "shell/library/paths.h"

// ---- Implemented per platform (win32/files_win32.cpp, fake/fake_files.cpp) ----

// Makes path the process's current directory; 1 on success.
int SetCurrentFolder(const char* path);
// Copies the current directory into out and returns its length. When it does not fit in capacity - 1
// bytes (or cannot be read) out becomes empty and the result is 0: a cut path would name another folder.
int GetCurrentFolder(char* out, int capacity);

// A search of the current directory with the pattern "*.*". name receives each entry's bare name.
struct FolderSearch;
FolderSearch* BeginFolderSearch(char name[PathLimit]);   // null when nothing is found
int NextFolderEntry(FolderSearch* search, char name[PathLimit]);
void EndFolderSearch(FolderSearch* search);
// Attributes of a name relative to the current directory: 1 folder, 0 anything else, -1 query failed.
int QueryIsFolder(const char* name);
// Reads up to count bytes of the file at path from offset into out, sharing the file with every other
// reader and writer: the count read (0 at or past the end), or -1 when it cannot be opened or read.
int ReadFileBytes(const char* path, int64_t offset, uint8_t* out, int count);
// The size in bytes and the last-write time (in the platform's own units; only compared for equality) of
// the file at the full path: 1 on success, 0 for a missing entry, a folder or a failed query. Like
// ReadFileBytes, any thread may call it: the grid's decode workers read pictures beside the main loop.
int QueryFileStamp(const char* path, int64_t* size, int64_t* write_time);

// A watch on one folder's names: it tells whether an entry may have been added, removed or renamed there
// since it was made (the platform's change notification), so that a listing of an unchanged folder need
// not be read again. Changes inside the entries (a file rewritten) are not its concern. Main thread only.
struct FolderWatch;
// Starts watching path; null when the platform cannot watch it (every later question is then "changed").
FolderWatch* WatchFolder(const char* path);
// 1 when the folder may have changed since the watch was made (or the watch cannot tell), else 0.
int FolderMayHaveChanged(FolderWatch* watch);
void EndFolderWatch(FolderWatch* watch);

enum BrowseResult { BrowseCancelled = 0, BrowseChosen = 1, BrowseChosenWithoutPath = 2 };
// Shows the folder browser ("Select a directory"). On BrowseChosen, path holds the chosen folder
// (at most 259 characters); on BrowseChosenWithoutPath it may hold anything, including an empty string.
int BrowseForFolder(char* path, int capacity);
