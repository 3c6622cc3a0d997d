// Pages that fly by under a held paging key: drawn from the previews the photos embed, and once the key is let
// go drawn again from the photos, the very page a single press draws. Real decodes (libjpeg-turbo) of camera
// photos held by the fake file system; also run under ThreadSanitizer.
#include <cstdio>
#include <string>
#include <vector>

#include <algorithm>

#include "shell/app/shell.h"
#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/render/screens.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/camera_photos.h"
#include "tests/support/shell_fixture.h"

namespace {

constexpr int KeyBracketRight = 221;

class GridFlyingTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetFakeFiles();
    FakeFiles.listDots = false;
    UseFolderAndPictureStore();
    FakeAddFolder("C:\\Varnholt");
    // Grey photos whose thumbnails are coloured: a cell shows at a glance which it was drawn from.
    const std::vector<uint8_t> photo = PhotoWithThumbnail(400, 300, Jpeg(160, 120, Quartered(160, 120)));
    for (int i = 1; i <= 40; i++) {
      char path[64];
      std::snprintf(path, sizeof path, "D:\\card\\IMG_%04d.JPG", i);
      FakeAddFile(path, photo);
    }
    std::snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", "C:\\Varnholt");
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "D:\\card");
    SetCurrentFolder(App.ProgramFolder);
    UseBuffers(960, 540, 2);
    App.ThumbWidth = App.ThumbHeight = 140;
    Rescan();
    App.ListView = 0;
    App.PreviewOpen = 0;
    App.GridStart = 1;
    App.GridRedraw = 1;
    DrawThumbnailGrid();
    FinishGridPage();
  }
  void TearDown() override {
    ResetGridWork();
    ShellTest::TearDown();
    ResetFakeFiles();
  }
  // The first cell's picture (4:3, from the cell's lower-left corner at 10, 369 up to 106 rows), its top-left
  // quarter: red from the thumbnail, grey from the photo.
  static bool FirstCellFromThumbnail() {
    const int x = 10 + 30, y = 369 + 80;
    const uint8_t* pixel = App.ViewBuffer + (static_cast<size_t>(y) * App.LogicalWidth + x) * 4;
    return pixel[0] > 180 && pixel[1] < 90;
  }
  // ] pressed with the key held: its auto-repeat's press when repeated.
  static void PressBracket(bool repeated) {
    App.KeyHeld[KeyBracketRight] = 1;
    App.KeyRepeated[KeyBracketRight] = repeated ? 1 : 0;
    PageForward();
    WaitForGridWork();
    DrawThumbnailGrid();
    FillGridPage();
  }
};

TEST_F(GridFlyingTest, APageFlownToIsDrawnFromPreviewsAndOnceLetGoFromThePhotos) {
  // 1. The key's auto-repeat turns to the page (not decoded ahead: the cache is empty): every cell from its
  //    thumbnail, none decoded from its photo.
  ResetGridWork();
  PressBracket(true);
  EXPECT_EQ(App.GridStart, 19);
  EXPECT_TRUE(FirstCellFromThumbnail());
  EXPECT_EQ(GridPageFilling(), 0);  // held, it waits for nothing: the key's release will wake the loop
  // 2. Let go: the loop runs a frame for it, and the page asks for its photos.
  App.KeyHeld[KeyBracketRight] = 0;
  EXPECT_EQ(GridPageFilling(), 1);
  FillGridPage();
  FinishGridPage();
  EXPECT_FALSE(FirstCellFromThumbnail());
  std::vector<uint8_t> settled(App.ViewBuffer, App.ViewBuffer + static_cast<size_t>(960) * 540 * 4);
  std::vector<int32_t> settled_hits(App.HitMap, App.HitMap + static_cast<size_t>(960) * 540);
  // 3. The same page by a single press, from a cache that holds nothing: the same pixels and hits.
  ResetGridWork();
  App.GridStart = 1;
  PressBracket(false);
  FinishGridPage();
  EXPECT_EQ(App.GridStart, 19);
  EXPECT_TRUE(FramesEqual(settled.data(), App.ViewBuffer));
  EXPECT_TRUE(std::equal(settled_hits.begin(), settled_hits.end(), App.HitMap));
}

TEST_F(GridFlyingTest, ASinglePressNeverShowsAPreview) {
  ResetGridWork();
  PressBracket(false);
  EXPECT_FALSE(FirstCellFromThumbnail());
}

}  // namespace
