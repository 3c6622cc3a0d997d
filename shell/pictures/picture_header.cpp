// Header parsing for the claimed picture size (see picture_header.h). Only the fields that carry the size
// are read; everything else is left to the platform's loader.
#include "shell/pictures/picture_header.h"

#include <cstring>

#include "shell/library/files_platform.h"
#include "shell/pictures/byte_window.h"
#include "shell/pictures/header_readers.h"
#include "shell/pictures/isobmff_header.h"
#include "shell/pictures/picture_kinds.h"
#include "shell/pictures/tiff_directory.h"

namespace {

constexpr ClaimedSize Unknown = {false, 0, 0};

ClaimedSize Claim(int64_t width, int64_t height) { return {true, width, height}; }

// BITMAPFILEHEADER, then the info header: 16-bit sizes in the 12-byte core header, signed 32-bit ones
// in every larger header (a negative height means top-down rows).
}  // namespace

ClaimedSize BmpClaimedSize(WindowedReader& reader) {
  uint8_t header[26];
  if (!reader.Read(0, header, sizeof header)) return Unknown;
  uint32_t info_size = LittleEndian32(header + 14);
  if (info_size == 12) return Claim(LittleEndian16(header + 18), LittleEndian16(header + 20));
  if (info_size < 16) return Unknown;
  int64_t width = static_cast<int32_t>(LittleEndian32(header + 18));
  int64_t height = static_cast<int32_t>(LittleEndian32(header + 22));
  return Claim(width, height < 0 ? -height : height);
}

// The logical screen size, the first thing after the signature, grown to the first image's extent where that
// reaches past the screen: a decoder allocates for the image's own size, which the file may set larger than
// its screen (Wine's decoder even reads every image of an animation when the file is opened). The walk to the
// first image descriptor passes the global colour table and the extension blocks; where it cannot go on,
// the screen size stands.
ClaimedSize GifClaimedSize(WindowedReader& reader) {
  uint8_t header[13];
  if (!reader.Read(0, header, 10)) return Unknown;
  int64_t width = LittleEndian16(header + 6), height = LittleEndian16(header + 8);
  if (!reader.Read(0, header, sizeof header)) return Claim(width, height);
  int64_t at = 13;
  if (header[10] & 0x80) at += 3 << ((header[10] & 7) + 1);
  // More blocks than any file has before its first image.
  constexpr int MaxBlocks = 100000;
  for (int block = 0; block < MaxBlocks; block++) {
    uint8_t introducer[2];
    if (!reader.Read(at, introducer, 1)) break;
    if (introducer[0] == 0x2C) {
      uint8_t descriptor[8];  // left, top, width, height
      if (!reader.Read(at + 1, descriptor, sizeof descriptor)) break;
      int64_t right = static_cast<int64_t>(LittleEndian16(descriptor)) + LittleEndian16(descriptor + 4);
      int64_t bottom = static_cast<int64_t>(LittleEndian16(descriptor + 2)) + LittleEndian16(descriptor + 6);
      return Claim(right > width ? right : width, bottom > height ? bottom : height);
    }
    // An extension: its label, then data sub-blocks, each a length byte and that many bytes, ending at 0.
    if (introducer[0] != 0x21 || !reader.Read(at + 1, introducer + 1, 1)) break;
    at += 2;
    uint8_t length = 1;
    for (; block < MaxBlocks && length != 0; block++) {
      if (!reader.Read(at, &length, 1)) return Claim(width, height);
      at += 1 + length;
    }
  }
  return Claim(width, height);
}

// More segments than any real file has before its frame header or its EXIF block.
constexpr int MaxJpegSegments = 100000;

// Walks the marker segments from after SOI to the first start-of-frame segment, whose fields after the
// length are the sample precision, the height and the width.
ClaimedSize JpegClaimedSize(WindowedReader& reader) {
  int64_t at = 2;
  JpegSegment segment;
  for (int visited = 0; visited < MaxJpegSegments && NextJpegSegment(reader, &at, &segment); visited++) {
    if (!IsJpegStartOfFrame(segment.marker)) continue;
    uint8_t frame[5];
    if (segment.payloadLength < 5 || !reader.Read(segment.payload, frame, sizeof frame)) return Unknown;
    uint32_t height = BigEndian16(frame + 1);
    // A height of 0 is given later in the scan (a DNL segment); the decoder measures that one.
    if (height == 0) return Unknown;
    return Claim(BigEndian16(frame + 3), height);
  }
  return Unknown;
}

// The IHDR chunk, which must come first: its big-endian width and height follow the chunk's length and type.
ClaimedSize PngClaimedSize(WindowedReader& reader) {
  uint8_t header[24];
  if (!reader.Read(0, header, sizeof header)) return Unknown;
  if (BigEndian32(header + 8) != 13 || std::memcmp(header + 12, "IHDR", 4) != 0) return Unknown;
  return Claim(BigEndian32(header + 16), BigEndian32(header + 20));
}

