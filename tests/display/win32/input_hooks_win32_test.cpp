// The low-level hooks for real under Wine: installed by the shell's own code on their own thread, they let
// the desktop's input through at once while the main thread is blocked, and the main loop still sees what
// they recorded at its next end of frame.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/input.h"

namespace {

// Generous: the loops end as soon as their condition holds.
constexpr ULONGLONG PollMilliseconds = 20000;

void SendKey(WORD vk, bool down) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
}

void SendRightButton(bool down) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
  SendInput(1, &input, sizeof input);
}

double Milliseconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

LONGLONG Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Another program's window, on a thread of its own: it types a key into itself and notes when the key
// arrived in its window procedure.
struct OtherWindow {
  HANDLE start = nullptr;
  LONGLONG sent = 0;
  LONGLONG arrived = 0;
  bool ready = false;
};
OtherWindow Other;

LRESULT CALLBACK OtherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_F9 && Other.arrived == 0) Other.arrived = Now();
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI OtherWindowThread(void*) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = OtherWindowProc;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "OtherProgram";
  RegisterClassA(&window_class);
  HWND window = CreateWindowExA(0, "OtherProgram", "other program", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                                nullptr, window_class.hInstance, nullptr);
  if (!window) return 1;
  // Wine delivers injected keys only to a window that has the keyboard focus.
  SetForegroundWindow(window);
  SetFocus(window);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  Other.ready = true;
  WaitForSingleObject(Other.start, INFINITE);  // the main thread is blocked from here on

  Other.sent = Now();
  SendKey(VK_F9, true);
  SendRightButton(true);
  const ULONGLONG deadline = GetTickCount64() + PollMilliseconds;
  while (Other.arrived == 0 && GetTickCount64() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  DestroyWindow(window);
  UnregisterClassA("OtherProgram", window_class.hInstance);
  return 0;
}

class InputHooksTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAppState(); }
  void TearDown() override {
    RemoveInputHooks();
    DiscardRecordedInput();
    ResetAppState();
  }
};

TEST_F(InputHooksTest, TheDesktopsInputPassesAtOnceWhileTheMainThreadIsBlocked) {
  InstallInputHooks();
  ASSERT_NE(App.KeyboardHook, nullptr);
  ASSERT_NE(App.MouseHook, nullptr);
  App.FrameCounter = 100;  // past the first frames, in which no click counts

  Other = OtherWindow();
  Other.start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, OtherWindowThread, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  const ULONGLONG deadline = GetTickCount64() + PollMilliseconds;
  while (!Other.ready && GetTickCount64() < deadline) Sleep(10);
  ASSERT_TRUE(Other.ready);

  // The main thread now neither pumps nor returns for 2 s, as during a page of pictures or a pause.
  SetEvent(Other.start);
  Sleep(2000);
  const LONGLONG unblocked = Now();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(Other.start);

  ASSERT_NE(Other.arrived, 0) << "the key never reached the other program's window";
  // Arriving while the main thread still slept is what shows that nothing waited for it; how soon is a
  // figure for the record (a loaded machine may take tens of milliseconds), not a verdict.
  EXPECT_LT(Other.arrived, unblocked) << "the key waited for the blocked main thread";
  std::printf("key into the other program's window: %.1f ms while the main thread was blocked\n",
              Milliseconds(Other.arrived - Other.sent));

  // The key is still held and the right button still down: the main loop sees both after the block.
  EndFrameInput();
  EXPECT_EQ(App.KeyState[VK_F9], 1);
  EXPECT_EQ(App.ClickFlag, 1);
  EXPECT_EQ(App.ClickStamp, 100);

  SendKey(VK_F9, false);
  SendRightButton(false);
  const ULONGLONG released = GetTickCount64() + PollMilliseconds;
  while (!RecordedInputWaiting() && GetTickCount64() < released) Sleep(10);
  Sleep(100);  // both releases
  EndFrameInput();
  EXPECT_EQ(App.KeyState[VK_F9], 0);
  EXPECT_EQ(App.ClickFlag, 0);
}

TEST_F(InputHooksTest, RemovingTheHooksStopsTheRecording) {
  InstallInputHooks();
  ASSERT_NE(App.KeyboardHook, nullptr);
  RemoveInputHooks();
  EXPECT_EQ(App.KeyboardHook, nullptr);
  EXPECT_EQ(App.MouseHook, nullptr);
  SendRightButton(true);
  SendRightButton(false);
  Sleep(300);
  EXPECT_EQ(RecordedInputWaiting(), 0);
  // Installed again, they record again (a second run of the shell's start in one process).
  InstallInputHooks();
  SendRightButton(true);
  SendRightButton(false);
  const ULONGLONG deadline = GetTickCount64() + PollMilliseconds;
  while (!RecordedInputWaiting() && GetTickCount64() < deadline) Sleep(10);
  EXPECT_EQ(RecordedInputWaiting(), 1);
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
  // The desktop is the bench's display, whose size the bench names (tests/bench/winebench.py).
  char size[32] = {};
  int width = 0, height = 0;
  ASSERT_GT(GetEnvironmentVariableA("VARNHOLT_BENCH_DESKTOP", size, sizeof size), 0u)
      << "run under the Wine bench (tests/bench/wine-exec), which names its display's size";
  ASSERT_EQ(std::sscanf(size, "%dx%d", &width, &height), 2) << size;
  EXPECT_EQ(DesktopWidth(), width);
  EXPECT_EQ(DesktopHeight(), height);
  int left = 1, top = 1, right = 1, bottom = 1;
  ReadWindowRect(nullptr, &left, &top, &right, &bottom);
  EXPECT_EQ(left | top | right | bottom, 0);
}

}  // namespace
