#pragma once
// Bounded reading of a picture file's header fields: a read-ahead window over a ByteSource and the byte-order
// helpers the header readers share. Every read names its offset and count and fails rather than reading past
// what the file gave, so a cut or lying header ends a walk instead of running it off the end.
#include <cstdint>
#include <cstring>

#include "shell/pictures/picture_header.h"

// A read-ahead window over the file, so that walking a JPEG's segments or a TIFF directory costs a read per
// 4 KiB and not one per field.
class WindowedReader {
 public:
  static constexpr int WindowBytes = 4096;

  explicit WindowedReader(ByteSource& file) : file_(file) {}

  // Copies count bytes at offset into out; false when the file ends first or cannot be read.
  bool Read(int64_t offset, uint8_t* out, int count) {
    if (offset < 0 || count < 0 || count > WindowBytes) return false;
    if (offset < start_ || offset + count > start_ + length_) {
      // The window already runs to the end of the file: a read from inside it that runs past cannot succeed
      // (the probe tests every kind's signature on a short file without reading it again each time).
      if (filled_ && at_end_ && offset >= start_) return false;
      start_ = offset;
      length_ = file_.ReadAt(offset, window_, WindowBytes);
      if (length_ < 0) length_ = 0;
      filled_ = true;
      at_end_ = length_ < WindowBytes;
      if (count > length_) return false;
    }
    std::memcpy(out, window_ + (offset - start_), static_cast<size_t>(count));
    return true;
  }

 private:
  ByteSource& file_;
  uint8_t window_[WindowBytes];
  int64_t start_ = 0;
  int length_ = 0;
  bool filled_ = false;
  bool at_end_ = false;  // the last read gave less than a window: the file ends inside it
};

inline uint32_t LittleEndian16(const uint8_t* b) { return b[0] | (b[1] << 8); }
inline uint32_t LittleEndian32(const uint8_t* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
inline uint32_t BigEndian16(const uint8_t* b) { return (b[0] << 8) | b[1]; }
inline uint32_t BigEndian32(const uint8_t* b) {
  return (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

// JPEG markers that stand alone, without a length: TEM, RST0-7 and SOI.
inline bool IsStandaloneJpegMarker(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// Start-of-frame markers C0-CF, but for DHT (C4), JPG (C8) and DAC (CC), which share the range.
inline bool IsJpegStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// One marker segment of a JPEG: its marker code, where its payload starts and how long the payload is.
struct JpegSegment {
  uint8_t marker;
  int64_t payload;
  uint32_t payloadLength;
};

// Steps from *at to the next segment that has a length and moves *at past it. False at the end of the
// picture (EOI), at its first scan (SOS: entropy-coded data follows, no more headers), and for anything that
// is not a marker or is cut short. Fill bytes and standalone markers are skipped.
inline bool NextJpegSegment(WindowedReader& reader, int64_t* at, JpegSegment* segment) {
  // A real file reaches what a reader wants after a handful of segments; a walk this long is not a picture.
  constexpr int MaxSteps = 100000;
  for (int step = 0; step < MaxSteps; step++) {
    uint8_t marker[2];
    if (!reader.Read(*at, marker, 2) || marker[0] != 0xFF) return false;
    *at += 1;
    if (marker[1] == 0xFF) continue;  // a fill byte before the marker code
    *at += 1;
    if (IsStandaloneJpegMarker(marker[1])) continue;
    if (marker[1] == 0xD9 || marker[1] == 0xDA) return false;
    uint8_t length_bytes[2];
    if (!reader.Read(*at, length_bytes, 2)) return false;
    uint32_t length = BigEndian16(length_bytes);
    if (length < 2) return false;
    segment->marker = marker[1];
    segment->payload = *at + 2;
    segment->payloadLength = length - 2;
    *at += length;
    return true;
  }
  return false;
}
