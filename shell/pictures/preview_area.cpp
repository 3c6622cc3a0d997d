// Telling a preview's bars from its picture (see preview_area.h). A bar's rows are black but for the ringing
// a JPEG's blocks spread from the picture's edge, so a row counts as bar when it is dark on the whole and
// nowhere bright; what lies between the bars must then have the photo's proportions within a row or two,
// which the bars' own rounding and that ringing leave uncertain.
#include "shell/pictures/preview_area.h"

namespace {

constexpr int DarkMean = 20;  // the average light of a bar's row or column, 0-255
constexpr int DarkMost = 56;  // the brightest a bar's pixel may be

struct Picture {
  const uint8_t* bgrx;
  int32_t width;
  int32_t height;
  // Pixel (x, y), y counted from the top of the picture.
  const uint8_t* At(int32_t x, int32_t y) const {
    return bgrx + (static_cast<int64_t>(height - 1 - y) * width + x) * 4;
  }
};

int Light(const uint8_t* pixel) { return (pixel[0] + 5 * pixel[1] + 2 * pixel[2]) / 8; }

// Whether the line of count pixels from (x, y) stepping (dx, dy) is bar.
bool DarkLine(const Picture& picture, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t count) {
  int64_t sum = 0;
  for (int32_t i = 0; i < count; i++, x += dx, y += dy) {
    const int light = Light(picture.At(x, y));
    if (light > DarkMost) return false;
    sum += light;
  }
  return sum <= static_cast<int64_t>(DarkMean) * count;
}

// The side across of a picture whose side along is along, in the photo's proportions (along / across of the
// photo: along_photo / across_photo), to the nearest pixel.
int32_t SideFor(int32_t along, int64_t along_photo, int64_t across_photo) {
  return static_cast<int32_t>((static_cast<int64_t>(along) * across_photo * 2 + along_photo) / (along_photo * 2));
}

// Whether the area's proportions are the photo's: its height within the rounding of a pixel, and a little
// more for a larger area (a preview's maker rounds its sides its own way).
bool SameProportions(int32_t width, int32_t height, int64_t photo_width, int64_t photo_height, int32_t slack) {
  const int32_t expected = SideFor(width, photo_width, photo_height);
  const int32_t tolerance = slack + height / 50;
  return height - expected <= tolerance && expected - height <= tolerance;
}

// The bars along one pair of opposite sides: the number of bar lines from each end (rows from the top and the
// bottom when rows is true, else columns from the left and the right), up to half the picture.
void CountBars(const Picture& picture, bool rows, int32_t* first, int32_t* last) {
  const int32_t lines = rows ? picture.height : picture.width;
  const int32_t length = rows ? picture.width : picture.height;
  *first = *last = 0;
  while (*first < lines / 2 &&
         (rows ? DarkLine(picture, 0, *first, 1, 0, length) : DarkLine(picture, *first, 0, 0, 1, length)))
    (*first)++;
  while (*last < lines / 2 && (rows ? DarkLine(picture, 0, lines - 1 - *last, 1, 0, length)
                                    : DarkLine(picture, lines - 1 - *last, 0, 0, 1, length)))
    (*last)++;
}

}  // namespace

int FindPreviewArea(const uint8_t* bgrx, int32_t width, int32_t height, int64_t photo_width, int64_t photo_height,
                    PreviewArea* area) {
  if (!bgrx || width < 1 || height < 1 || photo_width < 1 || photo_height < 1) return 0;
  // 1. The whole preview, when it has the photo's proportions (a dark sky at its top is no bar).
  if (SameProportions(width, height, photo_width, photo_height, 1)) {
    *area = PreviewArea{0, 0, width, height};
    return 1;
  }
  // 2. Bars above and below (a photo wider than the preview) or left and right (a narrower one): the picture
  //    between them is the centred area of the photo's proportions, and the bars must reach it from both
  //    sides, give or take the rows the ringing lightens.
  const Picture picture = {bgrx, width, height};
  const bool wider = photo_width * height > photo_height * width;
  int32_t first = 0, last = 0;
  CountBars(picture, wider, &first, &last);
  if (first == 0 || last == 0) return 0;
  const int32_t across = wider ? height : width;
  const int32_t along = wider ? width : height;
  const int32_t inner = wider ? SideFor(along, photo_width, photo_height) : SideFor(along, photo_height, photo_width);
  if (inner < 1 || inner >= across) return 0;
  const int32_t shown = across - first - last;  // what the bars leave
  constexpr int32_t Ringing = 2;
  if (shown < inner || shown > inner + 2 * Ringing + 1 || first - last > Ringing + 1 || last - first > Ringing + 1)
    return 0;
  const int32_t start = (across - inner) / 2;
  *area = wider ? PreviewArea{0, start, width, inner} : PreviewArea{start, 0, inner, height};
  return 1;
}
