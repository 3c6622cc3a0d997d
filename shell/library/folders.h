#pragma once
// The folder model: scanning the browsed folder and navigating with clicks on rows and thumbnails.
// Every operation here leaves ProgramFolder as the process's current directory when it returns.

// Lists the current directory into App.FolderTable (enumeration order, at most FolderEntryLimit entries;
// FolderTable.cut tells a listing that stopped short); returns the count.
int ScanFolder();
// How many times ScanFolder has run: a listing read since a number was noted may differ from it.
int ListingReads();
// The S key on the grid, and right-clicks on thumbnails and list rows.
void HandleClick();
// Loads names[Selection] as the small preview's picture and sets PreviewShown. Drawing it is the caller's:
// each composes the list's backdrop after it (a row click, and EnterScreen's ways into the list).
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
// The grid's rescan: reads the folder as RescanBrowsedFolder does only when it may have changed since the
// listing was read (a name added, removed or renamed, as the folder watch tells, or another folder now
// browsed); 1 when it read it. A big unchanged folder then pages as fast as a small one.
int RescanBrowsedFolderIfChanged();
// Ends the listing's folder watch (shutdown, and tests starting from a fresh record).
void ForgetBrowsedFolderWatch();
// LoadPicture(name) with BrowsedFolder current; 0 without loading when it cannot be made current.
int LoadFromBrowsedFolder(const char* name);
// 1 when entry is a listed entry (1..count) of a table with storage.
int IsListedEntry(int entry);
