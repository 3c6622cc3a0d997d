// Frame rates of the main loop on the list, the grid (shown from the ViewBuffer) and the large preview,
// against the rate of presentation alone: the same PresentFrame (glDrawPixels of the ScreenBuffer and the
// buffer swap) and message dispatch, with no drawing. The blocks alternate within every round, so a
// machine that gets busier or quieter during the run moves both sides of each ratio alike.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_listing.h"
#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/display/display.h"
#include "shell/display/input.h"
#include "shell/render/screens.h"

namespace {

enum Scene { ScenePresentOnly, SceneList, SceneGrid, ScenePreviewStep4, ScenePreviewStepQuarter, SceneCount };
const char* const SceneNames[SceneCount] = {"present_only", "list", "grid", "preview_step4", "preview_step0.25"};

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
  if (scene == ScenePresentOnly) {
    PresentFrame();
    EndFrameInput();
  } else {
    RunFrame();
  }
}

// Frames for at least `seconds` (and at least 3 frames); frames per second.
double TimeBlock(Scene scene, double seconds) {
  EnterScene(scene);
  OneFrame(scene);  // the first frame after a switch settles the GL state; not timed
  int frames = 0;
  const double start = NowSeconds();
  double elapsed = 0.0;
  while (elapsed < seconds || frames < 3) {
    OneFrame(scene);
    frames++;
    elapsed = NowSeconds() - start;
  }
  return frames / elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int MeasureFrameRates(double seconds_per_block, int rounds) {
  if (!App.ViewBuffer || !App.FolderTable.names) return 0;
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

  std::vector<double> rates[SceneCount];
  for (int round = 0; round < rounds; round++) {
    for (int scene = 0; scene < SceneCount; scene++) {
      rates[scene].push_back(TimeBlock(static_cast<Scene>(scene), seconds_per_block));
    }
    std::printf("frames round %d:", round + 1);
    for (int scene = 0; scene < SceneCount; scene++) std::printf(" %s %.1f/s", SceneNames[scene], rates[scene].back());
    std::printf("\n");
    std::fflush(stdout);
  }
  for (int scene = 0; scene < SceneCount; scene++) {
    char name[64];
    std::snprintf(name, sizeof name, "fps_%s", SceneNames[scene]);
    PrintFigure(name, Median(rates[scene]), "frames/s");
  }
  return 1;
}
