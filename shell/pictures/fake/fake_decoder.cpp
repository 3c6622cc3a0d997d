// The native stand-in for the platform's decoders: reads uncompressed BMP (24 or 32 bits per pixel) and
// binary PPM (P6, maxval 255) from the fake file system, for either codec, and hands the pixels on exactly as
// the Windows decoders do (B, G, R, x bottom row first, in a buffer of its own), so that everything above the
// platform seam (orientation, conversion, the store) runs the same code in the native tests.
//
// It also reads a JPEG whose comment segment (FF FE) holds a PPM: the tests put an EXIF segment before it
// to see orientation applied to a file the loader takes for a JPEG. Real JPEG scans are the platform's.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "shell/library/fake/fake_files.h"
#include "shell/pictures/fake/fake_decoder.h"
#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/picture_store_limit.h"

namespace {

uint32_t ReadU16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// What a parser found: the size and where the rows are.
struct RasterLayout {
  int64_t width = 0;
  int64_t height = 0;
  size_t offset = 0;     // first stored row
  int64_t stride = 0;    // bytes from one stored row to the next
  int bytesPerPixel = 0; // 3 or 4; channels stored B, G, R (BMP) or R, G, B (PPM)
  bool rgbOrder = false;
  bool topRowFirst = false;
};

bool ParseBmp(const std::vector<uint8_t>& file, RasterLayout* layout) {
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
  uint32_t header_size = ReadU32(file, 14);
  if (header_size < 40) return false;
  int32_t width = static_cast<int32_t>(ReadU32(file, 18));
  int32_t height = static_cast<int32_t>(ReadU32(file, 22));
  uint32_t planes = ReadU16(file, 26);
  uint32_t bits = ReadU16(file, 28);
  uint32_t compression = ReadU32(file, 30);
  if (planes != 1 || (bits != 24 && bits != 32)) return false;
  // BI_RGB, or BI_BITFIELDS with the plain masks that some writers put on 32-bit pictures.
  if (compression == 3) {
    if (bits != 32 || file.size() < 14 + 40 + 12) return false;
    if (ReadU32(file, 54) != 0xFF0000u || ReadU32(file, 58) != 0xFF00u || ReadU32(file, 62) != 0xFFu) return false;
  } else if (compression != 0) {
    return false;
  }
  layout->width = width;
  layout->topRowFirst = height < 0;
  layout->height = height < 0 ? -static_cast<int64_t>(height) : height;
  layout->offset = ReadU32(file, 10);
  layout->bytesPerPixel = static_cast<int>(bits / 8);
  layout->stride = (layout->width * layout->bytesPerPixel + 3) & ~static_cast<int64_t>(3);
  layout->rgbOrder = false;
  return true;
}

// Reads one whitespace-separated header number of a PPM, skipping '#' comments.
bool ReadPpmNumber(const std::vector<uint8_t>& file, size_t* at, int64_t* value) {
  while (*at < file.size()) {
    uint8_t c = file[*at];
    if (c == '#') {
      while (*at < file.size() && file[*at] != '\n') (*at)++;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      (*at)++;
    } else {
      break;
    }
  }
  int64_t number = 0;
  int digits = 0;
  while (*at < file.size() && file[*at] >= '0' && file[*at] <= '9' && digits < 10) {
    number = number * 10 + (file[*at] - '0');
    (*at)++;
    digits++;
  }
  *value = number;
  return digits > 0;
}

bool ParsePpm(const std::vector<uint8_t>& file, RasterLayout* layout) {
  if (file.size() < 2 || file[0] != 'P' || file[1] != '6') return false;
  size_t at = 2;
  int64_t width = 0, height = 0, maxval = 0;
  if (!ReadPpmNumber(file, &at, &width) || !ReadPpmNumber(file, &at, &height) || !ReadPpmNumber(file, &at, &maxval))
    return false;
  if (maxval != 255 || at >= file.size()) return false;
  at++;  // the single whitespace byte before the raster
  layout->width = width;
  layout->height = height;
  layout->offset = at;
  layout->bytesPerPixel = 3;
  layout->stride = width * 3;
  layout->rgbOrder = true;
  layout->topRowFirst = true;
  return true;
}

// The PPM payload of the first comment segment before the first scan of a JPEG.
bool ParseJpegComment(const std::vector<uint8_t>& file, RasterLayout* layout) {
  if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] != 0xDA) {
    size_t length = (static_cast<size_t>(file[at + 2]) << 8) | file[at + 3];
    if (length < 2 || at + 2 + length > file.size()) return false;
    if (file[at + 1] == 0xFE) {
      std::vector<uint8_t> payload(file.begin() + static_cast<long>(at + 4),
                                   file.begin() + static_cast<long>(at + 2 + length));
      if (!ParsePpm(payload, layout)) return false;
      layout->offset += at + 4;
      return true;
    }
    at += 2 + length;
  }
  return false;
}

}  // namespace

std::function<void(const char* path)> FakeRasterHook;
std::atomic<int> FakeRasterDecodes{0};

namespace {
// The grid's decode workers call DecodeToBuffer side by side.
std::mutex record_lock;

void FreeDecoded(DecodedBuffer* buffer) { std::free(buffer->platform); }
}  // namespace

int DecodeToBuffer(const char* path, PictureCodec codec, DecodedBuffer* out) {
  *out = DecodedBuffer{};
  if (FakeRasterHook) FakeRasterHook(path ? path : "");
  FakeRasterDecodes++;
  {
    std::lock_guard<std::mutex> hold(record_lock);
    FakeFiles.codecsAsked.push_back(codec);
  }
  // 1. Open the file (the platform loader fails here for a missing or unreadable file).
  std::vector<uint8_t> file;
  if (!path || !FakeReadFile(path, &file)) return 0;
  RasterLayout layout;
  if (!ParseBmp(file, &layout) && !ParsePpm(file, &layout) && !ParseJpegComment(file, &layout)) return 0;

  // 2. The size is measured: the caller learns it even if a later step fails, as on Windows.
  out->width = static_cast<int32_t>(layout.width);
  out->height = static_cast<int32_t>(layout.height);
  out->measured = 1;
  if (!PictureFitsStore(layout.width, layout.height)) return 0;
  int64_t needed = static_cast<int64_t>(layout.offset) + layout.stride * layout.height;
  if (needed > static_cast<int64_t>(file.size())) return 0;

  // 3. Lay the rows out bottom row first in B, G, R, x order, as the Windows decoders leave them.
  uint8_t* decoded = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(layout.width * layout.height * 4)));
  if (!decoded) return 0;
  out->platform = decoded;
  out->release = FreeDecoded;
  out->pixels = decoded;
  for (int64_t row = 0; row < layout.height; row++) {
    int64_t stored_row = layout.topRowFirst ? layout.height - 1 - row : row;
    const uint8_t* source = file.data() + layout.offset + stored_row * layout.stride;
    uint8_t* target = decoded + row * layout.width * 4;
    for (int64_t x = 0; x < layout.width; x++, source += layout.bytesPerPixel, target += 4) {
      target[0] = layout.rgbOrder ? source[2] : source[0];
      target[1] = source[1];
      target[2] = layout.rgbOrder ? source[0] : source[2];
      target[3] = 0;
    }
  }
  return 1;
}

std::atomic<int> FakeDecodeThreads{0};

void BeginDecodeThread() { FakeDecodeThreads++; }
void EndDecodeThread() { FakeDecodeThreads--; }
void SetDecodeThreadBackground(int) {}

