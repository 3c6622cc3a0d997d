// Frame rates of the main loop on the list, the grid (shown from the ViewBuffer) and the large preview,
// against the rate of presentation alone: the same PresentFrame (glDrawPixels of the ScreenBuffer and the
// buffer swap) and message dispatch, with no drawing. The two alternate frame by frame, so a machine that
// gets busier or quieter during the run moves both sides of each ratio alike.
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_listing.h"
#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/app/status_bar.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/render/framebuffer.h"
#include "shell/render/screens.h"

namespace {

// The last two scenes are no screens: the GL half of ClearFrame (glClear, glLoadIdentity) before
// presentation, which shows what the clear of the GL back buffer costs; and presentation alone against
// itself, which shows how far apart two identical series come out on this machine (the method's noise).
enum Scene {
  ScenePresentOnly,
  SceneList,
  SceneGrid,
  ScenePreviewStep4,
  ScenePreviewStepQuarter,
  SceneGlClear,
  ScenePresentAgain,
  SceneCount
};
const char* const SceneNames[SceneCount] = {"present_only", "list", "grid", "preview_step4", "preview_step0.25",
                                            "gl_clear", "present_again"};

// The grid as its rebuild left it in the ViewBuffer; the list's frames overwrite the ViewBuffer, so each
// grid block starts from this copy, as a grid shown after its rebuild would.
std::vector<uint8_t> SavedGrid;

void EnterScene(Scene scene) {
  switch (scene) {
    case ScenePresentOnly:
      break;
    case SceneList:
      App.ListView = 1;
      App.PreviewOpen = 0;
      App.GridRedraw = 0;
      break;
    case SceneGrid:
      App.ListView = 0;
      App.PreviewOpen = 0;
      App.GridRedraw = 0;
      std::memcpy(App.ViewBuffer, SavedGrid.data(), SavedGrid.size());
      break;
    case ScenePreviewStep4:
    case ScenePreviewStepQuarter:
      App.ListView = 0;
      App.PreviewOpen = 1;
      App.GridRedraw = 0;
      App.Loader.previewStep = scene == ScenePreviewStep4 ? 4.0f : 0.25f;
      break;
    default:
      break;
  }
}

void OneFrame(Scene scene) {
  if (scene == ScenePresentOnly || scene == SceneGlClear || scene == ScenePresentAgain) {
    if (scene == SceneGlClear) ClearGlFrame();
    PresentFrame();
    EndFrameInput();
  } else {
    RunFrame();
  }
}

// Frame durations of one screen, alternating frame by frame with presentation alone, for at least
// `seconds` (and at least 4 frames of each). Neighbouring frames see the same load on the machine, so the
// medians of the two series compare like with like even when other work comes and goes.
struct FramePairs {
  std::vector<double> screen;
  std::vector<double> present;
};

FramePairs TimeAlternating(Scene scene, double seconds) {
  FramePairs pairs;
  EnterScene(scene);
  OneFrame(scene);  // the first frame after a switch settles the GL state; not timed
  const double start = NowSeconds();
  while (NowSeconds() - start < seconds || pairs.screen.size() < 4) {
    // The order flips every pair (present, screen; screen, present; ...): a frame that pays for work the
    // frame before it left behind (a swap still in flight) is then as often one side as the other.
    const bool present_first = pairs.screen.size() % 2 == 0;
    double t0 = NowSeconds();
    OneFrame(present_first ? ScenePresentOnly : scene);
    double t1 = NowSeconds();
    OneFrame(present_first ? scene : ScenePresentOnly);
    double t2 = NowSeconds();
    pairs.present.push_back(present_first ? t1 - t0 : t2 - t1);
    pairs.screen.push_back(present_first ? t2 - t1 : t1 - t0);
  }
  return pairs;
}

// The drawing part of a main-loop frame alone (its steps 2-4, 8 and 9: the screen, the view copy, the
// overlay; the list, as in the loop, only when what it shows changed), without presentation or message dispatch. Timed on its own it shows how much of a frame is
// ours with far less noise than the difference of two frame rates; the steps are the loop's own calls.
void DrawOnly(Scene scene) {
  if (scene == SceneGlClear) {
    ClearGlFrame();
    return;
  }
  if (scene == ScenePresentAgain) return;
  if (App.ListView == 1 && FolderListChanged()) DrawFolderList();
  if (App.GridRedraw == 1) DrawThumbnailGrid();
  if (App.PreviewOpen == 1) DrawLargePreview();
  ShowViewOnScreen();
  if (App.Loader.overlayVisible == 1) {
    DrawCursorCross();
    DrawStatusBar();
  }
}

std::vector<double> TimeDrawing(Scene scene, double seconds) {
  std::vector<double> durations;
  EnterScene(scene);
  glFinish();
  const double start = NowSeconds();
  while (NowSeconds() - start < seconds || durations.size() < 5) {
    double t0 = NowSeconds();
    DrawOnly(scene);
    // GL work is queued: waiting for it charges the drawing with the clear of the GL back buffer
    // (ClearFrame's glClear), which would otherwise be paid inside the next presentation.
    glFinish();
    durations.push_back(NowSeconds() - t0);
  }
  return durations;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int MeasureFrameRates(double seconds_per_screen) {
  if (!App.ViewBuffer || !FolderTableReady(App.FolderTable)) return 0;
  const size_t frame_bytes = static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight * 4;
  SavedGrid.assign(App.ViewBuffer, App.ViewBuffer + frame_bytes);

  // The cursor in the middle of the window, where the large preview centres the picture.
  SetCursorPos(App.LogicalWidth * App.WindowScale / 2, App.LogicalHeight * App.WindowScale / 2);

  // The list of a full folder, with the small preview of the last decoded picture in its backdrop.
  FillBenchListing(&App.FolderTable);
  App.Selection = 7;
  App.ListScroll = 0;
  App.PreviewShown = 1;
  ComposeListBackdrop();

  std::vector<double> all_present;
  for (int scene = SceneList; scene < SceneCount; scene++) {
    FramePairs pairs = TimeAlternating(static_cast<Scene>(scene), seconds_per_screen);
    const double screen_frame = Median(pairs.screen);
    const double present_frame = Median(pairs.present);
    all_present.insert(all_present.end(), pairs.present.begin(), pairs.present.end());
    const double drawing = Median(TimeDrawing(static_cast<Scene>(scene), seconds_per_screen / 8.0));
    std::printf("%s: %d frames, median %.1f ms; presentation alone beside them: median %.1f ms; "
                "drawing alone: median %.2f ms\n",
                SceneNames[scene], static_cast<int>(pairs.screen.size()), screen_frame * 1000.0,
                present_frame * 1000.0, drawing * 1000.0);
    std::fflush(stdout);
    char name[64];
    std::snprintf(name, sizeof name, "fps_%s", SceneNames[scene]);
    PrintFigure(name, screen_frame > 0.0 ? 1.0 / screen_frame : 0.0, "frames/s");
    // The target's ratio from the frames measured side by side: presentation time over frame time.
    std::snprintf(name, sizeof name, "ratio_%s", SceneNames[scene]);
    PrintFigure(name, screen_frame > 0.0 ? present_frame / screen_frame : 0.0, "of_presentation_rate");
    // The same ratio from its parts: presentation over presentation plus our drawing.
    std::snprintf(name, sizeof name, "draw_%s", SceneNames[scene]);
    PrintFigure(name, drawing * 1000.0, "ms");
    std::snprintf(name, sizeof name, "ratio_parts_%s", SceneNames[scene]);
    PrintFigure(name, present_frame > 0.0 ? present_frame / (present_frame + drawing) : 0.0, "of_presentation_rate");
  }
  const double present_frame = Median(all_present);
  PrintFigure("fps_present_only", present_frame > 0.0 ? 1.0 / present_frame : 0.0, "frames/s");
  return 1;
}
