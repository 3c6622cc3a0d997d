// ScanFolder and the rescan of the browsed folder, on the in-memory file system.
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/library/folders.h"
#include "tests/support/library_fixture.h"

namespace {

class ScanFolderTest : public LibraryTest {};

TEST_F(ScanFolderTest, ListsEveryEntryInEnumerationOrderWithDotsAndFolderFlags) {
  FakeAddFile("D:\\photos\\b.jpg");
  FakeAddFolder("D:\\photos\\Sub");
  FakeAddFile("D:\\photos\\a.txt");
  FakeAddFolder("D:\\photos\\Kept", FakeAttributeReadOnly | FakeAttributeHidden | FakeAttributeSystem |
                                        FakeAttributeArchive);
  FakeAddFile("D:\\photos\\hidden.bin", {}, FakeAttributeHidden);
  ASSERT_EQ(SetCurrentFolder("D:\\photos"), 1);
  EXPECT_EQ(ScanFolder(), 7);
  EXPECT_EQ(App.FolderTable.count, 7);
  const char* names[] = {".", "..", "b.jpg", "Sub", "a.txt", "Kept", "hidden.bin"};
  const int is_file[] = {0, 0, 1, 0, 1, 0, 1};
  for (int entry = 1; entry <= 7; entry++) {
    EXPECT_EQ(Name(entry), names[entry - 1]);
    EXPECT_EQ(App.FolderTable.isFile[entry], is_file[entry - 1]) << names[entry - 1];
  }
  EXPECT_EQ(FakeFiles.searchesOpen, 0);
}

TEST_F(ScanFolderTest, AFailedAttributeQueryCountsAsAFile) {
  FakeAddFolder("D:\\photos\\locked");
  FakeFailAttributeQuery("D:\\photos\\locked");
  FakeFiles.listDots = false;
  SetCurrentFolder("D:\\photos");
  ASSERT_EQ(ScanFolder(), 1);
  EXPECT_EQ(App.FolderTable.isFile[1], 1);
}

TEST_F(ScanFolderTest, Stops2999EntriesInLeavingSlotZeroAlone) {
  FakeFiles.listDots = false;
  for (int i = 1; i <= 5000; i++) FakeAddFile(("D:\\many\\f" + std::to_string(i)).c_str());
  std::strcpy(App.FolderTable.names[0], "slot zero");
  SetCurrentFolder("D:\\many");
  EXPECT_EQ(ScanFolder(), 2999);
  EXPECT_EQ(Name(1), "f1");
  EXPECT_EQ(Name(2999), "f2999");
  EXPECT_EQ(Name(0), "slot zero");
  EXPECT_EQ(FakeFiles.searchesOpen, 0);
}

TEST_F(ScanFolderTest, NothingFoundGivesAnEmptyListingAndASmallerScanLeavesHigherSlots) {
  FakeAddFile("D:\\full\\one");
  FakeAddFile("D:\\full\\two");
  FakeAddFolder("D:\\empty");
  FakeFiles.listDots = false;
  SetCurrentFolder("D:\\full");
  ASSERT_EQ(ScanFolder(), 2);
  App.Selection = 2;
  SetCurrentFolder("D:\\empty");
  EXPECT_EQ(ScanFolder(), 0);
  EXPECT_EQ(App.FolderTable.count, 0);
  EXPECT_EQ(Name(2), "two");      // earlier slots are not cleared
  EXPECT_EQ(App.Selection, 2);     // nor is the selection moved
}

TEST_F(ScanFolderTest, WithoutTableStorageTheListingIsEmpty) {
  std::free(App.FolderTable.names);
  App.FolderTable.names = nullptr;
  FakeAddFile("D:\\full\\one");
  SetCurrentFolder("D:\\full");
  App.FolderTable.count = 5;
  EXPECT_EQ(ScanFolder(), 0);
  EXPECT_EQ(App.FolderTable.count, 0);
  EXPECT_EQ(FakeFiles.searchesOpen, 0);
}

TEST_F(ScanFolderTest, RescanListsTheBrowsedFolderAndReturnsToTheProgramFolder) {
  FakeAddFile("D:\\photos\\a.jpg");
  FakeAddFile("C:\\Varnholt\\Varnholt.exe");
  std::strcpy(App.BrowsedFolder, "D:\\photos");
  RescanBrowsedFolder();
  EXPECT_EQ(App.FolderTable.count, 3);
  EXPECT_EQ(Name(3), "a.jpg");
  EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
  // The browsed folder vanishes: the listing is empty, not the program folder's.
  FakeRemove("D:\\photos");
  RescanBrowsedFolder();
  EXPECT_EQ(App.FolderTable.count, 0);
  EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
}

}  // namespace
