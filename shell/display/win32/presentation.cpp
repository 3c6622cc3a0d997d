// Putting the finished ScreenBuffer on the screen: one pixel-rectangle draw enlarged by the pixel zoom,
// then the buffer swap. No textures are involved, and no depth test: the rectangle sits at the raster
// position's depth of 0, which passes GL_LEQUAL against any depth, so testing each of the window's
// fragments (two million for a window of 1920 x 1080) changed no pixel and cost a software renderer
// about a third of the frame's presentation.
//
// Nothing but this file draws through GL, so the state the draw needs (no texturing, no depth test, the
// zoom) is set once for each new context and again only when the scale changes, not switched off and on
// around every frame; and the window's client size comes from its creation and its WM_SIZE messages
// rather than from a query in every frame.
#include <windows.h>
#include <GL/gl.h>

#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/win32/display_win32.h"

namespace {

// What the current context was set up for (main thread only).
struct PresentationState {
  void* context = nullptr;  // the context it was set up in (a handle may come back for a new one: hence
                            // also ForgetPresentationState at each creation)
  bool prepared = false;    // texturing and depth test are off in that context
  int zoom = 1;           // the pixel zoom set in it; GL starts every context at 1
  bool clientKnown = false;
  int clientWidth = 0, clientHeight = 0;
};
PresentationState state;

// Set by ClearGlFrame, carried out (or found needless) by the next PresentFrame.
bool clear_due = false;

void Prepare() {
  if (state.context != App.RenderContext) {
    const bool client_known = state.clientKnown && state.context == nullptr;
    const int width = state.clientWidth, height = state.clientHeight;
    state = PresentationState();
    state.context = App.RenderContext;
    // A size noted after the creation forgot the last context belongs to this one.
    if (client_known) NoteClientSize(width, height);
  }
  if (state.prepared) return;
  // 1. A drawn pixel rectangle would otherwise be textured and depth-tested.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  state.prepared = true;
  if (!state.clientKnown) {
    RECT client = {};
    if (GetClientRect(static_cast<HWND>(App.MainWindow), &client)) {
      state.clientWidth = client.right - client.left;
      state.clientHeight = client.bottom - client.top;
      state.clientKnown = true;
    }
  }
}

// Whether the rectangle about to be drawn, from the window's lower-left corner at the current zoom, hides
// every pixel of the window; a clear under it would never be seen. An unknown client size counts as
// uncovered, so the clear is made.
bool FrameCoversWindow() {
  if (!App.ScreenBuffer || App.LogicalWidth <= 0 || App.LogicalHeight <= 0 || !state.clientKnown) return false;
  return static_cast<int64_t>(App.LogicalWidth) * state.zoom >= state.clientWidth &&
         static_cast<int64_t>(App.LogicalHeight) * state.zoom >= state.clientHeight;
}

}  // namespace

void ForgetPresentationState() { state = PresentationState(); }

void NoteClientSize(int width, int height) {
  state.clientWidth = width;
  state.clientHeight = height;
  state.clientKnown = true;
}

void PresentFrame() {
  Prepare();

  // 2. Zooms outside 1..5 leave the zoom as it was.
  if (App.WindowScale >= 1 && App.WindowScale <= 5 && App.WindowScale != state.zoom) {
    glPixelZoom(static_cast<GLfloat>(App.WindowScale), static_cast<GLfloat>(App.WindowScale));
    state.zoom = App.WindowScale;
  }

  // The frame's clear shows only where the rectangle leaves the window uncovered (the clear colour
  // there); under a covering rectangle it would cost a pass over every pixel for nothing.
  if (clear_due) {
    if (!FrameCoversWindow()) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    clear_due = false;
  }

  // 3. The raster position is never set, so the rectangle starts at the window's lower-left corner; the
  //    buffer's rows run bottom-up, as glDrawPixels reads them. Between a failed reallocation and the next
  //    one there is nothing to draw.
  if (App.ScreenBuffer && App.LogicalWidth > 0 && App.LogicalHeight > 0) {
    glDrawPixels(App.LogicalWidth, App.LogicalHeight, GL_RGBA, GL_UNSIGNED_BYTE, App.ScreenBuffer);
  }

  // 4. Texturing and the depth test stay off: nothing else draws through this context.
  SwapBuffers(static_cast<HDC>(App.DeviceContext));
}

void ClearGlFrame() {
  clear_due = true;
  glLoadIdentity();
}
