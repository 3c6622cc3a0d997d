// Putting the finished ScreenBuffer on the screen: one pixel-rectangle draw enlarged by the pixel zoom,
// then the buffer swap. No textures are involved.
#include <windows.h>
#include <GL/gl.h>

#include "shell/app/app_state.h"
#include "shell/display/display.h"

void PresentFrame() {
  // 1. A drawn pixel rectangle would otherwise be textured.
  glDisable(GL_TEXTURE_2D);

  // 2. Zooms outside 1..5 leave the zoom as it was.
  if (App.WindowScale >= 1 && App.WindowScale <= 5) {
    glPixelZoom(static_cast<GLfloat>(App.WindowScale), static_cast<GLfloat>(App.WindowScale));
  }

  // 3. The raster position is never set, so the rectangle starts at the window's lower-left corner; the
  //    buffer's rows run bottom-up, as glDrawPixels reads them. Between a failed reallocation and the next
  //    one there is nothing to draw.
  if (App.ScreenBuffer && App.LogicalWidth > 0 && App.LogicalHeight > 0) {
    glDrawPixels(App.LogicalWidth, App.LogicalHeight, GL_RGBA, GL_UNSIGNED_BYTE, App.ScreenBuffer);
  }

  // 4.-5.
  SwapBuffers(static_cast<HDC>(App.DeviceContext));
  glEnable(GL_TEXTURE_2D);
}

void ClearGlFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
}
