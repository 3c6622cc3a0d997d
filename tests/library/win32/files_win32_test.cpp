// Folder enumeration, attributes, the current directory and the real folder browser under Wine.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/library/folders.h"
#include "tests/support/win32/win_library_fixture.h"

namespace {

class FilesTest : public WinLibraryTest {
 protected:
  static void MakeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    CloseHandle(file);
  }
  void Browse(const std::string& folder) {
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", folder.c_str());
    RescanBrowsedFolder();
  }
  static std::string Name(int entry) { return EntryName(App.FolderTable, entry); }
};

TEST_F(FilesTest, AFolderOf5000EntriesIsListedWholeInEnumerationOrder) {
  std::string many = root + "\\many";
  CreateDirectoryA(many.c_str(), nullptr);
  for (int i = 0; i < 5000; i++) MakeFile(many + "\\entry" + std::to_string(i * 7919 % 5000) + ".dat");
  // The order the platform returns, whatever it is (Windows: the file system's; Wine: sorted).
  std::vector<std::string> expected;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((many + "\\*.*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do expected.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  ASSERT_EQ(expected.size(), 5002u);

  Browse(many);
  ASSERT_EQ(App.FolderTable.count, 5002);
  EXPECT_EQ(App.FolderTable.cut, 0);
  for (int entry = 1; entry <= 5002; entry++) ASSERT_EQ(Name(entry), expected[entry - 1]) << entry;
  EXPECT_EQ(CurrentFolder(), program);
}

TEST_F(FilesTest, FoldersWithAnyAttributesAreFoldersAndDotsAreListed) {
  std::string photos = root + "\\photos";
  CreateDirectoryA(photos.c_str(), nullptr);
  MakeFile(photos + "\\plain.txt");
  struct Case {
    const char* name;
    DWORD attributes;
  } folders[] = {{"readonly", FILE_ATTRIBUTE_READONLY}, {"hidden", FILE_ATTRIBUTE_HIDDEN},
                 {"system", FILE_ATTRIBUTE_SYSTEM},     {"archive", FILE_ATTRIBUTE_ARCHIVE}};
  for (const Case& c : folders) {
    std::string path = photos + "\\" + c.name;
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    SetFileAttributesA(path.c_str(), c.attributes);
  }
  Browse(photos);
  ASSERT_EQ(App.FolderTable.count, 7);
  int dots = 0;
  for (int entry = 1; entry <= 7; entry++) {
    std::string name = Name(entry);
    bool is_plain_file = name == "plain.txt";
    EXPECT_EQ(EntryIsFile(App.FolderTable, entry), is_plain_file ? 1 : 0) << name;
    if (name == "." || name == "..") dots++;
  }
  EXPECT_EQ(dots, 2);
  // A hidden folder is entered like any other.
  for (int entry = 1; entry <= 7; entry++)
    if (Name(entry) == "hidden") {
      App.Selection = entry;
      EnterFolder(entry);
    }
  EXPECT_EQ(std::string(App.BrowsedFolder), photos + "\\hidden\\");
  EXPECT_EQ(App.FolderTable.count, 2);  // its "." and ".."
  EXPECT_EQ(CurrentFolder(), program);
}

TEST_F(FilesTest, AVanishedFolderListsNothingAndAnEmptyOneOnlyItsDots) {
  std::string empty = root + "\\empty";
  CreateDirectoryA(empty.c_str(), nullptr);
  Browse(empty);
  EXPECT_EQ(App.FolderTable.count, 2);
  Browse(root + "\\gone");
  EXPECT_EQ(App.FolderTable.count, 0);
  EXPECT_EQ(CurrentFolder(), program);
}

TEST_F(FilesTest, TheCurrentFolderIsReadWholeOrNotAtAll) {
  char buffer[260];
  int length = GetCurrentFolder(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), program);
  EXPECT_EQ(length, static_cast<int>(program.size()));
  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(GetCurrentFolder(small, sizeof small), 0);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(SetCurrentFolder((root + "\\gone").c_str()), 0);
  EXPECT_EQ(CurrentFolder(), program);
}

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM parameter) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char class_name[16] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  if (process == GetCurrentProcessId() && std::strcmp(class_name, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
  }
  return TRUE;
}

