// What one page of cells costs the file system, from the command that enters the grid to the last cell drawn:
// each picture's file is looked at once (its stamp, for the key) by the page's plan, which the request before
// the pause, the drawing and the decode workers all share, and the browsed folder is read once for it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/render/hit_ids.h"
#include "shell/render/screens.h"
#include "tests/pictures/jpeg_fixtures.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/shell_fixture.h"

namespace {

constexpr JpegFixture Photo = {"photo", 64, 48, FixtureYcc, 2, 2, false, 0, false};

class GridRoadTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseFolderAndPictureStore();
    BrowseEmptyPicturesFolder();
    UseBuffers(960, 540, 2);
    App.ThumbWidth = App.ThumbHeight = 140;  // 18 cells a page
  }
  void TearDown() override {
    ResetGridWork();
    ShellTest::TearDown();
    ResetFakeFiles();
  }
  // pictures JPEGs, a text file and a folder between them: one page, so that no page is decoded ahead.
  static void AddFolderOf(int pictures) {
    const std::vector<uint8_t> jpeg = MakeJpeg(Photo);
    for (int i = 1; i <= pictures; i++) {
      char path[64];
      std::snprintf(path, sizeof path, "D:\\pics\\photo%02d.jpg", i);
      FakeAddFile(path, jpeg);
      if (i == 2) FakeAddFile("D:\\pics\\notes.txt", {'h', 'i'});
      if (i == 3) FakeAddFolder("D:\\pics\\Summer");
    }
  }
  // T on the list: the grid entered, its page asked for before the pause, drawn in the next frame and
  // filled by the workers.
  static void PressT() {
    App.ListView = 1;
    App.PreviewOpen = 0;
    App.GridStart = 1;
    EnterScreen(ScreenEntry::GridFromList);
    DrawThumbnailGrid();
    FinishGridPage();
  }
  static int CountIds(int32_t id) {
    return static_cast<int>(std::count(App.HitMap, App.HitMap + App.LogicalWidth * App.LogicalHeight, id));
  }
};

TEST_F(GridRoadTest, APageLooksAtEachPictureOnceAndReadsTheFolderOnce) {
  for (int pictures : {3, 10, 16}) {
    SCOPED_TRACE(pictures);
    ResetGridWork();
    ResetFakeFiles();
    FakeFiles.listDots = false;
    FakeAddFolder("C:\\Varnholt");
    AddFolderOf(pictures);
    RescanBrowsedFolder();  // the list as it stands before T
    const int reads_before = FakeFiles.currentReads;
    FakeFiles.stampQueries = 0;
    PressT();
    EXPECT_EQ(GridPageFilling(), 0);
    for (int entry = 1; entry <= pictures + 2; entry++) {
      const bool picture = entry != 3 && entry != 5;  // notes.txt and Summer
      EXPECT_EQ(CountIds(ThumbnailIdBase + entry) > 0, picture) << entry;
    }
    EXPECT_EQ(FakeFiles.stampQueries, pictures);
    EXPECT_EQ(FakeFiles.currentReads - reads_before, 1);
  }
}

// The frame after the command draws from the command's plan only while it still holds: a name removed
// during the pause lists the folder anew, and the page is planned again from that listing.
TEST_F(GridRoadTest, ANameChangedDuringThePauseIsPlannedAgainFromTheNewListing) {
  AddFolderOf(4);
  RescanBrowsedFolder();
  App.ListView = 1;
  App.GridStart = 1;
  EnterScreen(ScreenEntry::GridFromList);
  WaitForGridWork();
  FakeRemove("D:\\pics\\photo01.jpg");
  DrawThumbnailGrid();
  FinishGridPage();
  // photo02, notes.txt, photo03, Summer, photo04: five entries, the pictures in cells 1, 3 and 5.
  for (int entry = 1; entry <= 6; entry++)
    EXPECT_EQ(CountIds(ThumbnailIdBase + entry) > 0, entry == 1 || entry == 3 || entry == 5) << entry;
}

}  // namespace
