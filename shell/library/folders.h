#pragma once
// The folder model: scanning the browsed folder and navigating with clicks on rows and thumbnails.
// Every operation here leaves ProgramFolder as the process's current directory when it returns.

// Lists the current directory into App.FolderTable (enumeration order, at most FolderEntryLimit entries;
// FolderTable.cut tells a listing that stopped short); returns the count.
int ScanFolder();
// The S key on the grid, and right-clicks on thumbnails and list rows.
void HandleClick();
// Loads names[Selection] as the small preview's picture and sets PreviewShown.
void ShowSelectedPicture();
// The parent of BrowsedFolder; at a drive's top level the folder browser instead.
void GoUp();
// Enters entry `entry` of the listing; a path over 259 characters is refused and nothing changes.
void EnterFolder(int entry);
// The folder browser: BrowsedFolder becomes the chosen folder, or FallbackFolder when none was chosen.
void PickFolder();

// ---- Helpers shared by the files above ----
// The three steps of a rescan: BrowsedFolder current, ScanFolder, ProgramFolder current. A browsed folder
// that cannot be made current gives an empty listing rather than a listing of some other folder.
void RescanBrowsedFolder();
// LoadPicture(name) with BrowsedFolder current; 0 without loading when it cannot be made current.
int LoadFromBrowsedFolder(const char* name);
// 1 when entry is a listed entry (1..count) of a table with storage.
int IsListedEntry(int entry);
