#pragma once
// A fresh shell for every test: AppState at its static initial values, the fake platform reset, and
// (on request) frame buffers of a chosen size.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/app/app_state.h"
#include "shell/display/fake/fake_display.h"

// Lets the decode workers finish the grid page on the screen (and the page decoded ahead after it) and
// draws what they made, as the frames after a rebuild do.
void FinishGridPage();

// Puts the fake cursor over HitMap cell (x, y) of the shell's window as it now is.
void PointAtCell(int x, int y);
// Puts it over a cell that holds id; false when no cell does.
bool PointAtId(int32_t id);

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Allocates the buffers at width x height (cleared) with the given WindowScale, reads the fake desktop's
  // size as start-up does, and puts the fake window at 0,0 with the logical size times the scale.
  void UseBuffers(int width, int height, int scale = 2);
  // Allocates the FolderTable storage, the picture store and the thumbnail work as StartUp does.
  void UseFolderAndPictureStore();
  // The shell as StartUp leaves it on a 1920 x 1080 desktop: the half-size layout (960 x 540 at scale 2),
  // the folder and picture storage, the list with entry 1 selected, 140-pixel cells, step 4, the overlay on.
  void UseStartLayout();
  // An empty fake file system that lists no "." and "..", with two empty folders: the program's, C:\Varnholt,
  // current, and the browsed one, D:\pics.
  void BrowseEmptyPicturesFolder();
};
