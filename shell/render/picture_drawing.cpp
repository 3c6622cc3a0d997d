#include "shell/render/picture_drawing.h"

#include <cstring>
#include <vector>

#include "shell/app/app_state.h"
#include "shell/pictures/picture_store_limit.h"

void SettleStorePicture() { App.Loader.SettlePendingPicture(&App.PictureInfo); }

SourcePicture CurrentPicture() {
  SourcePicture picture = {0, App.Loader.pixels, App.PictureInfo.width, App.PictureInfo.height,
                           App.PictureInfo.bitsPerPixel / 8};
  // Before the first decode PictureInfo is all zero; fewer than 3 bytes a pixel would let the R, G, B
  // reads of the last pixel run past the picture.
  if (!picture.pixels || picture.bytesPerPixel < 3 || !PictureFitsStore(picture.width, picture.height)) return picture;
  picture.valid = 1;
  return picture;
}

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The samples i (0, 1, ...) whose block [origin + i*block, origin + i*block + block - 1] meets [0, size).
struct SampleRange {
  int64_t first;
  int64_t last;  // below first when no sample can be visible
};

SampleRange VisibleSamples(int origin, int block, int size) {
  SampleRange range;
  range.first = FloorDiv(-static_cast<int64_t>(origin), block);  // block reaching column 0
  if (range.first < 0) range.first = 0;
  range.last = FloorDiv(static_cast<int64_t>(size) - 1 - origin, block);
  return range;
}

// Walks the accumulated positions 0, step, 2 step, ... (float sums) while they stay below limit and
// records the truncated source index of every sample in [range.first, range.last]. Returns how many
// samples were recorded; the walk ends early when the picture side ends.
int64_t CollectSourceIndices(float step, int32_t limit, SampleRange range, std::vector<int32_t>* indices) {
  indices->clear();
  if (range.last < range.first) return 0;
  float position = 0.0f;
  for (int64_t i = 0; i <= range.last && position >= 0.0f && position < static_cast<float>(limit); i++) {
    if (i >= range.first) indices->push_back(static_cast<int32_t>(position));
    position = NextSamplePosition(position, step);
  }
  return static_cast<int64_t>(indices->size());
}

}  // namespace

void DrawPictureSamples(int x0, int y0, float step, int block) {
  const int frame_width = App.LogicalWidth;
  const int frame_height = App.LogicalHeight;
  if (!App.ScreenBuffer || frame_width <= 0 || frame_height <= 0 || block < 1) return;
  if (!(step > 0.0f)) return;  // also refuses NaN: the walk would never advance
  SourcePicture picture = CurrentPicture();
  if (!picture.valid) return;

  // 1. Which samples can show: the column and row ranges follow from the corner alone; the float walk
  //    then tells where each side of the picture ends and which source pixel each sample takes. The
  //    lists keep their room from frame to frame (main thread only), so a frame allocates nothing once
  //    they have grown to the frame's size.
  static std::vector<int32_t> columns, rows;
  static std::vector<uint32_t> source_offsets;
  SampleRange column_range = VisibleSamples(x0, block, frame_width);
  SampleRange row_range = VisibleSamples(y0, block, frame_height);
  int64_t column_count = CollectSourceIndices(step, picture.width, column_range, &columns);
  int64_t row_count = CollectSourceIndices(step, picture.height, row_range, &rows);
  if (column_count == 0 || row_count == 0) return;

  // 2. The visible span of one destination row, and for each of its pixels the byte offset of its
  //    source column; built once per frame and reused for every row.
  int64_t span_left = static_cast<int64_t>(x0) + column_range.first * block;
  int64_t span_right = span_left + column_count * block - 1;
  if (span_left < 0) span_left = 0;
  if (span_right > frame_width - 1) span_right = frame_width - 1;
  source_offsets.resize(static_cast<size_t>(span_right - span_left + 1));
  for (int64_t x = span_left; x <= span_right; x++) {
    int64_t sample = FloorDiv(x - x0, block) - column_range.first;
    source_offsets[static_cast<size_t>(x - span_left)] =
        static_cast<uint32_t>(columns[static_cast<size_t>(sample)]) * static_cast<uint32_t>(picture.bytesPerPixel);
  }

  // 3. Each visible sample row: fill its first visible frame row from the source row, then copy that
  //    row into the block's other rows that lie inside the frame. Rows run bottom-up in both buffers.
  const size_t row_bytes = static_cast<size_t>(span_right - span_left + 1) * 4;
  const size_t source_stride = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.bytesPerPixel);
  for (int64_t k = 0; k < row_count; k++) {
    int64_t bottom = static_cast<int64_t>(y0) + (row_range.first + k) * block;
    int64_t top = bottom + block - 1;
    if (bottom < 0) bottom = 0;
    if (top > frame_height - 1) top = frame_height - 1;
    const uint8_t* source_row = picture.pixels + static_cast<size_t>(rows[static_cast<size_t>(k)]) * source_stride;
    uint8_t* first = App.ScreenBuffer + (static_cast<size_t>(bottom) * frame_width + span_left) * 4;
    uint8_t* out = first;
    for (uint32_t offset : source_offsets) {
      out[0] = source_row[offset];
      out[1] = source_row[offset + 1];
      out[2] = source_row[offset + 2];
      out[3] = 255;
      out += 4;
    }
    for (int64_t y = bottom + 1; y <= top; y++)
      std::memcpy(App.ScreenBuffer + (static_cast<size_t>(y) * frame_width + span_left) * 4, first, row_bytes);
  }
}
