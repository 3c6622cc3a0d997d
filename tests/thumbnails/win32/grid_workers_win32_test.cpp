// The grid's decode workers through the real picture loader: each worker in its own COM apartment, every
// cell's pixels exactly those the sequential rebuild samples from the picture store, a page that stays
// correct while its files change or vanish under it, and no cell of an old page in a new one.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/app/shell.h"
#include "shell/display/display.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/render/screens.h"
#include "shell/thumbnails/thumbnail_work.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/sequential_grid.h"
#include "tests/support/win32/win_library_fixture.h"

namespace {

class GridWorkersTest : public WinLibraryTest {
 protected:
  // The workers' cells must equal the sequential rebuild's pixel for pixel, so both decode through the same
  // decoder at full size: the platform's. Through libjpeg-turbo a worker decodes a JPEG reduced in the IDCT,
  // which differs from sampling the full picture within the IDCT's rounding (tests/pictures/win32 checks by
  // how much).
  void SetUp() override {
    WinLibraryTest::SetUp();
    SendJpegsToPlatform(1);
    ResetGridWork();
    App.Thumbnails = new ThumbnailWork(WakeMainLoop);
    pics = root + "\\pics";
    ASSERT_TRUE(CreateDirectoryA(pics.c_str(), nullptr));
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", pics.c_str());
  }
  void TearDown() override {
    ResetGridWork();
    SendJpegsToPlatform(0);
    WinLibraryTest::TearDown();
  }
  void UseGrid(int width, int height, int cell) {
    ResizeBuffers(width, height);
    App.WindowScale = width == 1280 ? 1 : 2;
    App.ThumbWidth = App.ThumbHeight = cell;
  }
  void CopyFixture(const char* fixture, const std::string& name) {
    WriteFile(pics + "\\" + name, ReadHostFile(SourcePath(fixture)));
  }
  // FF E1, the length, "Exif\0\0" and the TIFF block (as MakeExifSegment builds it, written out here:
  // g++ 12 sees a false array-bounds fault in that helper's insert when it is inlined into this file).
  static std::vector<uint8_t> ExifSegment(const std::vector<uint8_t>& tiff) {
    const size_t length = tiff.size() + 8;
    std::vector<uint8_t> out = {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
                                'E',  'x',  'i', 'f', 0, 0};
    for (uint8_t byte : tiff) out.push_back(byte);
    return out;
  }
  static std::vector<Rgb> Colours(int width, int height, int seed) {
    std::vector<Rgb> pixels;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        pixels.push_back(Rgb{static_cast<uint8_t>(1 + (x * 7 + seed) % 250), static_cast<uint8_t>(1 + (y * 5 + seed) % 250),
                             static_cast<uint8_t>(1 + (x + y + seed * 3) % 250)});
    return pixels;
  }
  void AddBmp(const std::string& name, int width, int height, int seed, int bits = 24) {
    WriteFile(pics + "\\" + name, MakeBmp(width, height, Colours(width, height, seed), bits));
  }
  // BMPs and JPEGs of several shapes, a broken JPEG, one whose header claims more than the store holds,
  // a folder and a file of another type.
  void AddMixedFolder() {
    CopyFixture("tests/fixtures/library/photo_300x200.jpg", "a photo.jpg");
    CopyFixture("tests/fixtures/library/tall_97x203.jpg", "b tall.JPEG");
    CopyFixture("tests/fixtures/library/wide_1000x250.jpg", "c wide.jpg");
    CopyFixture("tests/fixtures/library/baseline_16x8.jpg", "d small.jpg");
    AddBmp("e square.bmp", 140, 140, 1);
    AddBmp("f odd.BMP", 123, 77, 2, 32);
    WriteFile(pics + "\\g broken.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    WriteFile(pics + "\\h huge.bmp", MakeBmp(20000, 20000, {}));
    CreateDirectoryA((pics + "\\i folder").c_str(), nullptr);
    WriteFile(pics + "\\j notes.txt", {'h', 'i'});
    for (int i = 0; i < 10; i++) AddBmp("k" + std::to_string(i) + ".bmp", 60 + 17 * i, 200 - 9 * i, 10 + i);
    CopyFixture("tests/fixtures/library/progressive_16x8.jpg", "l last.jpg");
    // Photos stored sideways and upside down, which the grid shows upright; a PNG and a TIFF through the
    // imaging component.
    const std::vector<uint8_t> photo = ReadHostFile(SourcePath("tests/fixtures/library/photo_300x200.jpg"));
    WriteFile(pics + "\\m sideways.jpg", InsertAfterSoi(photo, ExifSegment(MakeExifTiff(6))));
    WriteFile(pics + "\\n upside down.jpg", InsertAfterSoi(photo, ExifSegment(MakeExifTiff(3, true))));
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < 90; y++) {
      std::vector<uint8_t> row;
      for (int x = 0; x < 150; x++) row.insert(row.end(), {static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y * 2 + 1), 77});
      rows.push_back(row);
    }
    WriteFile(pics + "\\o shot.png", MakePng(150, 90, rows));
    WriteFile(pics + "\\p scan.tif", MakeRgbTiff(40, 70, Colours(40, 70, 5)));
  }
  static void StartFrom(int grid_start) {
    ResetGridWork();
    App.PictureInfo = PictureInfo{};
    App.Loader.accepted = 0;
    App.Loader.previewFollow = 0;
    App.Loader.overlayVisible = 0;
    App.ListView = 0;
    App.PreviewOpen = 0;
    App.GridStart = grid_start;
    App.GridRedraw = 1;
  }
  static void Finish() {
    for (int i = 0; i < 2; i++) {
      WaitForGridWork();
      FillGridPage();
    }
  }
  static GridOutcome Sequential(int grid_start) {
    StartFrom(grid_start);
    SequentialGridRebuild();
    return CurrentGridOutcome();
  }
  static GridOutcome Parallel(int grid_start) {
    StartFrom(grid_start);
    DrawThumbnailGrid();
    Finish();
    return CurrentGridOutcome();
  }
  static int CountIds(int32_t id) {
    int count = 0;
    for (int i = 0; i < App.LogicalWidth * App.LogicalHeight; i++) count += App.HitMap[i] == id;
    return count;
  }

