// The large preview: the last decoded picture on a black screen, placed about the mouse cursor and
// redrawn in every pass so that it moves with the cursor.
#include <cmath>

#include "shell/app/app_state.h"
#include "shell/app/layout_presets.h"
#include "shell/display/input.h"
#include "shell/render/framebuffer.h"
#include "shell/render/picture_drawing.h"
#include "shell/render/screens.h"

namespace {

// A float corner truncated toward zero; 0 when it lies so far out that it could not be an int (the
// picture then cannot be on the frame anyway, and the conversion would be undefined).
int TruncateCorner(float value, int* ok) {
  if (!(std::fabs(value) < 1.0e9f)) {
    *ok = 0;
    return 0;
  }
  return static_cast<int>(value);
}

}  // namespace

void DrawLargePreview() {
  if (!App.ScreenBuffer) return;

  // 1. Black, with no identifiers.
  ClearFrame();

  // 2. Nothing decoded yet, or a step that would never advance: the black frame is the whole screen. A grid
  //    page may still owe the store its last picture.
  SettleStorePicture();
  const SourcePicture picture = CurrentPicture();
  const float step = App.Loader.previewStep;
  if (picture.valid && step > 0.0f) {
    const int follow = App.Loader.previewFollow;
    const int scale = App.WindowScale >= 1 ? App.WindowScale : 1;
    const bool full_width = FixedWidthFrame() != 0;
    const float cx = static_cast<float>(CursorPixelX(App.MainWindow));
    const float cy = static_cast<float>(CursorPixelY(App.MainWindow));
    const float wp = static_cast<float>(picture.width);
    const float hp = static_cast<float>(picture.height);
    const float sampled_width = Single(wp / step);
    const float sampled_height = Single(hp / step);

    // 3. The lower-left corner, in single precision and truncated at the end. At width 1280 a sample is
    //    one pixel, elsewhere two, so "half the picture" is Wp / Z / 2 there and Wp / Z elsewhere.
    float fx, fy;
    if (follow == 0) {
      fx = Single(cx - sampled_width);
      fy = Single(cy - sampled_height);
      if (full_width) {
        fx = Single(fx + Single(sampled_width / 2.0f));
        fy = Single(fy + Single(sampled_height / 2.0f));
      }
    } else {
      // The point the picture is centred on lies `follow` times as far from the middle as the cursor.
      const float screen_width = static_cast<float>(full_width ? App.LogicalWidth : App.ScreenWidth);
      const float screen_height = static_cast<float>(full_width ? App.LogicalHeight : App.ScreenHeight);
      const float middle_x = Single(Single(screen_width / 2.0f) / static_cast<float>(scale));
      const float middle_y = Single(Single(screen_height / 2.0f) / static_cast<float>(scale));
      const float half_x = full_width ? Single(Single(wp / 2.0f) / step) : sampled_width;
      const float half_y = full_width ? Single(Single(hp / 2.0f) / step) : sampled_height;
      fx = Single(Single(middle_x + Single(Single(cx - middle_x) * static_cast<float>(follow))) - half_x);
      fy = Single(Single(middle_y + Single(Single(cy - middle_y) * static_cast<float>(follow))) - half_y);
    }
    int ok = 1;
    const int x0 = TruncateCorner(fx, &ok);
    const int y0 = TruncateCorner(fy, &ok);

    // 4. The samples that fall on the frame.
    if (ok) DrawPictureSamples(x0, y0, step, full_width ? 1 : 2);
  }

  // 5. The finished screen.
  FinishScreen();
}