// ImageWidth (256) and ImageLength (257) of the first directory, each a SHORT or a LONG.
ClaimedSize TiffClaimedSize(WindowedReader& reader) {
  TiffDirectory directory;
  if (!OpenTiffDirectory(reader, 0, INT64_MAX, &directory)) return Unknown;
  uint32_t width = 0, height = 0;
  if (!FindTiffValue(reader, directory, 256, &width) || !FindTiffValue(reader, directory, 257, &height)) return Unknown;
  return Claim(width, height);
}

// The first chunk after "RIFF", the file size and "WEBP" says how the size is stored: in the key frame of a
// lossy picture (14 bits each, after the frame tag and start code), packed after the signature byte of a
// lossless one (14 bits each, less one), or as the 24-bit canvas size (less one) of the extended format.
ClaimedSize WebpClaimedSize(WindowedReader& reader) {
  uint8_t chunk[30];
  if (!reader.Read(0, chunk, 30)) return Unknown;
  const uint8_t* data = chunk + 20;
  if (std::memcmp(chunk + 12, "VP8 ", 4) == 0) {
    if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return Unknown;
    return Claim(LittleEndian16(data + 6) & 0x3FFF, LittleEndian16(data + 8) & 0x3FFF);
  }
  if (std::memcmp(chunk + 12, "VP8L", 4) == 0) {
    if (data[0] != 0x2F) return Unknown;
    const uint32_t bits = LittleEndian32(data + 1);
    return Claim((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (std::memcmp(chunk + 12, "VP8X", 4) == 0) {
    const uint32_t width = data[4] | (data[5] << 8) | (data[6] << 16);
    const uint32_t height = data[7] | (data[8] << 8) | (static_cast<uint32_t>(data[9]) << 16);
    return Claim(static_cast<int64_t>(width) + 1, static_cast<int64_t>(height) + 1);
  }
  return Unknown;
}

ClaimedSize IsoBmffClaimedSize(WindowedReader& reader) {
  IsoBmffPicture picture;
  if (!ReadIsoBmffPicture(reader, &picture) || !picture.sized) return Unknown;
  ClaimedSize claim = Claim(picture.width, picture.height);
  claim.thumbnailLonger = picture.thumbnailLonger;
  return claim;
}

bool BmpSignature(WindowedReader& head) {
  uint8_t magic[2];
  return head.Read(0, magic, 2) && magic[0] == 'B' && magic[1] == 'M';
}

bool JpegSignature(WindowedReader& head) {
  uint8_t magic[2];
  return head.Read(0, magic, 2) && magic[0] == 0xFF && magic[1] == 0xD8;
}

bool GifSignature(WindowedReader& head) {
  uint8_t magic[6];
  return head.Read(0, magic, 6) && (std::memcmp(magic, "GIF87a", 6) == 0 || std::memcmp(magic, "GIF89a", 6) == 0);
}

bool PngSignature(WindowedReader& head) {
  static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  uint8_t magic[8];
  return head.Read(0, magic, 8) && std::memcmp(magic, Signature, 8) == 0;
}

bool TiffSignature(WindowedReader& head) {
  uint8_t magic[4];
  return head.Read(0, magic, 4) && (std::memcmp(magic, "II*\0", 4) == 0 || std::memcmp(magic, "MM\0*", 4) == 0);
}

bool WebpSignature(WindowedReader& head) {
  uint8_t magic[12];
  return head.Read(0, magic, 12) && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WEBP", 4) == 0;
}

bool AvifSignature(WindowedReader& head) {
  static const char* const Brands[] = {"avif", "avis"};
  return HasIsoBmffBrand(head, Brands, 2);
}

bool HeifSignature(WindowedReader& head) {
  static const char* const Brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
  return HasIsoBmffBrand(head, Brands, 8);
}

// "II", then 0xBC and the format's version byte.
bool JpegXrSignature(WindowedReader& head) {
  uint8_t magic[4];
  return head.Read(0, magic, 4) && magic[0] == 'I' && magic[1] == 'I' && magic[2] == 0xBC && magic[3] <= 1;
}

// A bare codestream (FF 0A) or the container's signature box.
bool JpegXlSignature(WindowedReader& head) {
  static const uint8_t Container[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  uint8_t magic[12];
  if (head.Read(0, magic, 12) && std::memcmp(magic, Container, 12) == 0) return true;
  return head.Read(0, magic, 2) && magic[0] == 0xFF && magic[1] == 0x0A;
}

int PictureFileBytes::ReadAt(int64_t offset, uint8_t* out, int count) {
  return ReadFileBytes(path_, offset, out, count);
}

ClaimedSize ReadClaimedSize(ByteSource& file) { return ProbePicture(file).claim; }
