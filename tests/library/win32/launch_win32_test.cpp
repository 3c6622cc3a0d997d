// PlaceWindowByTitle on a real window: found by its exact title, moved, restored from the taskbar and
// raised. The window belongs to this thread here, so SetCapture takes effect and is checked too.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/library/launch.h"

namespace {

constexpr char TestWindowTitle[] = "Varnholt placement test window";

class PlaceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "VarnholtPlacementTest";
    RegisterClassA(&window_class);
    window = CreateWindowExA(0, "VarnholtPlacementTest", TestWindowTitle, WS_OVERLAPPEDWINDOW, 10, 10, 200, 150,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
  }
  void TearDown() override {
    ReleaseCapture();
    if (window) DestroyWindow(window);
    UnregisterClassA("VarnholtPlacementTest", GetModuleHandleA(nullptr));
  }
  HWND window = nullptr;
};

void ExpectPlacedAt(HWND window, int left, int top, int width, int height) {
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_EQ(left, rect.left);
  EXPECT_EQ(top, rect.top);
  EXPECT_EQ(left + width, rect.right);
  EXPECT_EQ(top + height, rect.bottom);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(PlaceWindowTest, HiddenWindowIsShownAtTheGivenSquareAndCaptures) {
  ASSERT_EQ(1, PlaceWindowByTitle(TestWindowTitle, 120, 80, 600, 600));
  ExpectPlacedAt(window, 120, 80, 600, 600);
  EXPECT_EQ(window, GetCapture());
}

TEST_F(PlaceWindowTest, MinimisedWindowIsRestoredAtTheGivenSquare) {
  // MoveWindow alone would move only the icon; restoring would then bring back the old place (10, 10).
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));
  ASSERT_EQ(1, PlaceWindowByTitle(TestWindowTitle, 140, 90, 600, 600));
  ExpectPlacedAt(window, 140, 90, 600, 600);
}

TEST_F(PlaceWindowTest, TitleMustMatchWhole) {
  RECT before;
  GetWindowRect(window, &before);
  EXPECT_EQ(0, PlaceWindowByTitle("Varnholt placement test", 300, 300, 600, 600));
  EXPECT_EQ(0, PlaceWindowByTitle("No window has this title", 300, 300, 600, 600));
  RECT after;
  GetWindowRect(window, &after);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
  EXPECT_EQ(nullptr, GetCapture());
}

}  // namespace
