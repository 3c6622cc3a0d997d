// Names in any script with UTF-8 as the process's ANSI code page (set by the programs' manifests, and by
// this test program's): the folder listing returns UTF-8 names, pictures with such names load, folders
// with such names are entered and left, and the player's command line carries such a path intact.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "player/launch_protocol.h"
#include "shell/app/app_state.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/library/launch_command.h"

namespace {

const char Cafe[] = "caf\xC3\xA9.jpg";                              // café.jpg
const char Japan[] = "\xE6\x97\xA5\xE6\x9C\xAC.bmp";                // 日本.bmp
// The literals are split because a hex escape takes in every hex digit that follows: "\xAF" joined
// to "c" would be read as one escape too large for a char. The "ana" in the next name needs the
// same break.
const char Folder[] = "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9";  // Ünïcödé
const char Song[] = "ma\xC3\xB1" "ana song.wav";                    // mañana song.wav

// The length of -1 makes the terminator part of the conversion, so `out` can be read as a string.
// Text that fails to convert or needs more than 1024 units gives an empty string.
std::wstring Wide(const std::string& utf8) {
  wchar_t out[1024];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out, 1024);
  return n > 0 ? std::wstring(out) : std::wstring();
}

std::vector<char> ReadFixture(const char* name) {
  std::string path = std::string(VARNHOLT_SOURCE_DIR) + "/tests/fixtures/library/" + name;
  std::vector<char> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

// Returns void because a failed ASSERT leaves only the function it stands in; the caller carries
// on.
void WriteFileW(const std::wstring& path, const void* data, size_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
}

// A 2 x 1 24-bit BMP: a red and a green pixel.
std::vector<unsigned char> TinyBmp() {
  // 54 header bytes plus one row: 2 pixels x 3 bytes = 6, padded to 8, makes 62. Multi-byte fields
  // are little-endian and each value here fits its lowest byte, so the zero fill supplies the
  // rest.
  std::vector<unsigned char> bmp(62, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[2] = 62;
  bmp[10] = 54;
  bmp[14] = 40;
  bmp[18] = 2;
  bmp[22] = 1;
  bmp[26] = 1;
  bmp[28] = 24;
  bmp[34] = 8;
  const unsigned char pixels[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // B, G, R per pixel; rows padded to 4
  std::memcpy(&bmp[54], pixels, 8);
  return bmp;
}

class Utf8Names : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ResetAppState();
    App.Loader.pixels = static_cast<uint8_t*>(std::calloc(1 << 20, 1));
    ReserveFolderTable(&App.FolderTable);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"varnholt-utf8-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root_.c_str(), nullptr);
    std::vector<char> jpeg = ReadFixture("baseline_16x8.jpg");
    ASSERT_FALSE(jpeg.empty());
    WriteFileW(root_ + L"\\" + Wide(Cafe), jpeg.data(), jpeg.size());
    std::vector<unsigned char> bmp = TinyBmp();
    WriteFileW(root_ + L"\\" + Wide(Japan), bmp.data(), bmp.size());
    CreateDirectoryW((root_ + L"\\" + Wide(Folder)).c_str(), nullptr);
    WriteFileW(root_ + L"\\" + Wide(Song), "RIFF", 4);

    char utf8_root[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, root_.c_str(), -1, utf8_root, sizeof utf8_root, nullptr, nullptr);
    root_utf8_ = utf8_root;
    GetCurrentFolder(App.ProgramFolder, sizeof App.ProgramFolder);
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", root_utf8_.c_str());
    std::snprintf(App.FallbackFolder, sizeof App.FallbackFolder, "%s", App.ProgramFolder);
  }

  void TearDown() override {
    // Windows does not remove a folder that is a process's current one, and a failed ASSERT can
    // end a test while still inside it.
    SetCurrentDirectoryW(L"C:\\");
    for (const char* name : {Cafe, Japan, Song}) DeleteFileW((root_ + L"\\" + Wide(name)).c_str());
    // RemoveDirectoryW takes only empty folders, so the contents go first; a test that adds a file
    // must delete it itself.
    RemoveDirectoryW((root_ + L"\\" + Wide(Folder)).c_str());
    RemoveDirectoryW(root_.c_str());
    ResetAppState();
    CoUninitialize();
  }

  // Entries count from 1, which leaves 0 to mean "not listed". The comparison is byte for byte, so
  // a name in another code page or Unicode form does not match.
  int EntryNumber(const char* name) const {
    for (int n = 1; n <= App.FolderTable.count; n++)
      if (std::strcmp(EntryName(App.FolderTable, n), name) == 0) return n;
    return 0;
  }

  std::wstring root_;
  std::string root_utf8_;
};

TEST_F(Utf8Names, TheAnsiCodePageIsUtf8) { EXPECT_EQ(GetACP(), 65001u); }

TEST_F(Utf8Names, ListingReturnsUtf8NamesAndThePicturesLoad) {
  ASSERT_EQ(SetCurrentFolder(App.BrowsedFolder), 1);
  ScanFolder();
  SetCurrentFolder(App.ProgramFolder);
  for (const char* name : {Cafe, Japan, Folder, Song}) EXPECT_GT(EntryNumber(name), 0) << name;
  EXPECT_EQ(EntryIsFile(App.FolderTable, EntryNumber(Folder)), 0);

  ASSERT_EQ(SetCurrentFolder(App.BrowsedFolder), 1);
  // A bare name resolves against the current folder, so the browsed folder must be current here.
  // The widths 16 and 2 differ, so the second check cannot pass on the first picture's leftovers.
  EXPECT_EQ(App.Loader.LoadPicture(Cafe, &App.PictureInfo), 1);
  EXPECT_EQ(App.PictureInfo.width, 16);
  EXPECT_EQ(App.Loader.LoadPicture(Japan, &App.PictureInfo), 1);
  EXPECT_EQ(App.PictureInfo.width, 2);
  EXPECT_EQ(App.Loader.pixels[0], 255);  // the red pixel, bottom row first
  SetCurrentFolder(App.ProgramFolder);
}

TEST_F(Utf8Names, ANameLongerThanTheAnsiBufferIsLeftOutNotCut) {
  // 100 characters of three UTF-8 bytes each: a valid name of 300 bytes, more than the 259 that fit.
  std::string long_name;
  for (int i = 0; i < 100; i++) long_name += "\xE6\x97\xA5";
  long_name += ".bmp";
  std::vector<unsigned char> bmp = TinyBmp();
  const std::wstring long_path = root_ + L"\\" + Wide(long_name);
  WriteFileW(long_path, bmp.data(), bmp.size());
  // Proves the long name exists on disk: it is only 104 UTF-16 units, though 304 bytes in UTF-8.
  ASSERT_NE(GetFileAttributesW(long_path.c_str()), INVALID_FILE_ATTRIBUTES);

  ASSERT_EQ(SetCurrentFolder(App.BrowsedFolder), 1);
  ScanFolder();
  for (int n = 1; n <= App.FolderTable.count; n++) {
    const char* name = EntryName(App.FolderTable, n);
    // A cut name would match no file. The lookup is relative, so the scanned folder stays current
    // until the loop ends.
    EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES) << "listed a name that names nothing: " << name;
  }
  EXPECT_GT(EntryNumber(Cafe), 0);  // the others are still listed
  SetCurrentFolder(App.ProgramFolder);
  DeleteFileW(long_path.c_str());
}

