// Putting the finished ScreenBuffer on the screen: one pixel-rectangle draw enlarged by the pixel zoom,
// then the buffer swap. No textures are involved, and no depth test: the rectangle sits at the raster
// position's depth of 0, which passes GL_LEQUAL against any depth, so testing each of the window's
// fragments (two million for a window of 1920 x 1080) changed no pixel and cost a software renderer
// about a third of the frame's presentation.
#include <windows.h>
#include <GL/gl.h>

#include "shell/app/app_state.h"
#include "shell/display/display.h"

namespace {

// Set by ClearGlFrame, carried out (or found needless) by the next PresentFrame.
bool clear_due = false;

// Whether the rectangle about to be drawn, from the window's lower-left corner at the current zoom, hides
// every pixel of the window; a clear under it would never be seen.
bool FrameCoversWindow() {
  if (!App.ScreenBuffer || App.LogicalWidth <= 0 || App.LogicalHeight <= 0) return false;
  RECT client = {};
  if (!GetClientRect(static_cast<HWND>(App.MainWindow), &client)) return false;
  GLfloat zoom_x = 0, zoom_y = 0;
  glGetFloatv(GL_ZOOM_X, &zoom_x);
  glGetFloatv(GL_ZOOM_Y, &zoom_y);
  return App.LogicalWidth * zoom_x >= static_cast<GLfloat>(client.right - client.left) &&
         App.LogicalHeight * zoom_y >= static_cast<GLfloat>(client.bottom - client.top);
}

}  // namespace

void PresentFrame() {
  // 1. A drawn pixel rectangle would otherwise be textured and depth-tested.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);

  // 2. Zooms outside 1..5 leave the zoom as it was.
  if (App.WindowScale >= 1 && App.WindowScale <= 5) {
    glPixelZoom(static_cast<GLfloat>(App.WindowScale), static_cast<GLfloat>(App.WindowScale));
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

  // 4.-5.
  SwapBuffers(static_cast<HDC>(App.DeviceContext));
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
}

void ClearGlFrame() {
  clear_due = true;
  glLoadIdentity();
}
