// Text drawing with any 256 bytes in the TextBuffer (terminated or not), at any pen position, with any
// limit and identifier, through each of the four text operations, into a small frame buffer of any size.
//
// The buffers are heap blocks of exactly the frame's size, so AddressSanitizer reports any write outside
// them. On top of that the drawing must stay where the font puts it:
// - ink only on rows y - 7 .. y + 1 and identifiers only on rows y - 9 .. y - 1;
// - nothing left of the pen, and with a clip nothing from column limit + 7 on (a character that starts left
//   of the limit is drawn whole, and the widest glyph with its empty column is 8 columns);
// - the plain variants write no identifier, and the ink is never anything but the colour asked for.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/app/app_state.h"
#include "shell/render/text.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

constexpr int MaxSide = 96;   // small frames keep each run fast; the edges are what matter
constexpr int WidestAdvance = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int width = input.ConsumeIntegralInRange<int>(1, MaxSide);
  const int height = input.ConsumeIntegralInRange<int>(1, MaxSide);
  const int variant = input.ConsumeIntegralInRange<int>(0, 3);
  // Pen and limit anywhere in the int range, but mostly near the frame, where the clipping happens.
  const bool near_frame = input.ConsumeBool();
  const int x = near_frame ? input.ConsumeIntegralInRange<int>(-2 * MaxSide, 2 * MaxSide) : input.ConsumeIntegral<int>();
  const int y = near_frame ? input.ConsumeIntegralInRange<int>(-2 * MaxSide, 2 * MaxSide) : input.ConsumeIntegral<int>();
  const int limit = near_frame ? input.ConsumeIntegralInRange<int>(-2 * MaxSide, 2 * MaxSide) : input.ConsumeIntegral<int>();
  int32_t id = input.ConsumeIntegral<int32_t>();
  if (id == 0) id = 1;  // 0 is "nothing", indistinguishable from an untouched cell
  const uint8_t red = input.ConsumeIntegral<uint8_t>();
  // The text: every remaining byte, up to all 256 bytes of the buffer with no terminator at all.
  const std::vector<uint8_t> text = input.ConsumeBytes<uint8_t>(TextBufferBytes);

  // 1. A frame of exactly width x height cells, cleared.
  App.LogicalWidth = width;
  App.LogicalHeight = height;
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  App.ScreenBuffer = static_cast<uint8_t*>(std::calloc(cells, 4));
  App.HitMap = static_cast<int32_t*>(std::calloc(cells, sizeof(int32_t)));
  std::memset(App.TextBuffer, 0, sizeof App.TextBuffer);
  if (!text.empty()) std::memcpy(App.TextBuffer, text.data(), text.size());

  // 2. Draw. Green 7 and blue 9 tell the ink from anything else that could land in the buffer.
  switch (variant) {
    case 0: PrintText(x, y, red, 7, 9); break;
    case 1: PrintTextClipped(x, y, red, 7, 9, limit); break;
    case 2: PrintTextHit(x, y, red, 7, 9, id); break;
    default: PrintTextClippedHit(x, y, red, 7, 9, id, limit); break;
  }

  // 3. Where things landed.
  const bool with_hit = variant >= 2;
  const bool clipped = variant == 1 || variant == 3;
  const int64_t pen = x, pen_row = y;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const size_t cell = static_cast<size_t>(row) * width + column;
      const uint8_t* pixel = App.ScreenBuffer + cell * 4;
      const bool inked = pixel[3] != 0;
      const int32_t hit = App.HitMap[cell];
      if (inked) {
        Require(pixel[0] == red && pixel[1] == 7 && pixel[2] == 9 && pixel[3] == 255, "ink in the given colour");
        Require(row >= pen_row - 7 && row <= pen_row + 1, "ink on the glyph rows");
        Require(column >= pen, "no ink left of the pen");
        Require(!clipped || column < static_cast<int64_t>(limit) + WidestAdvance, "no ink past the clip");
      }
      if (hit != 0) {
        Require(with_hit, "plain text writes no identifier");
        Require(hit == id, "only the given identifier");
        Require(row >= pen_row - 9 && row <= pen_row - 1, "identifiers on the rows below the ink");
        Require(column >= pen, "no identifier left of the pen");
        Require(!clipped || column < static_cast<int64_t>(limit) + WidestAdvance, "no identifier past the clip");
      }
    }
  }

  std::free(App.ScreenBuffer);
  std::free(App.HitMap);
  App.ScreenBuffer = nullptr;
  App.HitMap = nullptr;
  return 0;
}
