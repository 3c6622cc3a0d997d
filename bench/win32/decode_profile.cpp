// Where the time of one grid cell goes: the platform's picture loader (OleLoadPicturePath, the DIB
// section, IPicture::Render) against the shell's own work on the result (the colour conversion, the copy
// into the picture store, the sampling into a 140-pixel cell). Each step is timed separately over the
// start folder's pictures, so the shell's share can be judged before anything runs in parallel.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <vector>

#include "bench/win32/bench_win32.h"
#include "shell/app/app_state.h"
#include "shell/library/files_platform.h"
#include "shell/pictures/win32/decode_buffer_win32.h"
#include "shell/render/picture_drawing.h"

namespace {

struct StepTimes {
  double load = 0, dib = 0, render = 0, convert = 0, store = 0, sample = 0, render_kept = 0;
};

// One decode as the loader does it, with the clock read between the steps. 0 when a step failed.
int ProfileOne(const char* path, StepTimes* times) {
  wchar_t wide_path[260];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide_path, 260) == 0) return 0;
  double t0 = NowSeconds();
  IPicture* picture = nullptr;
  if (FAILED(OleLoadPicturePath(wide_path, nullptr, 0, 0, IID_IPicture, reinterpret_cast<void**>(&picture))) ||
      !picture)
    return 0;
  double t1 = NowSeconds();
  OLE_XSIZE_HIMETRIC hw = 0;
  OLE_YSIZE_HIMETRIC hh = 0;
  picture->get_Width(&hw);
  picture->get_Height(&hh);
  HDC measuring = CreateCompatibleDC(nullptr);
  const int width = MulDiv(hw, GetDeviceCaps(measuring, LOGPIXELSX), 2540);
  const int height = MulDiv(hh, GetDeviceCaps(measuring, LOGPIXELSY), 2540);
  DeleteDC(measuring);
  // A new section for every picture, as a decode of a picture too large to keep one gets.
  RenderTarget target;
  const int ok = target.Make(width, height) ? 1 : 0;
  double t2 = NowSeconds(), t3 = t2, t4 = t2, t5 = t2, t6 = t2, t7 = t2;
  if (ok) {
    uint8_t* bits = static_cast<uint8_t*>(target.bits);
    picture->Render(target.context, 0, 0, width, height, 0, hh, hw, -hh, nullptr);
    GdiFlush();
    t3 = NowSeconds();
    App.Loader.ConvertDecodedPixels(bits, static_cast<int64_t>(width) * height);
    t4 = NowSeconds();
    PictureInfo described = {PictureTypeJpeg, width, height, PictureFormatRgba, 32};
    App.Loader.StorePixels(&described, bits);
    App.PictureInfo = described;
    t5 = NowSeconds();
    volatile uint32_t sink = 0;
    ForEachReducedSample(CurrentPicture(), 140.0f, [&](int, int, const uint8_t* pixel) { sink = sink + pixel[0]; });
    t6 = NowSeconds();
    // The same picture again into the section it was rendered into, zeroed first, as a decode thread
    // renders the next picture of the same size into the section it keeps: the pages are in place.
    ZeroMemory(bits, static_cast<size_t>(width) * height * 4);
    picture->Render(target.context, 0, 0, width, height, 0, hh, hw, -hh, nullptr);
    GdiFlush();
    t7 = NowSeconds();
  }
  target.Release();
  picture->Release();
  times->load += t1 - t0;
  times->dib += t2 - t1;
  times->render += t3 - t2;
  times->convert += t4 - t3;
  times->store += t5 - t4;
  times->sample += t6 - t5;
  times->render_kept += t7 - t6;
  return ok;
}

}  // namespace

void MeasureDecodeProfile(const std::vector<std::vector<char>>& paths) {
  if (paths.empty()) return;
  StepTimes times;
  int done = 0;
  for (const std::vector<char>& path : paths) done += ProfileOne(path.data(), &times);
  if (done == 0) return;
  const double per = 1000.0 / done;
  std::printf("decode profile over %d pictures, per picture: load %.1f ms, DIB %.1f ms, render %.1f ms, "
              "convert %.1f ms, store copy %.1f ms, cell sampling %.2f ms; render into a kept section %.1f ms\n",
              done, times.load * per, times.dib * per, times.render * per, times.convert * per, times.store * per,
              times.sample * per, times.render_kept * per);
  PrintFigure("decode_platform_load", times.load * per, "ms");
  PrintFigure("decode_platform_render", (times.dib + times.render) * per, "ms");
  PrintFigure("decode_shell_convert", times.convert * per, "ms");
  PrintFigure("decode_shell_store_copy", times.store * per, "ms");
  PrintFigure("decode_shell_cell_sampling", times.sample * per, "ms");
  PrintFigure("decode_platform_render_kept", times.render_kept * per, "ms");
}
