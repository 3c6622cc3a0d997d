// Finding and decoding a file's previews (see embedded_preview.h). Every offset comes from the file, so each
// is checked against the structure that holds it before anything at it is read, and the bytes a preview
// claims are read whole and must end the stream they start.
#include "shell/pictures/embedded_preview.h"

#include <cstring>

#include "shell/library/files_platform.h"
#include "shell/pictures/byte_window.h"
#include "shell/pictures/jpeg_turbo_decoder.h"
#include "shell/pictures/picture_kinds.h"
#include "shell/pictures/picture_store_limit.h"
#include "shell/pictures/tiff_directory.h"

namespace {

constexpr uint16_t JpegInterchangeFormat = 0x0201;
constexpr uint16_t JpegInterchangeFormatLength = 0x0202;
constexpr uint16_t MpNumberOfImages = 0xB001;
constexpr uint16_t MpEntry = 0xB002;
constexpr int MpEntryBytes = 16;
constexpr int MaxJpegSegments = 100000;

// IFD1's JPEG thumbnail of the TIFF structure at base, limit bytes long: its offset counts from base, and it
// must lie wholly inside the structure (inside the APP1 segment, for a JPEG's EXIF block).
int ExifThumbnail(WindowedReader& reader, int64_t base, int64_t limit, EmbeddedPreview* out) {
  TiffDirectory first, second;
  if (!OpenTiffDirectory(reader, base, limit, &first) || !OpenNextTiffDirectory(reader, first, &second)) return 0;
  TiffEntryField where = {}, length = {};
  if (!FindTiffEntry(reader, second, JpegInterchangeFormat, &where) ||
      !FindTiffEntry(reader, second, JpegInterchangeFormatLength, &length) || where.count != 1 || length.count != 1)
    return 0;
  const int64_t offset = where.value, bytes = length.value;
  if (offset < 8 || bytes < 4 || offset + bytes > limit) return 0;
  *out = EmbeddedPreview{PreviewJpeg, base + offset, bytes};
  return 1;
}

// The second image of an MPF index (APP2 "MPF\0", a TIFF structure whose MP entries give each image's size
// and offset, counted from that structure's header; the first image is the photo itself).
int MpfSecondImage(WindowedReader& reader, int64_t base, int64_t limit, EmbeddedPreview* out) {
  TiffDirectory index;
  if (!OpenTiffDirectory(reader, base, limit, &index)) return 0;
  TiffEntryField images = {}, entries = {};
  if (!FindTiffEntry(reader, index, MpNumberOfImages, &images) || images.value < 2) return 0;
  if (!FindTiffEntry(reader, index, MpEntry, &entries) || entries.count < 2 * MpEntryBytes) return 0;
  if (static_cast<int64_t>(entries.value) + 2 * MpEntryBytes > limit) return 0;
  uint8_t second[MpEntryBytes];
  if (!reader.Read(base + entries.value + MpEntryBytes, second, MpEntryBytes)) return 0;
  const int64_t bytes = index.littleEndian ? LittleEndian32(second + 4) : BigEndian32(second + 4);
  const int64_t offset = index.littleEndian ? LittleEndian32(second + 8) : BigEndian32(second + 8);
  // Offset 0 is the first image's own; the second lies after the photo, outside the index.
  if (offset <= 0 || bytes < 4) return 0;
  *out = EmbeddedPreview{PreviewJpeg, base + offset, bytes};
  return 1;
}

// A ByteSource over the bytes of a preview inside its file: the header readers see it as a file of its own.
class PreviewBytes : public ByteSource {
 public:
  PreviewBytes(const uint8_t* bytes, int64_t size) : bytes_(bytes), size_(size) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset < 0 || count < 0) return -1;
    if (offset >= size_) return 0;
    const int64_t left = size_ - offset;
    const int taken = left < count ? static_cast<int>(left) : count;
    std::memcpy(out, bytes_ + offset, static_cast<size_t>(taken));
    return taken;
  }

 private:
  const uint8_t* bytes_;
  int64_t size_;
};

uint8_t* ReserveIntoVector(void* owner, int32_t width, int32_t height) {
  PreviewPixels* pixels = static_cast<PreviewPixels*>(owner);
  if (!PictureFitsStore(width, height)) return nullptr;
  pixels->bgrx.resize(static_cast<size_t>(width) * height * 4);
  return pixels->bgrx.data();
}

// A stream that ends with EOI: what follows it in the claimed length may only be the padding writers add.
bool EndsWithEoi(const std::vector<uint8_t>& bytes) {
  size_t end = bytes.size();
  while (end > 2 && (bytes[end - 1] == 0x00 || bytes[end - 1] == 0xFF) &&
         !(bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9))
    end--;
  return end >= 4 && bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9;
}