TEST_F(Utf8Names, AFolderNamedInAnotherScriptIsEnteredAndLeft) {
  ASSERT_EQ(SetCurrentFolder(App.BrowsedFolder), 1);
  ScanFolder();
  SetCurrentFolder(App.ProgramFolder);
  int entry = EntryNumber(Folder);
  ASSERT_GT(entry, 0);
  EnterFolder(entry);
  // Entering and leaving both store the path with a closing backslash, which the path from SetUp
  // lacks.
  EXPECT_EQ(std::string(App.BrowsedFolder), root_utf8_ + "\\" + Folder + "\\");
  EXPECT_GE(App.FolderTable.count, 2);  // "." and ".." of the entered folder
  GoUp();
  EXPECT_EQ(std::string(App.BrowsedFolder), root_utf8_ + "\\");
}

TEST_F(Utf8Names, ThePlayersCommandLineCarriesThePathIntact) {
  char token[LaunchBufferBytes];
  char parameters[LaunchBufferBytes];
  ASSERT_GT(BuildMediaToken(root_utf8_.c_str(), Song, token, sizeof token), 0);
  ASSERT_GT(BuildPlayerParameters(token, 0, parameters, sizeof parameters), 0);
  // The shell hands the parameters to ShellExecuteExA; the player receives them as UTF-16, converted
  // through the shell's ANSI code page.
  std::vector<wchar_t> arguments(LaunchBufferBytes);
  // UTF-16 never needs more units than UTF-8 has bytes, so the same buffer count is enough.
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, parameters, -1, arguments.data(), LaunchBufferBytes), 0);
  TokenTable* table = new TokenTable;
  LaunchArguments read = ReadLaunchArguments(reinterpret_cast<const char16_t*>(arguments.data()), *table);
  EXPECT_TRUE(read.accepted);
  EXPECT_EQ(read.loopFlag, 0);
  // The expected path comes from the wide root, not from the UTF-8 copy that was sent. The song's
  // name contains a space, so this also shows that the path stayed one argument.
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(table->slot[1])), root_ + L"\\" + Wide(Song));
  delete table;
}

}  // namespace
