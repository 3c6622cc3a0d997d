// Presentation alone at a chosen frame rate, for as long as asked: the reference against which the
// processor use of the running shell is judged. It is the shell's own PresentFrame (glDrawPixels of the
// ScreenBuffer at the window's zoom and the buffer swap) and message dispatch, with no drawing, in the
// window that StartUp made; the benchmark script measures the processes of the prefix meanwhile.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/input.h"

int RunPresentationAlone(double frames_per_second, double seconds) {
  if (!App.ScreenBuffer) return 0;
  // A frame rate of 0 or less presents as fast as the machine allows.
  const double period = frames_per_second > 0.0 ? 1.0 / frames_per_second : 0.0;
  const double start = NowSeconds();
  long frames = 0;
  while (NowSeconds() - start < seconds) {
    // Every frame of the shell under a moving pointer differs from the one before it, so each of these
    // does too (one byte of its lowest row). A driver may keep the last rectangle it was given and skip
    // the work for an identical one: Mesa compares the new pixels with its copy of the last and reuses
    // their texture. Presenting the same pixels over and over would measure that shortcut, about a
    // quarter of a changed frame's cost, instead of presentation.
    App.ScreenBuffer[0] = static_cast<uint8_t>(App.ScreenBuffer[0] + 1);
    PresentFrame();
    EndFrameInput();
    frames++;
    if (period > 0.0) {
      // Each frame has its slot on a fixed schedule, so a late frame does not shift the ones after it.
      const double wait = start + frames * period - NowSeconds();
      if (wait > 0.0) Sleep(static_cast<DWORD>(wait * 1000.0));
    }
  }
  const double elapsed = NowSeconds() - start;
  PrintFigure("present_alone_fps", elapsed > 0.0 ? frames / elapsed : 0.0, "frames/s");
  return 1;
}
