#pragma once
// The smaller pictures a photo's file carries beside the photo itself: the thumbnail a camera writes into the
// EXIF block of a JPEG or a TIFF (IFD1, JPEG-compressed, 160 x 120 on most cameras) and the larger preview a
// JPEG's MPF index names as its second image. A cell that such a picture covers can be drawn from it at a
// small fraction of the photo's decode (preview_cell.h decides whether it may).
//
// The face every kind answers through: one table (embedded_preview.cpp) names, for each kind of the kind table
// (picture_kinds.h) whose files carry previews, a lister that says where they lie and how each is coded; the
// decode of a coding is one case here. A kind with previews of its own (a camera RAW's, a HEIF thumbnail item)
// is one more row and its lister, and a coding where its previews are not JPEG streams.
#include <cstdint>
#include <vector>

#include "shell/pictures/picture_decoder.h"

class WindowedReader;

enum PreviewCoding : int32_t {
  PreviewNone = 0,
  PreviewJpeg = 1,  // a whole JPEG stream, SOI to EOI, in the file's bytes
};

// Where one preview lies in its file.
struct EmbeddedPreview {
  int32_t coding;
  int64_t offset;  // its first byte
  int64_t length;  // the bytes the file says it has
};

constexpr int MaxEmbeddedPreviews = 4;
// A preview larger than this is no cheap look at the photo.
constexpr int64_t MaxPreviewBytes = 16ll << 20;

// Lists the previews of a file whose head is read through head into out (at most capacity), smallest first
// where the file tells; returns how many. Offsets and lengths the structure itself bounds (an EXIF block's
// thumbnail lies inside its APP1 segment) are checked here; the decode checks the rest against the file.
using PreviewLister = int (*)(WindowedReader& head, EmbeddedPreview* out, int capacity);

// The lister of a kind (PictureType); null for a kind whose files carry no preview the shell reads.
PreviewLister PreviewListerOf(int32_t type);

// JPEG: the EXIF thumbnail (IFD1's JPEGInterchangeFormat and its length), then the MPF index's second image.
int JpegEmbeddedPreviews(WindowedReader& head, EmbeddedPreview* out, int capacity);
// TIFF: the EXIF-style thumbnail of its IFD1.
int TiffEmbeddedPreviews(WindowedReader& head, EmbeddedPreview* out, int capacity);

// The pixels of one preview, decoded as the decoders lay them out (B, G, R, x, bottom row first) and not yet
// turned upright; the preview's stored size is known before its pixels (it decides the scale).
struct PreviewPixels {
  int32_t storedWidth = 0;
  int32_t storedHeight = 0;
  int32_t width = 0;  // as decoded, at the scale asked for
  int32_t height = 0;
  std::vector<uint8_t> bgrx;
};

// Decodes the preview of the file at path so that its longer side keeps at least needed_longer pixels where the
// coding can reduce (0: full size). 1 with pixels filled; 0 for a preview that is cut short, says it is longer
// than the file, is damaged anywhere (a warning of the library counts) or is larger than MaxPreviewBytes or the
// picture store. Any thread may call it. With file_bytes (the file's size as the caller already looked at it,
// or below 0 for not looked at), the preview is checked against that size and the file is not asked again; a
// file cut since reads short and is refused all the same.
int DecodeEmbeddedPreview(const char* path, const EmbeddedPreview& preview, int32_t needed_longer,
                          PreviewPixels* pixels, int64_t file_bytes = -1);
