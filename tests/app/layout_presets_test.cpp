// The preset table and the decisions read from the frame's width.
#include "shell/app/layout_presets.h"

#include <gtest/gtest.h>

#include "shell/app/app_state.h"

namespace {

TEST(LayoutPresets, EachPresetsFrameScaleThumbnailAndStep) {
  struct Case {
    int preset, desktopW, desktopH, width, height, scale, thumb;
    float step;
  };
  const Case cases[] = {
      {0, 1920, 1080, 1280, 960, 1, 200, 1.0f},
      {0, 1024, 768, 1280, 960, 1, 200, 1.0f},  // larger than the desktop
      {1, 1920, 1080, 960, 540, 2, 140, 4.0f},
      {1, 1365, 767, 681, 382, 2, 140, 4.0f},   // odd sides: halved, less 1
      {2, 1920, 1080, 1920, 1080, 1, 200, 2.0f},
      {7, 1920, 1080, 960, 540, 2, 140, 4.0f},  // no such preset: the start-up one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    const LayoutPresetRow& row = LayoutPresetOf(c.preset);
    int width = 0, height = 0;
    PresetFrameSize(row, c.desktopW, c.desktopH, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(row.scale, c.scale);
    EXPECT_EQ(row.thumb, c.thumb);
    EXPECT_FLOAT_EQ(row.step, c.step);
  }
}

// The fixed preset's width, whichever preset gave it: half a 2560-pixel desktop and a whole 1280-pixel one too.
TEST(LayoutPresets, AFrameIsFixedWidthByItsWidthNotItsPreset) {
  struct Case {
    int preset, desktopW, fixed;
  };
  const Case cases[] = {{0, 1920, 1}, {1, 2560, 1}, {1, 1920, 0}, {2, 1280, 1}, {2, 1920, 0}};
  for (const Case& c : cases) {
    int width = 0, height = 0;
    PresetFrameSize(LayoutPresetOf(c.preset), c.desktopW, 1024, &width, &height);
    App.LogicalWidth = width;
    EXPECT_EQ(FixedWidthFrame(), c.fixed) << c.preset << " on " << c.desktopW;
  }
  App.LogicalWidth = 0;
}

}  // namespace
