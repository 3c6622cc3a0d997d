// The event the main loop waits on between frames when nothing changes: the input hooks' thread and the
// picture workers set it, the loop's wait takes it (auto-reset: one pending wake-up, however many calls).
#include "shell/display/display.h"
#include "shell/display/win32/display_win32.h"

HANDLE MainLoopWakeEvent() {
  // Made on first use; C++ makes the initialisation of a function's static safe across threads.
  static const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return event;
}

void WakeMainLoop() {
  HANDLE event = MainLoopWakeEvent();
  if (event) SetEvent(event);
}
