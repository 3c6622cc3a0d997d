#pragma once
// The native test double of files_platform.h: an in-memory tree of folders and files with Windows-style
// paths ("D:\photos\2019"), a current directory, and a scripted folder browser.
//
// - Paths compare without regard to ASCII case and may end with a backslash or not; "D:" and "D:\" are
//   the same drive root. A relative name is resolved against the current directory, with "." and "..".
// - A folder lists its entries in insertion order. Like Wine (and NTFS), a folder other than a drive root
//   lists "." and ".." first; set FakeFiles.listDots = false to leave them out.
// - The tree is created with FakeAddFolder / FakeAddFile, which create missing parent folders.
// - A folder watch (WatchFolder) reports a change after any change of the tree anywhere, and after a change
//   of listDots: more often than the platform's, never less.
// - The decoder double (fake_decoder.cpp) reads file contents through FakeReadFile.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint32_t FakeAttributeReadOnly = 0x1;
constexpr uint32_t FakeAttributeHidden = 0x2;
constexpr uint32_t FakeAttributeSystem = 0x4;
constexpr uint32_t FakeAttributeDirectory = 0x10;
constexpr uint32_t FakeAttributeArchive = 0x20;

// One scripted answer of the folder browser (BrowseResult and, for BrowseChosen, the chosen path).
struct FakeBrowseStep {
  int result;
  std::string path;
  // Runs while the browser is shown, as the user's input to it would (for example the input hooks
  // recording a key that the dialog consumes).
  std::function<void()> whileShown = nullptr;
};

struct FakeFileState {
  bool listDots = true;
  // Answers for the next folder browsers, consumed in order; with none left the browser is cancelled.
  std::vector<FakeBrowseStep> browseScript;
  int browsersShown = 0;
  int searchesOpen = 0;               // BeginFolderSearch results not yet ended (a leak shows here)
  int searchesBegun = 0;              // every BeginFolderSearch: how often a folder was read
  int watchesOpen = 0;                // WatchFolder results not yet ended
  int setCurrentCalls = 0;
  int currentReads = 0;               // GetCurrentFolder calls
  int stampQueries = 0;               // QueryFileStamp calls, from any thread (counted under the tree's lock)
  std::vector<std::string> filesRead; // every path FakeReadFile was asked for, as given
  int headerReads = 0;                // ReadFileBytes calls that reached a file
  std::vector<int> codecsAsked;       // the PictureCodec of every decode the decoder double was asked for
};

extern FakeFileState FakeFiles;

// Empties the tree, clears the current directory and the browser script.
void ResetFakeFiles();

// Adds a folder (and its missing parents). attributes are added to FakeAttributeDirectory.
void FakeAddFolder(const char* path, uint32_t attributes = 0);
// Adds or replaces a file with the given contents (missing parent folders are created).
void FakeAddFile(const char* path, const std::vector<uint8_t>& contents = {}, uint32_t attributes = 0);
// Removes an entry and everything below it (a folder that vanishes while the shell lists it).
void FakeRemove(const char* path);
// Gives an entry another name in the same folder; it keeps its place in the enumeration.
void FakeRename(const char* path, const char* new_name);
// From now on QueryIsFolder on this entry fails (as GetFileAttributesA does for access denied).
void FakeFailAttributeQuery(const char* path);
// The current directory as the shell would read it; empty before the first SetCurrentFolder.
std::string FakeCurrentFolder();

// The decoder's way into the tree; false for a missing entry or a folder. Records the request.
bool FakeReadFile(const char* path, std::vector<uint8_t>* contents);