// Finds a dialog (class #32770) of this process and cancels it, as a person pressing Cancel would.
bool CancelOwnDialog() {
  HWND dialog = nullptr;
  EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return false;
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return true;
}

TEST_F(FilesTest, CancellingTheRealFolderBrowserListsTheFallbackFolder) {
  std::string fallback = root + "\\fallback";
  CreateDirectoryA(fallback.c_str(), nullptr);
  MakeFile(fallback + "\\only.txt");
  std::snprintf(App.FallbackFolder, sizeof App.FallbackFolder, "%s", fallback.c_str());
  // Two levels below the temporary folder's drive root is not a drive's top level: go up from X:\a\ instead.
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%.3sfolder\\", root.c_str());

  std::atomic<bool> cancelled{false};
  std::thread canceller([&cancelled] {
    // Generous: under emulation the dialog can take many seconds to appear.
    for (int attempt = 0; attempt < 1200 && !cancelled; attempt++) {
      if (CancelOwnDialog()) cancelled = true;
      Sleep(100);
    }
  });
  GoUp();
  canceller.join();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(std::string(App.BrowsedFolder), fallback);
  ASSERT_EQ(App.FolderTable.count, 3);
  bool listed = false;
  for (int entry = 1; entry <= 3; entry++) listed = listed || Name(entry) == "only.txt";
  EXPECT_TRUE(listed);
  EXPECT_EQ(CurrentFolder(), program);
}

}  // namespace

namespace {

// The grid's rescan reads the folder again after a name in it was added, removed or renamed (by this
// process or another; here through the same calls), and only then; a file rewritten in place is no change
// of the listing.
TEST_F(FilesTest, TheGridsRescanReadsTheFolderAgainOnlyAfterANameChanged) {
  std::string photos = root + "\\watched";
  CreateDirectoryA(photos.c_str(), nullptr);
  MakeFile(photos + "\\a.jpg");
  MakeFile(photos + "\\b.jpg");
  Browse(photos);
  ASSERT_EQ(App.FolderTable.count, 4);
  // Change notifications arrive asynchronously under Wine: a change shows within a moment.
  auto reread_within = [&](int milliseconds) {
    for (int waited = 0; waited <= milliseconds; waited += 20) {
      if (RescanBrowsedFolderIfChanged()) return true;
      Sleep(20);
    }
    return false;
  };
  EXPECT_FALSE(reread_within(300)) << "an unchanged folder was read again";

  HANDLE file = CreateFileA((photos + "\\a.jpg").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, "data", 4, &written, nullptr);
  CloseHandle(file);
  EXPECT_FALSE(reread_within(300)) << "a rewritten file made the listing be read again";

  struct Change {
    const char* what;
    std::function<void()> make;
    const char* listed;     // a name the listing must now hold
    const char* unlisted;   // a name it must no longer hold
  };
  const Change changes[] = {
      {"added", [&] { MakeFile(photos + "\\c.jpg"); }, "c.jpg", nullptr},
      {"removed", [&] { DeleteFileA((photos + "\\b.jpg").c_str()); }, nullptr, "b.jpg"},
      {"renamed", [&] { MoveFileA((photos + "\\a.jpg").c_str(), (photos + "\\z.jpg").c_str()); }, "z.jpg", "a.jpg"},
      {"a folder added", [&] { CreateDirectoryA((photos + "\\sub").c_str(), nullptr); }, "sub", nullptr},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    ASSERT_TRUE(reread_within(2000)) << "the change did not make the folder be read again";
    std::vector<std::string> names;
    for (int entry = 1; entry <= App.FolderTable.count; entry++) names.push_back(Name(entry));
    if (change.listed) {
      EXPECT_NE(std::find(names.begin(), names.end(), change.listed), names.end());
    }
    if (change.unlisted) {
      EXPECT_EQ(std::find(names.begin(), names.end(), change.unlisted), names.end());
    }
    EXPECT_FALSE(reread_within(200)) << "read again without a further change";
    EXPECT_EQ(CurrentFolder(), program);
  }

  // Another folder browsed is always read.
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", root.c_str());
  EXPECT_EQ(RescanBrowsedFolderIfChanged(), 1);
}

}  // namespace
