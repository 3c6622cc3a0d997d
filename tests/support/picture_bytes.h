#pragma once
// Small pictures built in memory for the loader's tests: BMP (24 or 32 bits, either row order) and
// binary PPM, and where the orientation tag puts a stored pixel. Pixels are given as a person reads a
// picture: the top row first, left to right.
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  uint8_t r, g, b;
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A BMP whose header claims width x height; the rows follow only when pixels is not empty.
inline std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, const std::vector<Rgb>& top_first, int bits = 24,
                                    bool store_top_row_first = false) {
  int bytes_per_pixel = bits / 8;
  int64_t stride = (static_cast<int64_t>(width) * bytes_per_pixel + 3) & ~3LL;
  uint32_t raster = top_first.empty() ? 0 : static_cast<uint32_t>(stride * height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutLe(out, 54 + raster, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(width), 4);
  PutLe(out, static_cast<uint32_t>(store_top_row_first ? -height : height), 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint32_t>(bits), 2);
  PutLe(out, 0, 4);  // BI_RGB
  PutLe(out, raster, 4);
  PutLe(out, 3780, 4);  // 96 DPI
  PutLe(out, 3780, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  if (top_first.empty()) return out;
  for (int32_t stored = 0; stored < height; stored++) {
    // BMP rows run bottom-up unless the height is negative.
    int32_t row = store_top_row_first ? stored : height - 1 - stored;
    size_t start = out.size();
    for (int32_t x = 0; x < width; x++) {
      const Rgb& p = top_first[static_cast<size_t>(row) * width + x];
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
      if (bytes_per_pixel == 4) out.push_back(0x80);  // an alpha byte the loader must ignore
    }
    while (static_cast<int64_t>(out.size() - start) < stride) out.push_back(0);
  }
  return out;
}

inline std::vector<uint8_t> MakePpm(int width, int height, const std::vector<Rgb>& top_first) {
  std::string header = "P6\n# made by the tests\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  for (const Rgb& p : top_first) {
    out.push_back(p.r);
    out.push_back(p.g);
    out.push_back(p.b);
  }
  return out;
}

// The 3 x 2 picture of the tests: top row red, pure black, (0,0,1); bottom row green, blue, white.
inline std::vector<Rgb> ThreeByTwo() {
  return {{255, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
}
// What the loader stores for it: R, G, B, A with the bottom row first.
inline std::vector<uint8_t> ThreeByTwoRgba() {
  return {0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,  // bottom row
          255, 0, 0, 255, 0, 0, 0, 0,     0, 0, 1, 255};       // top row: black keyed out, (0,0,1) kept
}

// ---- Orientation: TIFF structures and EXIF segments ----

// A big- or little-endian field of a TIFF structure.
inline void PutTiff(std::vector<uint8_t>& out, uint32_t value, int bytes, bool little_endian) {
  for (int i = 0; i < bytes; i++) {
    int shift = little_endian ? 8 * i : 8 * (bytes - 1 - i);
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

struct TiffEntry {
  uint16_t tag;
  uint16_t type;   // 3 SHORT, 4 LONG, others as given
  uint32_t count;
  uint32_t value;  // a SHORT sits in the first two bytes of the value field
};

// A TIFF header with IFD0 right after it (offset 8) holding the given entries, and no next directory.
inline std::vector<uint8_t> MakeTiffDirectory(bool little_endian, const std::vector<TiffEntry>& entries) {
  std::vector<uint8_t> out;
  if (little_endian) {
    out = {'I', 'I', 42, 0};
  } else {
    out = {'M', 'M', 0, 42};
  }
  PutTiff(out, 8, 4, little_endian);
  PutTiff(out, static_cast<uint32_t>(entries.size()), 2, little_endian);
  for (const TiffEntry& e : entries) {
    PutTiff(out, e.tag, 2, little_endian);
    PutTiff(out, e.type, 2, little_endian);
    PutTiff(out, e.count, 4, little_endian);
    if (e.type == 3) {
      PutTiff(out, e.value, 2, little_endian);
      PutTiff(out, 0, 2, little_endian);
    } else {
      PutTiff(out, e.value, 4, little_endian);
    }
  }
  PutTiff(out, 0, 4, little_endian);
  return out;
}

// The EXIF block of a camera: a few entries around the orientation tag (0x0112, one SHORT).
inline std::vector<uint8_t> MakeExifTiff(uint32_t orientation, bool little_endian = false) {
  return MakeTiffDirectory(little_endian, {{0x010F, 2, 4, 0x4B4F4E00}, {0x0112, 3, 1, orientation},
                                           {0x011A, 5, 1, 0}, {0x0213, 3, 1, 1}});
}

// An APP1 segment: FF E1, its length, "Exif\0\0" and the TIFF structure.
inline std::vector<uint8_t> MakeExifSegment(const std::vector<uint8_t>& tiff, const char* identifier = "Exif") {
  std::vector<uint8_t> payload(identifier, identifier + std::char_traits<char>::length(identifier));
  payload.resize(6, 0);
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  size_t length = payload.size() + 2;
  std::vector<uint8_t> out = {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A JPEG with a segment put right after its SOI marker, where cameras write their EXIF block.
inline std::vector<uint8_t> InsertAfterSoi(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& segment) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// ---- PNG, written by hand: chunks with their CRC, the raster in stored (uncompressed) zlib blocks ----

inline uint32_t PngCrc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < size; i++) {
    crc ^= data[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc;
}

inline void PutBe(std::vector<uint8_t>& out, uint32_t value, int bytes) { PutTiff(out, value, bytes, false); }

inline void PutPngChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  PutBe(out, static_cast<uint32_t>(data.size()), 4);
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe(out, ~PngCrc(out.data() + start, out.size() - start), 4);
}

// A zlib stream of stored blocks (at most 65535 bytes each) and its Adler-32.
inline std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  do {
    size_t block = raw.size() - at < 65535 ? raw.size() - at : 65535;
    out.push_back(at + block == raw.size() ? 1 : 0);
    PutLe(out, static_cast<uint32_t>(block), 2);
    PutLe(out, static_cast<uint32_t>(~block & 0xFFFF), 2);
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + block);
    at += block;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBe(out, (b << 16) | a, 4);
  return out;
}

struct PngOptions {
  int bitDepth = 8;
  int colourType = 2;                  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  std::vector<uint8_t> palette;        // PLTE: R, G, B per entry
  std::vector<uint8_t> transparency;   // tRNS as it stands
};

// A PNG of width x height whose rows (top row first, without their filter byte) are given as the file stores
// them: filter type 0 is put before each.
inline std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, const std::vector<std::vector<uint8_t>>& rows,
                                    const PngOptions& options = PngOptions()) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  PutBe(header, width, 4);
  PutBe(header, height, 4);
  header.push_back(static_cast<uint8_t>(options.bitDepth));
  header.push_back(static_cast<uint8_t>(options.colourType));
  header.push_back(0);
  header.push_back(0);
  header.push_back(0);
  PutPngChunk(out, "IHDR", header);
  if (!options.palette.empty()) PutPngChunk(out, "PLTE", options.palette);
  if (!options.transparency.empty()) PutPngChunk(out, "tRNS", options.transparency);
  if (!rows.empty()) {
    std::vector<uint8_t> raw;
    for (const std::vector<uint8_t>& row : rows) {
      raw.push_back(0);
      raw.insert(raw.end(), row.begin(), row.end());
    }
    PutPngChunk(out, "IDAT", StoredZlib(raw));
  }
  PutPngChunk(out, "IEND", {});
  return out;
}

// ---- GIF, written by hand: LZW codes that never grow past their first width ----

struct GifFrame {
  int width, height;
  std::vector<uint8_t> indices;  // top row first
  int transparentIndex = -1;     // a graphic control extension marks it when 0 or above
  int delayHundredths = 0;
};

// Palette indices as LZW codes of the smallest code size 2: a clear code before every two indices keeps
// every code 3 bits wide (the table never reaches 8 entries), which any decoder reads.
inline std::vector<uint8_t> GifLzw(const std::vector<uint8_t>& indices) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t code) {
    bits |= code << count;
    count += 3;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  for (size_t i = 0; i < indices.size(); i++) {
    if (i % 2 == 0) put(4);  // clear
    put(indices[i]);
  }
  put(5);  // end of information
  if (count > 0) out.push_back(static_cast<uint8_t>(bits));
  return out;
}

// A GIF89a with a global palette of 4 colours (R, G, B each) and the given frames, each covering the screen;
// with more than one frame it carries the looping extension of an animation.
inline std::vector<uint8_t> MakeGif(int width, int height, const std::vector<Rgb>& palette4,
                                    const std::vector<GifFrame>& frames) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutLe(out, static_cast<uint32_t>(width), 2);
  PutLe(out, static_cast<uint32_t>(height), 2);
  out.push_back(0x80 | 0x01);  // a global table of 2^(1+1) = 4 entries
  out.push_back(0);
  out.push_back(0);
  for (const Rgb& c : palette4) out.insert(out.end(), {c.r, c.g, c.b});
  if (frames.size() > 1) {
    out.insert(out.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  }
  for (const GifFrame& frame : frames) {
    if (frame.transparentIndex >= 0 || frames.size() > 1) {
      out.insert(out.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(frame.transparentIndex >= 0 ? 0x01 : 0)});
      PutLe(out, static_cast<uint32_t>(frame.delayHundredths), 2);
      out.push_back(static_cast<uint8_t>(frame.transparentIndex >= 0 ? frame.transparentIndex : 0));
      out.push_back(0);
    }
    out.push_back(0x2C);
    PutLe(out, 0, 2);
    PutLe(out, 0, 2);
    PutLe(out, static_cast<uint32_t>(frame.width), 2);
    PutLe(out, static_cast<uint32_t>(frame.height), 2);
    out.push_back(0);
    out.push_back(2);  // the smallest code size
    std::vector<uint8_t> data = GifLzw(frame.indices);
    for (size_t at = 0; at < data.size(); at += 255) {
      size_t block = data.size() - at < 255 ? data.size() - at : 255;
      out.push_back(static_cast<uint8_t>(block));
      out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + block));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

// ---- TIFF, written by hand: uncompressed 8-bit RGB in one strip, little-endian ----

inline std::vector<uint8_t> MakeRgbTiff(int width, int height, const std::vector<Rgb>& top_first,
                                        uint32_t orientation = 0) {
  std::vector<TiffEntry> entries = {
      {256, 3, 1, static_cast<uint32_t>(width)},
      {257, 3, 1, static_cast<uint32_t>(height)},
      {258, 3, 3, 0},  // BitsPerSample: three values, at an offset filled in below
      {259, 3, 1, 1},  // no compression
      {262, 3, 1, 2},  // RGB
      {273, 4, 1, 0},  // StripOffsets, filled in below
      {277, 3, 1, 3},  // SamplesPerPixel
      {278, 3, 1, static_cast<uint32_t>(height)},
      {279, 4, 1, static_cast<uint32_t>(width * height * 3)},
      {284, 3, 1, 1},  // chunky
  };
  if (orientation) entries.insert(entries.begin() + 6, TiffEntry{0x0112, 3, 1, orientation});  // tags ascend
  // Layout: header (8), IFD (2 + 12 n + 4), the three bits per sample (6), the strip.
  uint32_t bits_at = static_cast<uint32_t>(8 + 2 + 12 * entries.size() + 4);
  uint32_t strip_at = bits_at + 6;
  for (TiffEntry& e : entries) {
    if (e.tag == 258) e.value = bits_at;
    if (e.tag == 273) e.value = strip_at;
  }
  std::vector<uint8_t> out = MakeTiffDirectory(true, entries);
  // MakeTiffDirectory wrote a SHORT value in place for the three bits per sample; their offset is a LONG.
  for (size_t i = 0; i < entries.size(); i++) {
    if (entries[i].tag != 258) continue;
    size_t value = 8 + 2 + 12 * i + 8;
    for (int k = 0; k < 4; k++) out[value + k] = static_cast<uint8_t>(bits_at >> (8 * k));
  }
  PutLe(out, 8, 2);
  PutLe(out, 8, 2);
  PutLe(out, 8, 2);
  for (const Rgb& p : top_first) out.insert(out.end(), {p.r, p.g, p.b});
  return out;
}

// Where stored pixel (c, r), counted from the top-left as the file stores it, shows on the upright picture
// (also from its top-left), straight from the tag's definition: 5 "the stored top row is the visual left side,
// the stored left column the visual top", 6 "top row on the right, left column at the top", 7 "top row on the
// right, left column at the bottom", 8 "top row on the left, left column at the bottom".
inline void Shown(int orientation, int w, int h, int c, int r, int* x, int* y) {
  switch (orientation) {
    case 2: *x = w - 1 - c; *y = r; break;
    case 3: *x = w - 1 - c; *y = h - 1 - r; break;
    case 4: *x = c; *y = h - 1 - r; break;
    case 5: *x = r; *y = c; break;
    case 6: *x = h - 1 - r; *y = c; break;
    case 7: *x = h - 1 - r; *y = w - 1 - c; break;
    case 8: *x = r; *y = w - 1 - c; break;
    default: *x = c; *y = r; break;
  }
}
