// A folder of 100,000 entries, driven through whole frames as a user would: the list scrolled to its end,
// the last entries selected and entered by right-clicks on the rows the list drew, and the grid's last
// pages with the last picture's thumbnail opening the large preview.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/app/shell.h"
#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/render/hit_ids.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/shell_fixture.h"

namespace {

constexpr int Entries = 100000;          // ".", "..", 99,997 pictures and one folder
constexpr int LastPicture = Entries - 1;
constexpr int KeyRightShift = 161;
constexpr int KeyPeriod = 190;
constexpr int KeyBracketRight = 221;

std::string PictureName(int entry) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%06d.bmp", entry - 2);
  return name;
}

class BigFolderTest : public ShellTest {
 protected:
  static void SetUpTestSuite() {
    ResetFakeFiles();
    const std::vector<uint8_t> picture = MakeBmp(2, 2, {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {90, 90, 90}});
    for (int entry = 3; entry < Entries; entry++) FakeAddFile(("D:\\DCIM\\" + PictureName(entry)).c_str(), picture);
    FakeAddFile("D:\\DCIM\\zz_last\\inside.bmp", picture);
    FakeAddFolder("C:\\Varnholt");
  }
  static void TearDownTestSuite() { ResetFakeFiles(); }

  void SetUp() override {
    ShellTest::SetUp();
    UseStartLayout();
    std::snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", "C:\\Varnholt");
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "D:\\DCIM");
    std::snprintf(App.FallbackFolder, sizeof App.FallbackFolder, "%s", "D:\\DCIM");
    SetCurrentFolder(App.ProgramFolder);
    Rescan();
    App.ListView = 1;
    App.Selection = 1;
    App.GridStart = 1;
  }

  void Frame(std::initializer_list<int> keys = {}) {
    for (int vk : keys) App.KeyState[vk] = 1;
    ASSERT_EQ(RunFrame(), 1);
  }
  // Puts the cursor over a pixel that carries id in the HitMap; false when no pixel does.
  bool PointAt(int32_t id) {
    for (int y = 0; y < App.LogicalHeight; y++)
      for (int x = 0; x < App.LogicalWidth; x++)
        if (App.HitMap[y * App.LogicalWidth + x] == id) {
          Fake.cursorX = x * 2 + 1;
          Fake.cursorY = Fake.windowBottom - (y * 2 + 1);
          return true;
        }
    return false;
  }
  // A right-click on what the screen shows with id. A frame shows the screen first (the last one may
  // have cleared the HitMap, composing the list's backdrop); the click's frame draws it again and then
  // handles the click.
  void RightClickOn(int32_t id) {
    Frame();
    ASSERT_TRUE(PointAt(id)) << id << " is not on the screen";
    App.ClickFlag = 1;
    Frame();
  }
};

TEST_F(BigFolderTest, TheListScrollsToTheEndAndItsLastEntriesAreSelectedAndEntered) {
  ASSERT_EQ(App.FolderTable.count, Entries);
  // Right Shift stops at the last entry; the period key reaches it too.
  App.ListScroll = Entries - 60;
  for (int press = 0; press < 5; press++) Frame({KeyRightShift});
  EXPECT_EQ(App.ListScroll, Entries - 1);
  App.ListScroll = Entries - 3;
  for (int press = 0; press < 5; press++) Frame({KeyPeriod});
  EXPECT_EQ(App.ListScroll, Entries);

  // Scrolled back by a few rows, the list shows the last entries with their rows' identifiers.
  App.ListScroll = Entries - 4;
  Frame();
  ASSERT_TRUE(PointAt(RowId(Entries)));
  EXPECT_FALSE(PointAt(RowId(Entries - 4)));

  // The last picture: selected by a right-click on its row, its small preview loaded.
  RightClickOn(RowId(LastPicture));
  EXPECT_EQ(App.Selection, LastPicture);
  EXPECT_EQ(App.PreviewShown, 1);
  EXPECT_EQ(App.PictureInfo.width, 2);

  // The last entry, a folder: selected, then entered by a second right-click.
  RightClickOn(RowId(Entries));
  EXPECT_EQ(App.Selection, Entries);
  RightClickOn(RowId(Entries));
  EXPECT_STREQ(App.BrowsedFolder, "D:\\DCIM\\zz_last\\");
  EXPECT_EQ(App.FolderTable.count, 3);
  EXPECT_EQ(App.Selection, 1);
  EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
}

TEST_F(BigFolderTest, TheGridsLastPagesShowTheLastPictureAndItOpensTheLargePreview) {
  // To the grid, 18 cells a page; ] from entry 99,970 turns to the page of 99,988 to 100,000.
  App.ListView = 0;
  App.GridStart = Entries - 30;
  Frame({KeyBracketRight});
  EXPECT_EQ(App.GridStart, Entries - 12);
  Frame();  // the rebuild
  FinishGridPage();
  EXPECT_EQ(App.Selection, Entries - 12);
  EXPECT_TRUE(PointAt(ThumbnailId(Entries - 12)));
  EXPECT_FALSE(PointAt(ThumbnailId(Entries)));  // a folder has no thumbnail

  // Its thumbnail opens the large preview of the last picture, named on the status bar.
  RightClickOn(ThumbnailId(LastPicture));
  EXPECT_EQ(App.PreviewOpen, 1);
  EXPECT_EQ(App.PreviewIndex, LastPicture);
  Frame();
  EXPECT_STREQ(EntryName(App.FolderTable, App.PreviewIndex), PictureName(LastPicture).c_str());

  // Any right-click returns to the grid; ] once more shows the last entry alone, and stays there.
  App.ClickFlag = 1;
  Frame();
  EXPECT_EQ(App.PreviewOpen, 0);
  Frame({KeyBracketRight});
  EXPECT_EQ(App.GridStart, Entries);
  Frame({KeyBracketRight});
  EXPECT_EQ(App.GridStart, Entries);
}

}  // namespace
