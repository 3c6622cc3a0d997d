// A decode thread on Windows (the grid's workers): a single-threaded COM apartment of its own, which the
// picture loader and the imaging component need on every thread that calls them.
#include <windows.h>
#include <objbase.h>

#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/win32/decode_buffer_win32.h"

namespace {

// Whether this thread's CoInitializeEx succeeded, so that only a successful one is undone.
thread_local bool com_started = false;

}  // namespace

void BeginDecodeThread() { com_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }

void EndDecodeThread() {
  ReleaseThreadRenderTarget();
  if (com_started) CoUninitialize();
  com_started = false;
}

void SetDecodeThreadBackground(int background) {
  SetThreadPriority(GetCurrentThread(), background ? THREAD_PRIORITY_BELOW_NORMAL : THREAD_PRIORITY_NORMAL);
}
