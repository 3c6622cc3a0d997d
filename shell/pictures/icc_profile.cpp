#include "shell/pictures/icc_profile.h"

#include <cstdlib>
#include <cstring>

#include "shell/pictures/byte_window.h"
#include "shell/pictures/tiff_directory.h"

namespace {

constexpr size_t HeaderBytes = 128;
constexpr size_t TagEntryBytes = 12;
constexpr uint16_t TiffIccTag = 34675;
constexpr uint32_t TiffByte = 1, TiffUndefined = 7;

uint32_t Signature(const char (&text)[5]) {
  return BigEndian32(reinterpret_cast<const uint8_t*>(text));
}

// The JPEG in memory as the segment walk reads files.
class MemoryBytes : public ByteSource {
 public:
  MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset < 0 || count < 0 || static_cast<uint64_t>(offset) >= size_) return 0;
    const size_t left = size_ - static_cast<size_t>(offset);
    const size_t taken = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
    std::memcpy(out, data_ + offset, taken);
    return static_cast<int>(taken);
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

struct IccChunk {
  size_t offset;
  size_t length;
};

}  // namespace

IccColourSpace CheckIccProfile(const uint8_t* bytes, size_t length) {
  // 1. The header: whole, its size field telling the truth, the signature in its place.
  if (!bytes || length < HeaderBytes + 4 || length > MostIccProfileBytes) return IccRefused;
  if (BigEndian32(bytes) != length) return IccRefused;
  if (BigEndian32(bytes + 36) != Signature("acsp")) return IccRefused;
  IccColourSpace space = IccRefused;
  const uint32_t device = BigEndian32(bytes + 16);
  if (device == Signature("RGB ")) space = IccRgb;
  if (device == Signature("GRAY")) space = IccGrey;
  if (device == Signature("CMYK")) space = IccCmyk;
  const uint32_t connection = BigEndian32(bytes + 20);
  if (space == IccRefused || (connection != Signature("XYZ ") && connection != Signature("Lab "))) return IccRefused;
  // 2. The tag table: its count no more than the bytes after it can hold, every entry inside the profile and
  //    past the table (sizes compared in 64 bits, so no sum wraps).
  const uint32_t count = BigEndian32(bytes + HeaderBytes);
  if (count == 0 || count > MostIccTags) return IccRefused;
  const uint64_t table_end = HeaderBytes + 4 + static_cast<uint64_t>(count) * TagEntryBytes;
  if (table_end > length) return IccRefused;
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t* entry = bytes + HeaderBytes + 4 + i * TagEntryBytes;
    const uint64_t offset = BigEndian32(entry + 4), size = BigEndian32(entry + 8);
    if (offset < table_end || size < 8 || offset + size > length) return IccRefused;
  }
  return space;
}

IccBytes::~IccBytes() { std::free(bytes_); }

uint8_t* IccBytes::Reserve(size_t length) {
  std::free(bytes_);
  bytes_ = nullptr;
  length_ = 0;
  if (length == 0 || length > MostIccProfileBytes) return nullptr;
  bytes_ = static_cast<uint8_t*>(std::malloc(length));
  if (bytes_) length_ = length;
  return bytes_;
}

bool FindJpegIccProfile(const uint8_t* data, size_t size, IccBytes* out) {
  static const uint8_t Marker[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
  constexpr int MostChunks = 255;
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  // 1. The chunks, by their sequence number, up to the first scan.
  IccChunk chunks[MostChunks + 1] = {};
  bool seen[MostChunks + 1] = {};
  int count = 0, found = 0;
  uint64_t total = 0;
  MemoryBytes bytes(data, size);
  WindowedReader reader(bytes);
  int64_t at = 2;
  JpegSegment segment;
  while (NextJpegSegment(reader, &at, &segment)) {
    if (segment.marker != 0xE2 || segment.payloadLength < 14) continue;
    if (static_cast<uint64_t>(segment.payload) + segment.payloadLength > size) return false;
    const uint8_t* payload = data + segment.payload;
    if (std::memcmp(payload, Marker, sizeof Marker) != 0) continue;
    const int sequence = payload[12], chunk_count = payload[13];
    if (chunk_count == 0 || sequence == 0 || sequence > chunk_count) return false;
    if (count != 0 && chunk_count != count) return false;
    if (seen[sequence]) return false;
    count = chunk_count;
    seen[sequence] = true;
    chunks[sequence] = {static_cast<size_t>(segment.payload) + 14, segment.payloadLength - 14u};
    total += segment.payloadLength - 14u;
    found++;
  }
  // 2. Every one of them there, joined in order.
  if (found == 0 || found != count || total == 0 || total > MostIccProfileBytes) return false;
  uint8_t* joined = out->Reserve(static_cast<size_t>(total));
  if (!joined) return false;
  size_t written = 0;
  for (int sequence = 1; sequence <= count; sequence++) {
    std::memcpy(joined + written, data + chunks[sequence].offset, chunks[sequence].length);
    written += chunks[sequence].length;
  }
  return true;
}

bool FindWebpIccProfile(const uint8_t* data, size_t size, const uint8_t** profile, size_t* length) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0)
    return false;
  // Chunks follow the RIFF header, each padded to an even length; the ICCP chunk comes before the picture's.
  size_t at = 12;
  while (size - at >= 8) {
    const uint32_t chunk = LittleEndian32(data + at + 4);
    if (chunk > size - at - 8) return false;
    if (std::memcmp(data + at, "ICCP", 4) == 0) {
      *profile = data + at + 8;
      *length = chunk;
      return chunk > 0;
    }
    at += 8 + static_cast<size_t>(chunk) + (chunk & 1);
    if (at > size) return false;
  }
  return false;
}

bool FindTiffIccProfile(ByteSource& file, IccBytes* out) {
  // The directory through a window; the profile, larger than a window, straight from the file.
  TiffDirectory directory;
  TiffEntryField field = {};
  {
    WindowedReader reader(file);
    if (!OpenTiffDirectory(reader, 0, INT64_MAX / 4, &directory) ||
        !FindTiffEntry(reader, directory, TiffIccTag, &field))
      return false;
  }
  // Four bytes or fewer would stand in the entry itself: far too few for a profile's header.
  if ((field.type != TiffUndefined && field.type != TiffByte) || field.count <= 4 || field.count > MostIccProfileBytes)
    return false;
  uint8_t* bytes = out->Reserve(field.count);
  if (!bytes) return false;
  for (uint32_t read = 0; read < field.count;) {
    const uint32_t left = field.count - read;
    const int chunk = left > (1u << 20) ? (1 << 20) : static_cast<int>(left);
    const int got = file.ReadAt(directory.base + field.value + read, bytes + read, chunk);
    if (got <= 0) {
      out->Reserve(0);
      return false;
    }
    read += static_cast<uint32_t>(got);
  }
  return true;
}