  std::string pics;
};

TEST_F(GridWorkersTest, EveryCellEqualsTheSequentialRebuildAtEverySize) {
  AddMixedFolder();
  struct Case {
    int width, height, cell, start;
  } cases[] = {{960, 540, 140, 1}, {960, 540, 60, 1}, {1280, 960, 100, 1}, {1280, 960, 200, 3}, {1280, 960, 400, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " cells of " << c.cell);
    UseGrid(c.width, c.height, c.cell);
    const GridOutcome expected = Sequential(c.start);
    const GridOutcome parallel = Parallel(c.start);
    EXPECT_TRUE(parallel.view == expected.view);
    EXPECT_TRUE(parallel.hits == expected.hits);
    EXPECT_TRUE(parallel.store == expected.store);
    EXPECT_TRUE(parallel == expected);
  }
  EXPECT_GE(App.Thumbnails->Threads(), 1);
}

// A file deleted while the page fills: its cell is either its picture (decoded before it went) or the
// empty frame, never anything else; the other cells are unaffected.
TEST_F(GridWorkersTest, AFileRemovedWhileThePageFillsGivesItsPictureOrAnEmptyFrame) {
  AddMixedFolder();
  UseGrid(960, 540, 140);
  const GridOutcome with_file = Sequential(1);
  StartFrom(1);
  DrawThumbnailGrid();
  DeleteFileA((pics + "\\c wide.jpg").c_str());
  Finish();
  const GridOutcome parallel = CurrentGridOutcome();
  // The reference without it: the same name in the same place, unreadable.
  WriteFile(pics + "\\c wide.jpg", {'g', 'o', 'n', 'e'});
  const GridOutcome without_file = Sequential(1);
  EXPECT_TRUE(parallel.view == with_file.view || parallel.view == without_file.view);
  EXPECT_TRUE(parallel.hits == with_file.hits || parallel.hits == without_file.hits);
}

TEST_F(GridWorkersTest, AChangedFileIsDecodedAnew) {
  AddMixedFolder();
  UseGrid(960, 540, 140);
  Parallel(1);
  // The same name and size, other pixels, a later write time.
  AddBmp("e square.bmp", 140, 140, 99);
  HANDLE file = CreateFileA((pics + "\\e square.bmp").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  later.dwHighDateTime += 1;  // well after the first write, whatever the file system's resolution
  SetFileTime(file, nullptr, nullptr, &later);
  CloseHandle(file);
  // Built again without forgetting the cache: only the changed file is decoded, and it shows anew.
  App.GridRedraw = 1;
  DrawThumbnailGrid();
  EXPECT_EQ(GridPageFilling(), 1);
  Finish();
  const GridOutcome parallel = CurrentGridOutcome();
  EXPECT_TRUE(Sequential(1) == parallel);
}

TEST_F(GridWorkersTest, AKeyStormLeavesNoCellOfAnOldPageInANewOne) {
  for (int i = 0; i < 60; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "p%02d.bmp", i);
    AddBmp(name, 150 + i, 100 + i, i);
  }
  UseGrid(960, 540, 140);
  StartFrom(1);
  const int starts[] = {1, 19, 37, 55, 19, 1, 37, 55, 1, 19, 37, 19};
  for (int start : starts) {
    App.GridStart = start;
    App.GridRedraw = 1;
    DrawThumbnailGrid();
    for (int frame = 0; frame < 3; frame++) {
      FillGridPage();
      for (int i = 0; i < App.LogicalWidth * App.LogicalHeight; i++) {
        const int32_t id = App.HitMap[i];
        if (IsThumbnailId(id) && id != ThumbnailIdBase) {
          ASSERT_TRUE(id >= ThumbnailIdBase + App.GridStart && id < ThumbnailIdBase + App.GridStart + 18) << id;
        }
      }
      Sleep(2);
    }
  }
  Finish();
  const GridOutcome after_storm = CurrentGridOutcome();
  EXPECT_TRUE(Sequential(19) == after_storm);
}

}  // namespace