int DecodeJpegPreview(const char* path, const EmbeddedPreview& preview, int32_t needed_longer, int64_t file_size,
                      PreviewPixels* pixels) {
  // 1. The bytes it claims, read whole: a length past the file's end is refused before anything is allocated.
  int64_t write_time = 0;
  if (file_size < 0 && !QueryFileStamp(path, &file_size, &write_time)) return 0;
  if (preview.offset + preview.length > file_size) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(preview.length));
  int64_t read = 0;
  while (read < preview.length) {
    const int64_t left = preview.length - read;
    const int chunk = left > (1 << 20) ? (1 << 20) : static_cast<int>(left);
    const int got = ReadFileBytes(path, preview.offset + read, bytes.data() + read, chunk);
    if (got <= 0) return 0;
    read += got;
  }
  if (!LooksLikeJpeg(bytes.data(), bytes.size()) || !EndsWithEoi(bytes)) return 0;
  // 2. Its stored size from its own frame header, then the scale that still gives the caller its pixels.
  PreviewBytes source(bytes.data(), static_cast<int64_t>(bytes.size()));
  const ClaimedSize claim = ReadClaimedSize(source);
  if (!claim.known || claim.width <= 0 || claim.height <= 0 || !PictureFitsStore(claim.width, claim.height)) return 0;
  pixels->storedWidth = static_cast<int32_t>(claim.width);
  pixels->storedHeight = static_cast<int32_t>(claim.height);
  const int32_t scale = needed_longer > 0
                            ? JpegScaleForLongerSide(pixels->storedWidth, pixels->storedHeight, needed_longer)
                            : JpegFullScale;
  // 3. The decode; a damaged stream (the library stepped over bad data or ran out of it) is no preview.
  const JpegTarget target = {ReserveIntoVector, pixels, 0};
  const JpegLimits limits = {PictureStorePixels, JpegLibraryBytes, true};
  JpegPicture picture;
  if (DecodeJpeg(bytes.data(), bytes.size(), scale, limits, target, &picture) != JpegDecoded) return 0;
  if (picture.storedWidth != pixels->storedWidth || picture.storedHeight != pixels->storedHeight) return 0;
  pixels->width = picture.width;
  pixels->height = picture.height;
  return 1;
}

struct PreviewKind {
  int32_t type;
  PreviewLister list;
};

const PreviewKind PreviewKinds[] = {
    {PictureTypeJpeg, JpegEmbeddedPreviews},
    {PictureTypeTiff, TiffEmbeddedPreviews},
};

}  // namespace

PreviewLister PreviewListerOf(int32_t type) {
  for (const PreviewKind& kind : PreviewKinds)
    if (kind.type == type) return kind.list;
  return nullptr;
}

int JpegEmbeddedPreviews(WindowedReader& reader, EmbeddedPreview* out, int capacity) {
  static const uint8_t ExifIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};
  static const uint8_t MpfIdentifier[4] = {'M', 'P', 'F', 0};
  EmbeddedPreview thumbnail = {}, second = {};
  bool exif_seen = false, mpf_seen = false;
  int have_thumbnail = 0, have_second = 0;
  int64_t at = 2;
  JpegSegment segment;
  // The first EXIF block and the first MPF index before the frame header decide, as for the orientation.
  for (int visited = 0; visited < MaxJpegSegments && NextJpegSegment(reader, &at, &segment); visited++) {
    if (IsJpegStartOfFrame(segment.marker)) break;
    uint8_t identifier[6];
    if (segment.marker == 0xE1 && !exif_seen && segment.payloadLength >= sizeof ExifIdentifier &&
        reader.Read(segment.payload, identifier, sizeof ExifIdentifier) &&
        std::memcmp(identifier, ExifIdentifier, sizeof ExifIdentifier) == 0) {
      exif_seen = true;
      have_thumbnail = ExifThumbnail(reader, segment.payload + 6, segment.payloadLength - 6, &thumbnail);
    } else if (segment.marker == 0xE2 && !mpf_seen && segment.payloadLength >= sizeof MpfIdentifier &&
               reader.Read(segment.payload, identifier, sizeof MpfIdentifier) &&
               std::memcmp(identifier, MpfIdentifier, sizeof MpfIdentifier) == 0) {
      mpf_seen = true;
      // The index itself lies inside its segment; the images it names lie after the photo, anywhere in the
      // file, and the read of their bytes checks them against its end.
      have_second = MpfSecondImage(reader, segment.payload + 4, segment.payloadLength - 4, &second);
    }
  }
  int count = 0;
  if (have_thumbnail && count < capacity) out[count++] = thumbnail;
  if (have_second && count < capacity) out[count++] = second;
  return count;
}

int TiffEmbeddedPreviews(WindowedReader& reader, EmbeddedPreview* out, int capacity) {
  if (capacity < 1) return 0;
  // A TIFF's offsets reach anywhere in the file; the read of the bytes checks them against its end.
  return ExifThumbnail(reader, 0, INT64_MAX / 4, out);
}

int DecodeEmbeddedPreview(const char* path, const EmbeddedPreview& preview, int32_t needed_longer,
                          PreviewPixels* pixels, int64_t file_bytes) {
  *pixels = PreviewPixels();
  if (!path || preview.offset < 0 || preview.length <= 0 || preview.length > MaxPreviewBytes) return 0;
  switch (preview.coding) {
    case PreviewJpeg:
      if (DecodeJpegPreview(path, preview, needed_longer, file_bytes, pixels)) return 1;
      break;
    default:
      break;
  }
  *pixels = PreviewPixels();
  return 0;
}
