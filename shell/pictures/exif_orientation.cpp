// Finding the orientation tag (see exif_orientation.h). A JPEG's EXIF block is a TIFF structure inside one
// APP1 segment, so its offsets are bounded by that segment: a lying offset stops the search instead of
// reading another segment's bytes as a directory.
#include "shell/pictures/exif_orientation.h"

#include <cstring>

#include "shell/pictures/byte_window.h"
#include "shell/pictures/header_readers.h"
#include "shell/pictures/tiff_directory.h"

namespace {

constexpr uint16_t OrientationTag = 0x0112;
// More segments than any real file has before its frame header.
constexpr int MaxJpegSegments = 100000;

int32_t OrientationIn(WindowedReader& reader, int64_t base, int64_t limit) {
  TiffDirectory directory;
  uint32_t value = 0;
  if (!OpenTiffDirectory(reader, base, limit, &directory)) return OrientationAsStored;
  if (!FindTiffValue(reader, directory, OrientationTag, &value)) return OrientationAsStored;
  if (value < 1 || value > 8) return OrientationAsStored;
  return static_cast<int32_t>(value);
}

// The first APP1 segment that starts "Exif\0\0" decides (an XMP packet is APP1 too and is passed over). Only
// segments before the frame header count: that is where a writer puts it and where a reader stops.
}  // namespace

int32_t JpegOrientation(WindowedReader& reader) {
  static const uint8_t ExifIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};
  int64_t at = 2;
  JpegSegment segment;
  for (int visited = 0; visited < MaxJpegSegments && NextJpegSegment(reader, &at, &segment); visited++) {
    if (IsJpegStartOfFrame(segment.marker))
      return OrientationAsStored;  // the frame header: no EXIF block came first
    if (segment.marker != 0xE1 || segment.payloadLength < sizeof ExifIdentifier) continue;
    uint8_t identifier[sizeof ExifIdentifier];
    if (!reader.Read(segment.payload, identifier, sizeof identifier)) return OrientationAsStored;
    if (std::memcmp(identifier, ExifIdentifier, sizeof identifier) != 0) continue;
    return OrientationIn(reader, segment.payload + sizeof ExifIdentifier,
                         segment.payloadLength - static_cast<int64_t>(sizeof ExifIdentifier));
  }
  return OrientationAsStored;
}

int32_t TiffOrientation(WindowedReader& reader) { return OrientationIn(reader, 0, INT64_MAX); }
