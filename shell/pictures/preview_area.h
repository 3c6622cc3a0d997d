#pragma once
// Which part of an embedded preview shows the photo, if any. Cameras fit every thumbnail to 160 x 120 and
// fill what a photo of other proportions leaves with black bars (a 3:2 photo gets about six rows above and
// below); an editor that cropped or turned the photo may have left the old thumbnail in place, which then
// shows another picture or the same one the other way up. Both are told apart by proportions alone: the
// preview, or what lies between its bars, must have the photo's.
#include <cstdint>

// An area of a preview in its stored pixels, x from the left and y from the top.
struct PreviewArea {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// The area of a width x height preview (B, G, R, x, bottom row first, as decoded and as stored: not turned)
// that shows a photo stored as photo_width x photo_height: the whole preview when its proportions are the
// photo's; else the centred area of the photo's proportions, when everything outside it is black bars of even
// height (or width) on both sides. 0 when neither holds: the preview shows something else.
int FindPreviewArea(const uint8_t* bgrx, int32_t width, int32_t height, int64_t photo_width, int64_t photo_height,
                    PreviewArea* area);
