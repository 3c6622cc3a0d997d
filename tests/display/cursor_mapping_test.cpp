#include <gtest/gtest.h>

#include "shell/display/input.h"
#include "tests/support/shell_fixture.h"

using CursorMapping = ShellTest;

TEST_F(CursorMapping, PixelAndCellPairsDifferByTheirScale) {
  UseBuffers(960, 540, 2);
  struct Case { int cursorX, cursorY, pixelX, pixelY, cellX, cellY; };
  const Case cases[] = {
      {1919, 0, 958, 539, 959, 539},   // right column, top row of the window
      {0, 1079, 0, 0, 0, 0},           // bottom-left pixel
      {-5, 1200, 0, 0, 0, 0},          // left of and below the window
      {2500, -40, 959, 539, 959, 539}, // right of and above the window
      {960, 540, 479, 269, 480, 270},
  };
  for (const Case& c : cases) {
    Fake.cursorX = c.cursorX;
    Fake.cursorY = c.cursorY;
    EXPECT_EQ(CursorPixelX(App.MainWindow), c.pixelX) << c.cursorX << "," << c.cursorY;
    EXPECT_EQ(CursorPixelY(App.MainWindow), c.pixelY) << c.cursorX << "," << c.cursorY;
    EXPECT_EQ(CursorCellX(App.MainWindow), c.cellX) << c.cursorX << "," << c.cursorY;
    EXPECT_EQ(CursorCellY(App.MainWindow), c.cellY) << c.cursorX << "," << c.cursorY;
  }
}
