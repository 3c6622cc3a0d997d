// Header parsing for the claimed picture size (see picture_header.h). Only the fields that carry the size
// are read; everything else is left to the platform's loader.
#include "shell/library/picture_header.h"

#include <cstring>

#include "shell/library/texture_loader.h"

namespace {

// A read-ahead window over the file, so that walking a JPEG's segments costs a read per 4 KiB and not
// one per byte.
class WindowedReader {
 public:
  explicit WindowedReader(ByteSource& file) : file_(file) {}

  // Copies count bytes at offset into out; false when the file ends first or cannot be read.
  bool Read(int64_t offset, uint8_t* out, int count) {
    if (offset < 0 || count < 0 || count > WindowBytes) return false;
    if (offset < start_ || offset + count > start_ + length_) {
      start_ = offset;
      length_ = file_.ReadAt(offset, window_, WindowBytes);
      if (length_ < 0) length_ = 0;
      if (count > length_) return false;
    }
    std::memcpy(out, window_ + (offset - start_), static_cast<size_t>(count));
    return true;
  }

 private:
  static constexpr int WindowBytes = 4096;
  ByteSource& file_;
  uint8_t window_[WindowBytes];
  int64_t start_ = 0;
  int length_ = 0;
};

uint32_t LittleEndian16(const uint8_t* b) { return b[0] | (b[1] << 8); }
uint32_t LittleEndian32(const uint8_t* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
uint32_t BigEndian16(const uint8_t* b) { return (b[0] << 8) | b[1]; }

constexpr ClaimedSize Unknown = {false, 0, 0};

ClaimedSize Claim(int64_t width, int64_t height) { return {true, width, height}; }

// BITMAPFILEHEADER, then the info header: 16-bit sizes in the 12-byte core header, signed 32-bit ones
// in every larger header (a negative height means top-down rows).
ClaimedSize BmpSize(WindowedReader& reader) {
  uint8_t header[26];
  if (!reader.Read(0, header, sizeof header)) return Unknown;
  uint32_t info_size = LittleEndian32(header + 14);
  if (info_size == 12) return Claim(LittleEndian16(header + 18), LittleEndian16(header + 20));
  if (info_size < 16) return Unknown;
  int64_t width = static_cast<int32_t>(LittleEndian32(header + 18));
  int64_t height = static_cast<int32_t>(LittleEndian32(header + 22));
  return Claim(width, height < 0 ? -height : height);
}

// Logical screen size, the first thing after the signature.
ClaimedSize GifSize(WindowedReader& reader) {
  uint8_t header[10];
  if (!reader.Read(0, header, sizeof header)) return Unknown;
  return Claim(LittleEndian16(header + 6), LittleEndian16(header + 8));
}

bool IsStartOfFrame(uint8_t marker) {
  // C0-CF, but for DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// Walks the marker segments from after SOI to the first start-of-frame segment, whose fields after the
// length are the sample precision, the height and the width.
ClaimedSize JpegSize(WindowedReader& reader) {
  // A real file reaches its frame header after a handful of segments; a walk this long is not a picture.
  constexpr int MaxSteps = 100000;
  int64_t at = 2;
  for (int step = 0; step < MaxSteps; step++) {
    uint8_t marker[2];
    if (!reader.Read(at, marker, 2) || marker[0] != 0xFF) return Unknown;
    at += 1;
    if (marker[1] == 0xFF) continue;  // a fill byte before the marker code
    at += 1;
    if (IsStandalone(marker[1])) continue;
    // The end of the picture or its first scan before any frame header: no size to be had.
    if (marker[1] == 0xD9 || marker[1] == 0xDA) return Unknown;
    uint8_t length_bytes[2];
    if (!reader.Read(at, length_bytes, 2)) return Unknown;
    uint32_t length = BigEndian16(length_bytes);
    if (length < 2) return Unknown;
    if (IsStartOfFrame(marker[1])) {
      uint8_t frame[5];
      if (length < 7 || !reader.Read(at + 2, frame, sizeof frame)) return Unknown;
      uint32_t height = BigEndian16(frame + 1);
      // A height of 0 is given later in the scan (a DNL segment); the decoder measures that one.
      if (height == 0) return Unknown;
      return Claim(BigEndian16(frame + 3), height);
    }
    at += length;
  }
  return Unknown;
}

}  // namespace

ClaimedSize ReadClaimedSize(ByteSource& file) {
  WindowedReader reader(file);
  uint8_t magic[6];
  if (!reader.Read(0, magic, 2)) return Unknown;
  if (magic[0] == 'B' && magic[1] == 'M') return BmpSize(reader);
  if (magic[0] == 0xFF && magic[1] == 0xD8) return JpegSize(reader);
  if (reader.Read(0, magic, 6) &&
      (std::memcmp(magic, "GIF87a", 6) == 0 || std::memcmp(magic, "GIF89a", 6) == 0))
    return GifSize(reader);
  return Unknown;
}

int ClaimsMoreThanStore(ByteSource& file) {
  ClaimedSize claim = ReadClaimedSize(file);
  if (!claim.known || claim.width <= 0 || claim.height <= 0) return 0;
  // Both factors are below 2^32, so the product cannot overflow 64 bits.
  return claim.width * claim.height > PictureStorePixels ? 1 : 0;
}
