#include "bench/native/bench_scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_listing.h"
#include "shell/app/app_state.h"
#include "shell/app/fake/fake_clock.h"
#include "shell/app/shell.h"
#include "shell/display/display.h"
#include "shell/display/fake/fake_display.h"
#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/render/screens.h"
#include "shell/thumbnails/thumbnail_work.h"
#include "tests/render/screen_fixtures.h"

namespace {

constexpr char BenchProgramFolder[] = "D:\\varnholt";
constexpr char BenchPictureFolder[] = "D:\\photos\\bench";

char GridPaths[BenchGridPictures][64];

// A shell as StartUp leaves it at the half-screen layout, without touching the real start-up's
// scan of the current folder: buffers, window, picture store, folder table, thumbnail work, overlay on.
void SetUpShell() {
  TearDownScene();
  std::snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", BenchProgramFolder);
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", BenchPictureFolder);
  std::snprintf(App.FallbackFolder, sizeof App.FallbackFolder, "%s", BenchProgramFolder);
  FakeAddFolder(BenchProgramFolder);
  FakeAddFolder(BenchPictureFolder);
  App.LayoutPreset = 1;
  ResizeBuffers(BenchWidth, BenchHeight);
  App.WindowScale = BenchScale;
  CreateShellWindow();
  App.ScreenWidth = Fake.desktopWidth;
  App.ScreenHeight = Fake.desktopHeight;
  App.ThumbWidth = App.ThumbHeight = 140;
  // The store the shell allocates; pages not written to cost nothing.
  App.Loader.pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(PictureStoreBytes)));
  ReserveFolderTable(&App.FolderTable);
  App.Thumbnails = new ThumbnailWork(WakeMainLoop);
  App.Loader.overlayVisible = 1;
  App.Loader.previewStep = 4.0f;
  App.GridStart = 1;
  App.Selection = 1;
  // The cursor in the middle of the window (screen pixels; the window covers the desktop).
  Fake.cursorX = BenchWidth * BenchScale / 2;
  Fake.cursorY = BenchHeight * BenchScale / 2;
}

void Put32(std::vector<uint8_t>* file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) (*file)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An uncompressed 24-bit bottom-up BMP; rows are padded to 4 bytes (1600 * 3 needs none).
std::vector<uint8_t> BmpFile(int width, int height, int seed) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  std::vector<uint8_t> file(54 + stride * height, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(&file, 2, static_cast<uint32_t>(file.size()));
  Put32(&file, 10, 54);
  Put32(&file, 14, 40);
  Put32(&file, 18, static_cast<uint32_t>(width));
  Put32(&file, 22, static_cast<uint32_t>(height));
  file[26] = 1;   // planes
  file[28] = 24;  // bits per pixel
  for (int y = 0; y < height; y++) {
    uint8_t* row = file.data() + 54 + stride * y;
    for (int x = 0; x < width; x++) {
      row[x * 3 + 0] = static_cast<uint8_t>(x + seed);
      row[x * 3 + 1] = static_cast<uint8_t>(y * 3 + seed);
      row[x * 3 + 2] = static_cast<uint8_t>(x ^ y);
    }
  }
  return file;
}

}  // namespace

void TearDownScene() {
  std::free(App.Loader.pixels);
  App.Loader.pixels = nullptr;
  ResetAppState();
  ResetFakeDisplay();
  ResetFakeFiles();
  ResetFakeClock();
}

void SetUpListScene(int entries) {
  SetUpShell();
  FillBenchListing(&App.FolderTable, entries);
  App.Selection = 7;
  App.ListView = 1;
  // A small preview in the backdrop, as after start-up on a picture.
  PutPicture(640, 480);
  App.PreviewShown = 1;
  ComposeListBackdrop();
}

void SetUpScanScene(int entries) {
  SetUpShell();
  char path[64];
  for (int n = 1; n <= entries; n++) {
    std::snprintf(path, sizeof path, "D:\\DCIM\\IMG_%06d.JPG", n);
    FakeAddFile(path);
  }
  SetCurrentFolder("D:\\DCIM");
}

void SetUpGridScene() {
  SetUpShell();
  FakeFiles.listDots = false;  // every cell of the page is a picture
  for (int i = 0; i < BenchGridPictures; i++) {
    std::snprintf(GridPaths[i], sizeof GridPaths[i], "%s\\photo_%02d.bmp", BenchPictureFolder, i + 1);
    FakeAddFile(GridPaths[i], BmpFile(BenchGridPictureWidth, BenchGridPictureHeight, i * 17));
  }
  App.ListView = 0;
  App.PreviewOpen = 0;
  App.GridRedraw = 0;
  App.GridStart = 1;
}

const char* GridPicturePath(int index) { return GridPaths[index]; }

void SetUpPreviewScene(float step, int follow) {
  SetUpShell();
  PutPicture(BenchPreviewWidth, BenchPreviewHeight);
  App.ListView = 0;
  App.PreviewOpen = 1;
  App.GridRedraw = 0;
  App.PictureLoaded = 1;
  App.Loader.previewStep = step;
  App.Loader.previewFollow = follow;
}

void MoveBenchCursor(int frame) {
  Fake.cursorX = BenchWidth * BenchScale / 2 + (frame & 3);
  Fake.cursorY = BenchHeight * BenchScale / 2 - (frame & 1);
}
