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
    EXPECT_EQ(EntryIsFile(App.FolderTable, entry), is_file[entry - 1]) << names[entry - 1];
  }
  EXPECT_EQ(FakeFiles.searchesOpen, 0);
}

TEST_F(ScanFolderTest, AFailedAttributeQueryCountsAsAFile) {
  FakeAddFolder("D:\\photos\\locked");
  FakeFailAttributeQuery("D:\\photos\\locked");
  FakeFiles.listDots = false;
  SetCurrentFolder("D:\\photos");
  ASSERT_EQ(ScanFolder(), 1);
  EXPECT_EQ(EntryIsFile(App.FolderTable, 1), 1);
}

TEST_F(ScanFolderTest, AFolderOf100000EntriesIsListedWholeInEnumerationOrder) {
  for (int i = 1; i <= 99997; i++) FakeAddFile(("D:\\many\\IMG_" + std::to_string(i) + ".JPG").c_str());
  std::string longest(FolderNameBytes - 1, 'L');
  FakeAddFolder(("D:\\many\\" + longest).c_str());  // "." and ".." come first: 100,000 entries in all
  SetCurrentFolder("D:\\many");
  EXPECT_EQ(ScanFolder(), 100000);
  EXPECT_EQ(App.FolderTable.cut, 0);
  const struct {
    int entry;
    std::string name;
    int is_file;
  } probes[] = {{1, ".", 0},           {2, "..", 0},         {3, "IMG_1.JPG", 1}, {3001, "IMG_2999.JPG", 1},
                {3002, "IMG_3000.JPG", 1}, {99999, "IMG_99997.JPG", 1}, {100000, longest, 0}};
  for (const auto& probe : probes) {
    EXPECT_EQ(Name(probe.entry), probe.name) << probe.entry;
    EXPECT_EQ(EntryIsFile(App.FolderTable, probe.entry), probe.is_file) << probe.entry;
  }
  EXPECT_EQ(Name(0), "");       // entry 0 is never an entry
  EXPECT_EQ(Name(100001), "");
  // The names are stored compactly: their bytes and a few per entry, far below a fixed slot's 260.
  EXPECT_LT(FolderTableBytes(App.FolderTable), 100000 * 40);
  EXPECT_EQ(FakeFiles.searchesOpen, 0);
  // A rescan of the same folder lists the same.
  EXPECT_EQ(ScanFolder(), 100000);
  EXPECT_EQ(Name(100000), longest);
}

TEST_F(ScanFolderTest, PastTheLimitTheFirstEntriesAreListedAndTheListingSaysItIsCut) {
  FakeFiles.listDots = false;
  struct Case {
    int files;
    int count, cut;
  } cases[] = {{FolderEntryLimit - 1, FolderEntryLimit - 1, 0},
               {FolderEntryLimit, FolderEntryLimit, 0},
               {FolderEntryLimit + 1, FolderEntryLimit, 1}};
  int made = 0;
  for (const Case& c : cases) {
    for (; made < c.files; made++) FakeAddFile(("D:\\huge\\f" + std::to_string(made + 1)).c_str());
    SetCurrentFolder("D:\\huge");
    EXPECT_EQ(ScanFolder(), c.count) << c.files;
    EXPECT_EQ(App.FolderTable.cut, c.cut) << c.files;
    EXPECT_EQ(Name(c.count), "f" + std::to_string(c.count)) << c.files;
    EXPECT_EQ(FakeFiles.searchesOpen, 0);
  }
  // The next folder fits again.
  FakeAddFile("D:\\small\\one");
  SetCurrentFolder("D:\\small");
  EXPECT_EQ(ScanFolder(), 1);
  EXPECT_EQ(App.FolderTable.cut, 0);
}

TEST_F(ScanFolderTest, MemoryThatCannotBeHadEndsTheScanWithTheEntriesFoundAndKeepsTheOldOnes) {
  FakeFiles.listDots = false;
  for (int i = 1; i <= 20000; i++) FakeAddFile(("D:\\big\\f" + std::to_string(i)).c_str());
  FakeAddFile("D:\\small\\one");
  FakeAddFile("D:\\small\\two");
  SetCurrentFolder("D:\\small");
  ASSERT_EQ(ScanFolder(), 2);
  // Room for the first storage only: the big folder's scan cannot grow past it.
  CapFolderTableMemory(FolderTableBytes(App.FolderTable));
  SetCurrentFolder("D:\\big");
  const int listed = ScanFolder();
  CapFolderTableMemory(-1);
  EXPECT_GT(listed, 2);
  EXPECT_LT(listed, 20000);
  EXPECT_EQ(App.FolderTable.count, listed);
  EXPECT_EQ(App.FolderTable.cut, 1);
  for (int entry = 1; entry <= listed; entry++) ASSERT_EQ(Name(entry), "f" + std::to_string(entry)) << entry;
  EXPECT_EQ(FakeFiles.searchesOpen, 0);
  // With memory again, the whole folder.
  EXPECT_EQ(ScanFolder(), 20000);
  EXPECT_EQ(App.FolderTable.cut, 0);
  // Not even the first storage of a new listing: the old one stays whole above a count of 0.
  CapFolderTableMemory(0);
  SetCurrentFolder("D:\\small");
  EXPECT_EQ(ScanFolder(), 0);
  CapFolderTableMemory(-1);
  EXPECT_EQ(App.FolderTable.cut, 1);
  EXPECT_EQ(Name(20000), "f20000");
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
  EXPECT_EQ(Name(2), "two");      // earlier entries are not cleared
  EXPECT_EQ(App.Selection, 2);     // nor is the selection moved
}

TEST_F(ScanFolderTest, WithoutTableStorageTheListingIsEmpty) {
  ReleaseFolderTable(&App.FolderTable);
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

// A name longer than the table keeps is cut at 259 bytes, or before the letter that byte 259 would split.
TEST_F(ScanFolderTest, ANameCutToTheTablesLengthKeepsItsLettersWhole) {
  struct Case {
    int filler;
    const char* letter;
    size_t kept;
  };
  const Case cases[] = {{257, "é", 259}, {258, "é", 258}, {257, "€", 257}, {256, "€", 259}, {258, "ab", 259}};
  int entry = 0;
  for (const Case& c : cases) {
    const std::string name = std::string(c.filler, 'n') + c.letter + "z";
    ASSERT_EQ(AppendEntry(&App.FolderTable, name.c_str(), 1), 1);
    EXPECT_EQ(Name(++entry), name.substr(0, c.kept)) << c.filler << " + " << c.letter;
  }
}

}  // namespace
