// Start-up's first values, the half-screen sizes and shutdown's final second of message dispatching.
#include <gtest/gtest.h>

#include <vector>

#include "shell/app/shell.h"
#include "shell/library/fake/fake_files.h"
#include "shell/pictures/colour_transform.h"
#include "tests/support/shell_fixture.h"
#include "tests/support/test_profiles.h"

namespace {

using StartUpTest = ShellTest;

// An even size is simply halved; an odd one loses its half pixel and then one more: 1365 gives
// 682, then 681, and 767 gives 383, then 382.
TEST(HalfScreenSize, HalvesAndTakesOneOffOddSizes) {
  struct Case { int desktop, half; };
  const Case cases[] = {{1920, 960}, {1080, 540}, {1365, 681}, {767, 382}, {2560, 1280}};
  for (const Case& c : cases) EXPECT_EQ(HalfScreenSize(c.desktop), c.half) << c.desktop;
}

// Nothing is laid out before StartUp, so the values below come from it and the fixture. The window
// is the logical size times the scale: 681 x 2 = 1362 and 382 x 2 = 764.
TEST_F(StartUpTest, FirstValuesOnAnOddSizedDesktop) {
  Fake.desktopWidth = 1365;
  Fake.desktopHeight = 767;
  ASSERT_EQ(StartUp(), 1);
  EXPECT_EQ(App.LogicalWidth, 681);
  EXPECT_EQ(App.LogicalHeight, 382);
  EXPECT_EQ(App.WindowScale, 2);
  EXPECT_EQ(Fake.windowRight - Fake.windowLeft, 1362);
  EXPECT_EQ(Fake.windowBottom - Fake.windowTop, 764);
  EXPECT_EQ(App.LayoutPreset, 1);
  EXPECT_EQ(App.ThumbWidth, 140);
  EXPECT_EQ(App.ListView, 1);
  EXPECT_EQ(App.PreviewOpen, 0);
  EXPECT_EQ(App.GridStart, 1);
  EXPECT_EQ(App.Selection, 1);
  EXPECT_EQ(App.ClockMode, 1);          // never set by start-up: the clock shows from the first frame
  EXPECT_EQ(App.ListColumnUnit, 9);
  EXPECT_FLOAT_EQ(App.Loader.previewStep, 4.0f);
  EXPECT_EQ(App.Loader.overlayVisible, 1);
  EXPECT_EQ(App.ScreenWidth, 1365);
  EXPECT_EQ(App.ScreenHeight, 767);
  EXPECT_NE(App.Loader.pixels, nullptr);
  EXPECT_EQ(FolderTableReady(App.FolderTable), 1);
}

TEST_F(StartUpTest, AFailedWindowStopsTheStart) {
  Fake.failCreate = true;
  EXPECT_EQ(StartUp(), 0);
}

// The monitor's profile as the platform names it: read at start-up, so an untagged picture is turned from
// sRGB into it; a name of a file that is not there means sRGB (nothing to turn).
TEST_F(StartUpTest, PicturesAreTurnedIntoTheMonitorsProfileWhereOneIsNamed) {
  const PictureProfile untagged = {ColourUntagged, ColourModelRgb, nullptr, 0, 0, 0};
  ResetFakeFiles();
  FakeAddFile("C:\\Windows\\monitor.icm", AdobeRgbProfile());
  const struct {
    const char* named;
    bool turned;
  } cases[] = {{"C:\\Windows\\monitor.icm", true}, {"C:\\Windows\\missing.icm", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    ResetAppState();
    Fake.monitorProfile = c.named;
    ASSERT_EQ(StartUp(), 1);
    EXPECT_EQ(TransformForColour(untagged) != nullptr, c.turned);
    ShutDown();
  }
  SetDisplayProfile(nullptr, 0);
  ResetFakeFiles();
}

TEST_F(StartUpTest, ShutDownFreesTheBuffersAndDrainsMessagesForASecond) {
  ASSERT_EQ(StartUp(), 1);
  // The check below compares the whole list, so sleeps recorded before ShutDown must be gone: ten
  // entries of 100 ms make up the second.
  Fake.sleeps.clear();
  Fake.pending.push_back({256, 65});
  ShutDown();
  EXPECT_EQ(App.ScreenBuffer, nullptr);
  EXPECT_EQ(App.HitMap, nullptr);
  EXPECT_EQ(Fake.sleeps, std::vector<int>(10, 100));
  EXPECT_TRUE(Fake.pending.empty());
}

// The failed resize must also drop the 320 x 240 set. Null pointers together with sizes of 0 keep
// later code from walking a freed buffer with the old dimensions.
TEST_F(StartUpTest, ResizeBuffersReplacesTheSetAndAnImpossibleSizeLeavesNone) {
  ResizeBuffers(320, 240);
  ASSERT_NE(App.ScreenBuffer, nullptr);
  EXPECT_EQ(App.LogicalWidth, 320);
  ResizeBuffers(0, 240);
  EXPECT_EQ(App.ScreenBuffer, nullptr);
  EXPECT_EQ(App.HitMap, nullptr);
  EXPECT_EQ(App.LogicalWidth, 0);
  EXPECT_EQ(App.LogicalHeight, 0);
}

}  // namespace
