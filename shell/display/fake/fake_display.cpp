#include "shell/display/fake/fake_display.h"

#include <cstring>

#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/input.h"

FakeDisplay Fake;
std::atomic<int> FakeWakes{0};

void ResetFakeDisplay() {
  Fake = FakeDisplay();
  FakeWakes = 0;
  DiscardRecordedInput();
}

static int fake_window_token;

int CreateShellWindow() {
  if (Fake.failCreate) return 0;
  App.MainWindow = &fake_window_token;
  Fake.windowsCreated++;
  Fake.windowLeft = 0;
  Fake.windowTop = 0;
  Fake.windowRight = App.LogicalWidth * App.WindowScale;
  Fake.windowBottom = App.LogicalHeight * App.WindowScale;
  return 1;
}

void DestroyShellWindow() {
  if (App.MainWindow) Fake.windowsDestroyed++;
  App.MainWindow = nullptr;
}

void PresentFrame() {
  Fake.framesPresented++;
  if (Fake.onPresent) Fake.onPresent();
}
void ClearGlFrame() { Fake.glClears++; }
void MinimiseShellWindow() { Fake.minimised++; }

void MoveShellWindow(int x, int y, int width, int height) {
  Fake.moves++;
  Fake.windowLeft = x;
  Fake.windowTop = y;
  Fake.windowRight = x + width;
  Fake.windowBottom = y + height;
}

void ReadCursorScreenPosition(int* x, int* y) {
  Fake.cursorReads++;
  *x = Fake.cursorX;
  *y = Fake.cursorY;
}

void ReadWindowRect(void*, int* left, int* top, int* right, int* bottom) {
  Fake.windowRectReads++;
  *left = Fake.windowLeft;
  *top = Fake.windowTop;
  *right = Fake.windowRight;
  *bottom = Fake.windowBottom;
}

int DesktopWidth() { return Fake.desktopWidth; }
int DesktopHeight() { return Fake.desktopHeight; }

void ReadDesktopSize() {
  App.ScreenWidth = DesktopWidth();
  App.ScreenHeight = DesktopHeight();
}
void SleepMilliseconds(int milliseconds) { Fake.sleeps.push_back(milliseconds); }

int MonitorProfilePath(char* path, int capacity) {
  if (Fake.monitorProfile.empty() || capacity <= 0 || Fake.monitorProfile.size() >= static_cast<size_t>(capacity))
    return 0;
  std::memcpy(path, Fake.monitorProfile.c_str(), Fake.monitorProfile.size() + 1);
  return 1;
}
void ShowFatalMessage(const char* text) { Fake.fatalMessages.push_back(text); }
void WakeMainLoop() { FakeWakes++; }
void HoldFramePeriod() { Fake.holds++; }

void WaitForActivity(int timeout_ms) {
  const size_t index = Fake.waits.size();
  Fake.waits.push_back(timeout_ms);
  if (index < Fake.duringWaits.size())
    Fake.duringWaits[index]();
  else
    App.QuitRequested = 1;
}

void InstallInputHooks() { Fake.hooksInstalled++; }
void RemoveInputHooks() { Fake.hooksRemoved++; }

// Each pump stands for the moment an event reaches the hooks: it is recorded as the hooks' thread would.
int PumpOneMessage() {
  Fake.pumps++;
  if (Fake.pending.empty()) return 0;
  FakeDisplay::Event event = Fake.pending.front();
  Fake.pending.erase(Fake.pending.begin());
  RecordHookEvent(event.message, event.code);
  return 1;
}
