// The main loop's waits, all without spinning: each frame held to the display's refresh, the wait between
// frames for something to change and the event that ends it, and the pauses after commands.
//
// The swap interval of 1 asked for at window creation holds SwapBuffers to the refresh where the driver
// honours it; where it does not (software renderers, some drivers), the loop would otherwise draw as fast
// as it can. So each frame is also held to the refresh period here, on a waitable timer. Where the swap
// already waited, the period has passed by the time the hold is asked for, and it returns at once.
#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/win32/display_win32.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr int FallbackRefreshHz = 60;

LONGLONG Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

LONGLONG TicksPerSecond() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart > 0 ? value.QuadPart : 1;
  }();
  return frequency;
}

HANDLE FrameTimer() {
  static const HANDLE timer = [] {
    // A high-resolution timer keeps a 16.7 ms wait near 16.7 ms; older systems lack it, and there the
    // system timer's resolution is raised instead, or a plain timer would wake on its 15.6 ms ticks.
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!made) {
      timeBeginPeriod(1);
      made = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
    return made;
  }();
  return timer;
}

// The display's refresh rate, read again whenever the window (and with it the device context) is new.
int RefreshHz() {
  static void* measured_context = nullptr;
  static int hz = FallbackRefreshHz;
  if (App.DeviceContext != measured_context) {
    measured_context = App.DeviceContext;
    int reported = App.DeviceContext ? GetDeviceCaps(static_cast<HDC>(App.DeviceContext), VREFRESH) : 0;
    // 0 and 1 mean "the hardware's default": no figure to go by.
    hz = reported > 1 ? reported : FallbackRefreshHz;
  }
  return hz;
}

void SleepOnTimer(LONGLONG ticks) {
  HANDLE timer = FrameTimer();
  // Relative due times are negative, in 100 ns units.
  LARGE_INTEGER due;
  due.QuadPart = -(ticks * 10000000 / TicksPerSecond());
  if (due.QuadPart < 0 && timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer, INFINITE);
  } else if (due.QuadPart < 0) {
    Sleep(static_cast<DWORD>(ticks * 1000 / TicksPerSecond()));
  }
}

LONGLONG last_frame_start = 0;

// The event the main loop waits on between frames when nothing changes: the input hooks' thread and the
// picture workers set it, the loop's wait takes it (auto-reset: one pending wake-up, however many calls);
// null when it could not be made (the loop then never idles).
HANDLE MainLoopWakeEvent() {
  // Made on first use; C++ makes the initialisation of a function's static safe across threads.
  static const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return event;
}

}  // namespace

void HoldFramePeriod() {
  const LONGLONG period = TicksPerSecond() / RefreshHz();
  const LONGLONG now = Now();
  if (last_frame_start != 0 && now - last_frame_start < period) SleepOnTimer(last_frame_start + period - now);
  last_frame_start = Now();
}

void WakeMainLoop() {
  HANDLE event = MainLoopWakeEvent();
  if (event) SetEvent(event);
}

void WaitForActivity(int timeout_ms) {
  HANDLE wake = MainLoopWakeEvent();
  const DWORD timeout = timeout_ms > 0 ? static_cast<DWORD>(timeout_ms) : 0;
  // MWMO_INPUTAVAILABLE: also a message that is already queued ends the wait, not only a new one.
  MsgWaitForMultipleObjectsEx(wake ? 1 : 0, wake ? &wake : nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// A command's pause: the main loop, and with it every window message of its thread, waits its length.
void SleepMilliseconds(int milliseconds) { Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0); }
