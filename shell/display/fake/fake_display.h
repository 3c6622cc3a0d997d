#pragma once
// The native test double of the window, presentation and system services: it records what the shell
// asked of the platform, and the tests set what the platform reports (desktop size, cursor, window).
#include <atomic>
#include <functional>
#include <string>
#include <vector>

struct FakeDisplay {
  int desktopWidth = 1920;
  int desktopHeight = 1080;
  int cursorX = 0, cursorY = 0;
  int cursorReads = 0;            // ReadCursorScreenPosition calls
  int windowRectReads = 0;        // ReadWindowRect calls
  // The window rectangle; CreateShellWindow puts it at 0,0 with the logical size times the scale.
  int windowLeft = 0, windowTop = 0, windowRight = 0, windowBottom = 0;
  bool failCreate = false;        // CreateShellWindow fails (as after its message box)
  int windowsCreated = 0;
  int windowsDestroyed = 0;
  int framesPresented = 0;
  std::function<void()> onPresent;  // runs in every PresentFrame: what the frame had done by then
  int glClears = 0;
  int minimised = 0;
  int moves = 0;
  std::vector<int> sleeps;        // every SleepMilliseconds, in order
  std::vector<std::string> fatalMessages;
  // Input the next PumpOneMessage delivers, as (message, code) pairs for the keyboard (code = vk) and
  // the mouse (code = -1); one event is dispatched per pump.
  struct Event { unsigned message; int code; };
  std::vector<Event> pending;
  int pumps = 0;
  int hooksInstalled = 0;
  int holds = 0;                  // HoldFramePeriod calls
  std::vector<int> waits;         // every WaitForActivity's time-out, in order
  // What happens during each WaitForActivity, in order (input arriving, time passing); once they are
  // used up a wait ends the run (QuitRequested), so a loop that would wait forever ends instead.
  std::vector<std::function<void()>> duringWaits;
  int hooksRemoved = 0;
  std::string monitorProfile;     // what MonitorProfilePath reports; empty for none
};

extern FakeDisplay Fake;
// WakeMainLoop calls; other threads make them, hence apart from Fake and atomic.
extern std::atomic<int> FakeWakes;
void ResetFakeDisplay();
