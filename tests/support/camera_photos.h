#pragma once
// Camera photos made in memory with libjpeg for the tests of the previews they embed: a photo, its EXIF block
// with the 160 x 120 thumbnail in IFD1 (little-endian, as most cameras write it), and thumbnails of four
// coloured quadrants between black bars.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

// A little-endian field of the given bytes.
inline void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct Colour {
  uint8_t r, g, b;
};

// Top left, top right, bottom left, bottom right of a preview's picture; the photos themselves are grey.
constexpr Colour Corners[4] = {{230, 30, 30}, {30, 200, 40}, {40, 60, 220}, {240, 230, 60}};
constexpr Colour Black = {0, 0, 0};
constexpr Colour PhotoGrey = {128, 128, 128};

using Painter = std::function<Colour(int x, int y)>;

inline std::vector<uint8_t> Jpeg(int width, int height, const Painter& paint, const std::vector<uint8_t>& app = {},
                          int app_marker = JPEG_APP0 + 1) {
  std::vector<uint8_t> samples;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const Colour c = paint(x, y);
      samples.insert(samples.end(), {c.r, c.g, c.b});
    }
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  if (!app.empty()) jpeg_write_marker(&info, app_marker, app.data(), static_cast<unsigned int>(app.size()));
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = samples.data() + static_cast<size_t>(info.next_scanline) * width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// The four colours over the picture between bars of bar_rows above and below (or bar_columns left and right).
inline Painter Quartered(int width, int height, int bar_rows = 0, int bar_columns = 0) {
  return [=](int x, int y) {
    if (y < bar_rows || y >= height - bar_rows || x < bar_columns || x >= width - bar_columns) return Black;
    const int inner_x = x - bar_columns, inner_y = y - bar_rows;
    const int inner_w = width - 2 * bar_columns, inner_h = height - 2 * bar_rows;
    return Corners[(inner_y < inner_h / 2 ? 0 : 2) + (inner_x < inner_w / 2 ? 0 : 1)];
  };
}

inline Painter Plain(Colour c) {
  return [c](int, int) { return c; };
}

inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The payload of an EXIF APP1 segment, little-endian as most cameras write it: IFD0 with the orientation,
// IFD1 with the JPEG thumbnail's offset and length (claimed_length, when it is to lie), the thumbnail after.
inline std::vector<uint8_t> ExifWithThumbnail(const std::vector<uint8_t>& thumbnail, int orientation = 1,
                                       int64_t claimed_length = -1) {
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const uint32_t ifd1 = 8 + 2 + 12 + 4;
  const uint32_t data = ifd1 + 2 + 2 * 12 + 4;
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    PutLittle(tiff, tag, 2);
    PutLittle(tiff, type, 2);
    PutLittle(tiff, 1, 4);
    PutLittle(tiff, value, 4);
  };
  PutLittle(tiff, 1, 2);
  entry(0x0112, 3, static_cast<uint32_t>(orientation));
  PutLittle(tiff, ifd1, 4);
  PutLittle(tiff, 2, 2);
  entry(0x0201, 4, data);
  entry(0x0202, 4, static_cast<uint32_t>(claimed_length >= 0 ? claimed_length : static_cast<int64_t>(thumbnail.size())));
  PutLittle(tiff, 0, 4);
  std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.reserve(payload.size() + tiff.size() + thumbnail.size());
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  payload.insert(payload.end(), thumbnail.begin(), thumbnail.end());
  return payload;
}

inline std::vector<uint8_t> PhotoWithThumbnail(int width, int height, const std::vector<uint8_t>& thumbnail, int orientation = 1,
                                        int64_t claimed_length = -1) {
  return Jpeg(width, height, Plain(PhotoGrey), ExifWithThumbnail(thumbnail, orientation, claimed_length));
}
