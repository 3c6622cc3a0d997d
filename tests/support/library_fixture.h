#pragma once
// A fresh shell with the folder table, a picture store and an empty fake file system for every test.
// The program folder is C:\Varnholt and is current, as between the shell's operations.
#include <cstdio>
#include <string>

#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "tests/support/shell_fixture.h"

class LibraryTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetFakeFiles();
    UseFolderAndPictureStore();
    FakeAddFolder("C:\\Varnholt");
    SetFolders("C:\\Varnholt");
    SetCurrentFolder(App.ProgramFolder);
  }
  void TearDown() override {
    ShellTest::TearDown();
    ResetFakeFiles();
  }
  // ProgramFolder, BrowsedFolder and FallbackFolder as start-up leaves them.
  static void SetFolders(const char* start) {
    snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", start);
    snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", start);
    snprintf(App.FallbackFolder, sizeof App.FallbackFolder, "%s", start);
  }
  static std::string Name(int entry) { return EntryName(App.FolderTable, entry); }
};
