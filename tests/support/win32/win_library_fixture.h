#pragma once
// Windows-side tests of the library: a fresh AppState with a picture store and folder table, and a
// private temporary folder of real files that is removed afterwards. COM is initialised once for the
// whole program (com_environment.cpp), as the shell's entry point does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/app/app_state.h"
#include "shell/library/files_platform.h"

class WinLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    // The tests' store is far smaller than the shell's 400,000,000 bytes: 16 MB holds every fixture.
    App.Loader.pixels = static_cast<uint8_t*>(std::calloc(16u << 20, 1));
    ReserveFolderTable(&App.FolderTable);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    static int serial = 0;
    root = std::string(temp) + "varnholt_library_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(++serial);
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr)) << root;
    program = root + "\\program";
    CreateDirectoryA(program.c_str(), nullptr);
    std::snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", program.c_str());
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", program.c_str());
    std::snprintf(App.FallbackFolder, sizeof App.FallbackFolder, "%s", program.c_str());
    ASSERT_EQ(SetCurrentFolder(App.ProgramFolder), 1);
  }
  void TearDown() override {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    SetCurrentDirectoryA(temp);
    RemoveTree(root);
    ResetAppState();
  }

  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // A file of the host's (a fixture of the source tree, through SourcePath), whole; empty when unreadable.
  static std::vector<uint8_t> ReadHostFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
  }
  static std::string CurrentFolder() {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    return current;
  }
  // The source tree as the Windows side sees it (Wine maps the Linux root to Z:).
  static std::string SourcePath(const char* relative) {
    std::string path = VARNHOLT_SOURCE_DIR;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    path += "/";
    path += relative;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  static void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL | (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else
          DeleteFileA(path.c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
  }

  std::string root;     // the private temporary folder
  std::string program;  // root\program, the ProgramFolder of the test
};
