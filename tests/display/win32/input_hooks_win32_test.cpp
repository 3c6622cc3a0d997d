// The low-level hooks for real under Wine: injected input reaches KeyState and ClickFlag when the shell
// thread pumps its messages, and the services read the real cursor and desktop.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/input.h"

namespace {

// Generous: under a user-mode emulator Wine's input path is slow. The loop ends as soon as it holds.
constexpr ULONGLONG PollMilliseconds = 120000;

template <typename Condition>
bool PumpUntil(Condition condition) {
  const ULONGLONG deadline = GetTickCount64() + PollMilliseconds;
  while (GetTickCount64() < deadline) {
    while (PumpOneMessage()) {
    }
    if (condition()) return true;
    Sleep(10);
  }
  return false;
}

void SendKey(WORD vk, bool down) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

void SendRightButton(bool down) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
  ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

class InputHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    InstallInputHooks();
  }
  void TearDown() override {
    if (App.KeyboardHook) UnhookWindowsHookEx(static_cast<HHOOK>(App.KeyboardHook));
    if (App.MouseHook) UnhookWindowsHookEx(static_cast<HHOOK>(App.MouseHook));
    ResetAppState();
  }
};

TEST_F(InputHooksTest, InjectedKeyIsRecordedWhileMessagesArePumped) {
  ASSERT_NE(App.KeyboardHook, nullptr);
  ASSERT_NE(App.MouseHook, nullptr);
  // Wine delivers injected keys only while some window of the desktop has the keyboard focus (a key
  // with nowhere to go never reaches the hooks), so give the test a focused window of its own.
  HWND focus = CreateWindowExA(0, "STATIC", "hook test", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(focus, nullptr);
  SetForegroundWindow(focus);
  SetFocus(focus);
  while (PumpOneMessage()) {
  }
  SendKey(VK_F9, true);
  EXPECT_TRUE(PumpUntil([] { return App.KeyState[VK_F9] == 1; }));
  SendKey(VK_F9, false);
  EXPECT_TRUE(PumpUntil([] { return App.KeyState[VK_F9] == 0; }));
  DestroyWindow(focus);
}

TEST_F(InputHooksTest, InjectedRightButtonSetsAndClearsTheClick) {
  App.FrameCounter = 100;  // past the first debounce window
  SendRightButton(true);
  EXPECT_TRUE(PumpUntil([] { return App.ClickFlag == 1; }));
  EXPECT_EQ(App.ClickStamp, 100);
  SendRightButton(false);
  EXPECT_TRUE(PumpUntil([] { return App.ClickFlag == 0; }));
}

TEST_F(InputHooksTest, PumpReportsWhetherItDispatchedAMessage) {
  while (PumpOneMessage()) {
  }
  EXPECT_EQ(PumpOneMessage(), 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER + 7, 0, 0);
  EXPECT_EQ(PumpOneMessage(), 1);
  EXPECT_EQ(PumpOneMessage(), 0);
}

TEST(SystemServicesTest, CursorAndDesktopAreTheSystemsOwn) {
  ASSERT_TRUE(SetCursorPos(123, 45));
  int x = -1, y = -1;
  ReadCursorScreenPosition(&x, &y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
  EXPECT_EQ(DesktopWidth(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(DesktopHeight(), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(DesktopWidth(), 0);
  int left = 1, top = 1, right = 1, bottom = 1;
  ReadWindowRect(nullptr, &left, &top, &right, &bottom);
  EXPECT_EQ(left | top | right | bottom, 0);
}

}  // namespace
