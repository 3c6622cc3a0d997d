#include "tests/support/shell_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/app/shell.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/render/screens.h"
#include "shell/thumbnails/thumbnail_work.h"

// Waits and fills twice, so that any work queued by the first fill is finished and drawn too.
void FinishGridPage() {
  WaitForGridWork();
  FillGridPage();
  WaitForGridWork();
  FillGridPage();
}

void PointAtCell(int x, int y) {
  for (Fake.cursorX = Fake.windowLeft; Fake.cursorX < Fake.windowRight; Fake.cursorX++)
    if (CursorCellX(App.MainWindow) == x) break;
  for (Fake.cursorY = Fake.windowTop; Fake.cursorY < Fake.windowBottom; Fake.cursorY++)
    if (CursorCellY(App.MainWindow) == y) break;
}

bool PointAtId(int32_t id) {
  for (int y = 0; y < App.LogicalHeight; y++)
    for (int x = 0; x < App.LogicalWidth; x++)
      if (App.HitMap[static_cast<size_t>(y) * App.LogicalWidth + x] == id) {
        PointAtCell(x, y);
        return HitUnderCursor() == id;
      }
  return false;
}

void ShellTest::SetUp() {
  ResetGridWork();
  ResetAppState();
  ResetFakeDisplay();
  DiscardRecordedInput();
}

void ShellTest::TearDown() {
  ResetGridWork();
  ResetAppState();
}

void ShellTest::UseBuffers(int width, int height, int scale) {
  ResizeBuffers(width, height);
  App.WindowScale = scale;
  ReadDesktopSize();
  size_t bytes = static_cast<size_t>(width) * height * 4;
  std::memset(App.ScreenBuffer, 0, bytes);
  std::memset(App.ViewBuffer, 0, bytes);
  std::memset(App.ListBackdrop, 0, bytes);
  // HitMap has one int32_t per pixel, so the RGBA byte count fits it as well: 960 x 540 x 4 =
  // 2,073,600.
  std::memset(App.HitMap, 0, bytes);
  Fake.windowLeft = 0;
  Fake.windowTop = 0;
  Fake.windowRight = width * scale;
  Fake.windowBottom = height * scale;
}

void ShellTest::UseStartLayout() {
  UseBuffers(960, 540, 2);
  UseFolderAndPictureStore();
  App.LayoutPreset = 1;
  App.ScreenWidth = 1920;
  App.ScreenHeight = 1080;
  App.ListView = 1;
  App.Selection = 1;
  App.GridStart = 1;
  // At 960 x 540 this gives a grid of (960 - 2) / 140 = 6 columns and (540 - 62) / 140 = 3 rows.
  App.ThumbWidth = App.ThumbHeight = 140;
  App.Loader.previewStep = 4.0f;
  App.Loader.overlayVisible = 1;
}

void ShellTest::BrowseEmptyPicturesFolder() {
  ResetFakeFiles();
  FakeFiles.listDots = false;
  FakeAddFolder("C:\\Varnholt");
  FakeAddFolder("D:\\pics");
  std::snprintf(App.ProgramFolder, sizeof App.ProgramFolder, "%s", "C:\\Varnholt");
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "D:\\pics");
  SetCurrentFolder(App.ProgramFolder);
}

void ShellTest::UseFolderAndPictureStore() {
  // The tests' picture store is smaller than the shell's 400,000,000 bytes; 64 MB holds every fixture.
  App.Loader.pixels = static_cast<uint8_t*>(std::calloc(64u << 20, 1));
  ReserveFolderTable(&App.FolderTable);
  if (!App.Thumbnails) App.Thumbnails = new ThumbnailWork(WakeMainLoop);
}
