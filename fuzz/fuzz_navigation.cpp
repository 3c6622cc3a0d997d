// Going up and entering folders from any BrowsedFolder (up to the 2999 characters its array holds) with any
// entry names (up to the 259 characters a listed name holds), in the in-memory file system, in any order,
// with a scripted folder browser.
//
// After every step:
// - the folder strings are terminated inside their 3000 bytes and ProgramFolder is current again;
// - no folder search is left open, and the count stays within the entries the table holds and its limit;
// - EnterFolder(k) gives exactly BrowsedFolder (without one trailing backslash) + "\" + name + "\" when k is
//   listed and that fits 259 characters, and otherwise changes nothing at all;
// - GoUp cuts back to the previous backslash, and when only a drive's top level would be left it shows the
//   folder browser instead, after which BrowsedFolder equals FallbackFolder (both become the chosen folder,
//   or the fallback stays).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/app/app_state.h"
#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

constexpr char ProgramFolder[] = "C:\\prog";
constexpr char StartFolder[] = "C:\\start";

// The listing's first storage, as the shell gives it at start-up.
void UseFolderTable() { ReserveFolderTable(&App.FolderTable); }

void SetFolderString(char* target, const std::string& text) {
  std::snprintf(target, FolderPathBytes, "%s", text.c_str());
}

bool Terminated(const char* folder) { return std::memchr(folder, 0, FolderPathBytes) != nullptr; }

// What every step must leave behind.
void RequireSteadyState() {
  Require(Terminated(App.BrowsedFolder) && Terminated(App.FallbackFolder) && Terminated(App.ProgramFolder),
          "folder strings terminated");
  Require(std::strcmp(App.ProgramFolder, ProgramFolder) == 0, "ProgramFolder never changes");
  Require(FakeCurrentFolder() == ProgramFolder, "ProgramFolder is current between operations");
  Require(FakeFiles.searchesOpen == 0, "every folder search is ended");
  Require(App.FolderTable.count >= 0 && App.FolderTable.count <= App.FolderTable.held &&
              App.FolderTable.held <= FolderEntryLimit,
          "count within 0..held, held within the limit");
  for (int entry = 1; entry <= App.FolderTable.held; ++entry)
    Require(std::strlen(EntryName(App.FolderTable, entry)) < FolderNameBytes, "names terminated within 259 bytes");
}

void CheckEnterFolder(int entry) {
  const std::string before = App.BrowsedFolder;
  const bool listed = entry >= 1 && entry <= App.FolderTable.count;
  std::string expected;
  // The path is joined as every path is (JoinPath): nothing is entered from no folder, nor into a name
  // that is empty.
  const bool joinable = listed && !before.empty() && EntryName(App.FolderTable, entry)[0] != 0;
  if (joinable) {
    std::string base = before;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    expected = base + "\\" + EntryName(App.FolderTable, entry) + "\\";
  }
  const int32_t selection = App.Selection, count = App.FolderTable.count;
  EnterFolder(entry);
  if (joinable && expected.size() <= 259) {
    Require(App.BrowsedFolder == expected, "entered folder is base\\name\\");
    Require(App.Selection == 1 && App.ListView == 1 && App.RescanRequested == 1, "a folder change shows entry 1");
  } else {
    Require(App.BrowsedFolder == before, "a refused entry leaves BrowsedFolder alone");
    Require(App.Selection == selection && App.FolderTable.count == count, "a refused entry changes nothing");
  }
}

void CheckGoUp() {
  // The parent as the folder model defines it, computed on a std::string.
  std::string parent = App.BrowsedFolder;
  if (!parent.empty()) parent.pop_back();
  if (parent.size() > 2)
    while (parent.size() > 3 && parent.back() != '\\') parent.pop_back();
  const bool needs_browser = parent.size() <= 3;
  const int browsers = FakeFiles.browsersShown;
  GoUp();
  Require((FakeFiles.browsersShown == browsers + 1) == needs_browser, "the browser only at a drive's top level");
  if (needs_browser) {
    Require(std::strcmp(App.BrowsedFolder, App.FallbackFolder) == 0, "after the browser, the fallback is listed");
  } else {
    Require(App.BrowsedFolder == parent, "going up cuts back to the previous backslash");
  }
  Require(App.Selection == 1 && App.ListView == 1 && App.RescanRequested == 1, "a folder change shows entry 1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);

  // 1. A fresh shell state and file system: the program and start folders exist.
  ResetAppState();
  ResetFakeFiles();
  UseFolderTable();
  FakeAddFolder(ProgramFolder);
  FakeAddFolder(StartFolder);
  SetFolderString(App.ProgramFolder, ProgramFolder);
  SetFolderString(App.FallbackFolder, StartFolder);
  SetCurrentFolder(ProgramFolder);

  // 2. Any browsed folder; when it names a drive path, it exists on disk too, so rescans list it.
  const std::string browsed = input.ConsumeRandomLengthString(FolderPathBytes - 1).c_str();
  SetFolderString(App.BrowsedFolder, browsed);
  if (browsed.size() >= 2 && browsed[1] == ':') FakeAddFolder(browsed.c_str());

  // 3. A listing of up to 6 entries with names of any length up to 259 characters; the folder
  //    entries exist as subfolders, so entering them lists something.
  const int count = input.ConsumeIntegralInRange<int>(0, 6);
  for (int entry = 1; entry <= count; ++entry) {
    std::string name = input.ConsumeRandomLengthString(FolderNameBytes + 40).c_str();
    if (name.size() > FolderNameBytes - 1) name.resize(FolderNameBytes - 1);
    AppendEntry(&App.FolderTable, name.c_str(), input.ConsumeBool() ? 1 : 0);
    if (browsed.size() >= 2 && browsed[1] == ':' && !name.empty())
      FakeAddFolder((browsed + "\\" + name).c_str());
  }
  App.FolderTable.count = App.FolderTable.held;

  // 4. What the folder browser will answer, twice at most (then it is cancelled).
  for (int step = input.ConsumeIntegralInRange<int>(0, 2); step > 0; --step) {
    const int result = input.ConsumeIntegralInRange<int>(BrowseCancelled, BrowseChosenWithoutPath);
    const std::string path = input.ConsumeRandomLengthString(300).c_str();
    FakeFiles.browseScript.push_back({result, path});
    if (path.size() >= 2 && path[1] == ':') FakeAddFolder(path.c_str());
  }

  // 5. Up to 8 steps of going up and entering entries (listed or not).
  RequireSteadyState();
  for (int step = input.ConsumeIntegralInRange<int>(1, 8); step > 0 && input.remaining_bytes() > 0; --step) {
    if (input.ConsumeBool()) {
      CheckGoUp();
    } else {
      // Mostly the listed entries and their neighbours; now and then one far outside the listing.
      const bool far = input.ConsumeIntegralInRange<int>(0, 15) == 0;
      CheckEnterFolder(far ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange<int>(-1, 7));
    }
    RequireSteadyState();
  }
  return 0;
}
