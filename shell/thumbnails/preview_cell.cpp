#include "shell/thumbnails/preview_cell.h"

#include <algorithm>
#include <vector>

#include "shell/library/files_platform.h"
#include "shell/pictures/byte_window.h"
#include "shell/pictures/colour_transform.h"
#include "shell/pictures/embedded_preview.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/icc_profile.h"
#include "shell/pictures/picture_profile.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/preview_area.h"

namespace {

// The area of the decoded preview as a picture of its own: B, G, R, x, bottom row first, no gap.
std::vector<uint8_t> CutArea(const PreviewPixels& pixels, const PreviewArea& area) {
  std::vector<uint8_t> cut(static_cast<size_t>(area.width) * area.height * 4);
  const size_t row_bytes = static_cast<size_t>(area.width) * 4;
  for (int32_t row = 0; row < area.height; row++) {
    // Row `row` of the area from its bottom is row area.y + area.height - 1 - row from the preview's top.
    const int32_t from_top = area.y + area.height - 1 - row;
    const uint8_t* source =
        pixels.bgrx.data() + (static_cast<size_t>(pixels.height - 1 - from_top) * pixels.width + area.x) * 4;
    std::copy(source, source + row_bytes, cut.data() + row * row_bytes);
  }
  return cut;
}

int32_t Longer(int32_t width, int32_t height) { return width > height ? width : height; }

// The preview decoded so that the area it shows keeps needed pixels along its longer side, and that area;
// 0 when it cannot.
int DecodeArea(const KnownFile& file, const EmbeddedPreview& preview, const ClaimedSize& photo, int32_t needed,
               PreviewPixels* pixels, PreviewArea* area) {
  if (!DecodeEmbeddedPreview(file.path, preview, needed, pixels, file.bytes)) return 0;
  if (Longer(pixels->storedWidth, pixels->storedHeight) < needed) return 0;
  if (!FindPreviewArea(pixels->bgrx.data(), pixels->width, pixels->height, photo.width, photo.height, area)) return 0;
  if (Longer(area->width, area->height) >= needed) return 1;
  // The bars took the longer side's share (a portrait photo in a landscape thumbnail): the full size may do.
  if (pixels->width == pixels->storedWidth) return 0;
  if (!DecodeEmbeddedPreview(file.path, preview, 0, pixels, file.bytes)) return 0;
  if (!FindPreviewArea(pixels->bgrx.data(), pixels->width, pixels->height, photo.width, photo.height, area)) return 0;
  return Longer(area->width, area->height) >= needed ? 1 : 0;
}

// The photo's own colours: a camera's thumbnail is in the photo's colour space, so a JPEG's ICC profile (its
// APP2 chunks, which come before the frame header) or a TIFF's ICC tag turns the preview's samples as it turns
// the photo's.
ColourHandle PhotoColours(const char* path, const PictureKind& kind) {
  IccBytes profile;
  if (kind.type == PictureTypeTiff) {
    PictureFileBytes file(path);
    if (!FindTiffIccProfile(file, &profile)) return nullptr;
    return TransformForColour(PictureProfile{ColourIcc, ColourModelRgb, profile.Bytes(), profile.Length(), 0, 0});
  }
  if (kind.type != PictureTypeJpeg) return nullptr;
  constexpr int64_t MostHeadBytes = 4ll << 20;
  int64_t head = 0;
  {
    PictureFileBytes file(path);
    WindowedReader reader(file);
    int64_t at = 2;
    JpegSegment segment;
    for (int visited = 0; visited < 10000 && NextJpegSegment(reader, &at, &segment); visited++) {
      if (IsJpegStartOfFrame(segment.marker)) {
        head = segment.payload - 4;
        break;
      }
    }
  }
  if (head <= 4 || head > MostHeadBytes) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(head));
  for (int64_t read = 0; read < head;) {
    const int64_t left = head - read;
    const int chunk = left > (1 << 20) ? (1 << 20) : static_cast<int>(left);
    const int got = ReadFileBytes(path, read, bytes.data() + read, chunk);
    if (got <= 0) return nullptr;
    read += got;
  }
  if (!FindJpegIccProfile(bytes.data(), bytes.size(), &profile)) return nullptr;
  const PictureProfile colour = {ColourIcc, ColourModelRgb, profile.Bytes(), profile.Length(), 0, 0};
  return TransformForColour(colour);
}

}  // namespace

int DecodePreviewCell(const char* path, const PictureProbe& probe, int32_t cell_size, CellPixels* out) {
  return DecodePreviewCell(FileOfPath(path), probe, cell_size, out);
}

int DecodePreviewCell(const KnownFile& file, const PictureProbe& probe, int32_t cell_size, CellPixels* out) {
  *out = CellPixels();
  const char* path = file.path;
  // 1. A kind whose files embed previews, and a photo whose size is known: the proportions are checked
  //    against it. A photo larger than the store stays an empty cell, as its decode would leave it.
  const PictureKind* kind = path ? KindToDecode(file.kind, probe) : nullptr;
  const PreviewLister list = kind ? PreviewListerOf(kind->type) : nullptr;
  if (!list || !probe.claim.known || probe.claim.width < 1 || probe.claim.height < 1 ||
      ClaimsMoreThanStore(probe))
    return 0;
  EmbeddedPreview previews[MaxEmbeddedPreviews];
  int count = 0;
  {
    PictureFileBytes file(path);
    WindowedReader head(file);
    count = list(head, previews, MaxEmbeddedPreviews);
  }
  // 2. The first that serves, in the order the kind lists them (the smallest first).
  const int32_t needed = CellNeededLonger(cell_size);
  for (int i = 0; i < count; i++) {
    PreviewPixels pixels;
    PreviewArea area = {};
    if (!DecodeArea(file, previews[i], probe.claim, needed, &pixels, &area)) continue;
    // 3. Upright as the photo is, and sampled as the photo is.
    std::vector<uint8_t> cut = CutArea(pixels, area);
    int32_t width = area.width, height = area.height;
    std::vector<uint8_t> turned;
    const uint8_t* upright = cut.data();
    if (probe.orientation != OrientationAsStored) {
      turned.resize(cut.size());
      const int32_t applied = CopyOriented(cut.data(), area.width, area.height, probe.orientation, turned.data());
      UprightSize(applied, area.width, area.height, &width, &height);
      upright = turned.data();
    }
    SampleCell(upright, width, height, cell_size, out);
    // The few thousand samples are turned, as the photo's cell is.
    const ColourHandle colours = PhotoColours(path, *kind);
    if (colours) TurnRgbColours(*colours, out->rgb.data(), static_cast<int64_t>(out->rgb.size() / 3));
    out->fromPreview = 1;
    return 1;
  }
  return 0;
}
