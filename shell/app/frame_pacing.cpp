#include "shell/app/frame_pacing.h"

#include <cstdio>
#include <cstring>

#include "shell/app/app_state.h"
#include "shell/app/clock.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/render/screens.h"

namespace {
// The clock mode App.DrawnClock was formatted for.
int32_t drawn_clock_mode = -1;
}  // namespace

void NoteFrameInputs() {
  App.FrameActed = InputHeld() || App.RescanRequested == 1;
  int x = 0, y = 0;
  HoldFrameReading(&x, &y);
  App.DrawnCursorX = x;
  App.DrawnCursorY = y;
  FormatShownClock(App.ClockMode, App.DrawnClock, sizeof App.DrawnClock);
  drawn_clock_mode = App.ClockMode;
  App.WindowNeedsFrame = 0;
}

void FrameClockText(int32_t mode, char* out, int capacity) {
  if (FrameReadingHeld() && mode == drawn_clock_mode) {
    std::snprintf(out, static_cast<size_t>(capacity), "%s", App.DrawnClock);
    return;
  }
  FormatShownClock(mode, out, static_cast<size_t>(capacity));
}

int NextFrameNeeded() {
  if (App.QuitRequested != 0) return 1;
  // Keys and a click to act on, or a command of the last frame whose effect shows in the next one (the
  // late keys and the rescan act after the frame was presented, a view switch draws its screen in the
  // following frame).
  if (InputHeld() || App.FrameActed) return 1;
  // Work the loop itself has asked for.
  if (App.GridRedraw == 1 || App.RescanRequested == 1 || GridPageFilling()) return 1;
  // Rules counted in frames keep counting: the first frames and the 12 after an accepted click, in which
  // a right-click is ignored.
  if (App.FrameCounter <= App.ClickStamp + ClickDebounceFrames) return 1;
  if (App.WindowNeedsFrame != 0) return 1;
  // The cursor cross and the large preview follow the pointer.
  int x = 0, y = 0;
  ReadCursorScreenPosition(&x, &y);
  if (x != App.DrawnCursorX || y != App.DrawnCursorY) return 1;
  char clock[ClockTextBytes];
  FormatShownClock(App.ClockMode, clock, sizeof clock);
  return std::strcmp(clock, App.DrawnClock) != 0 ? 1 : 0;
}

void WaitForNextFrame() {
  HoldFramePeriod();
  // Input that came during the hold acts in the next frame rather than the one after it.
  TakeWaitingInput();
  while (!NextFrameNeeded()) {
    // The clock is the one thing that changes on its own; a millisecond past its second is enough.
    WaitForActivity(MillisecondsToNextSecond() + 1);
    TakeWaitingInput();
  }
}
