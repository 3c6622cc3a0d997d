#pragma once
// The JPEGs people have, made in memory with libjpeg's own compressor for the decoder's tests: one picture of
// four coloured quadrants, written in each of the forms cameras, scanners and editors use. Header only, so
// the native and the Windows-side tests share it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

struct QuadrantRgb {
  uint8_t r, g, b;
};

// Top left, top right, bottom left, bottom right, as a person sees the picture.
constexpr QuadrantRgb Quadrants[4] = {{230, 30, 30}, {30, 200, 40}, {40, 60, 220}, {240, 230, 60}};

enum FixtureColour { FixtureYcc, FixtureGrey, FixtureCmyk, FixtureCmykAdobe, FixtureYcckAdobe };

struct JpegFixture {
  const char* name;
  int width;
  int height;
  FixtureColour colour;
  int lumaH, lumaV;      // sampling factors of the first component: 1 1 for 4:4:4, 2 1 for 4:2:2, 2 2 for 4:2:0
  bool progressive;
  int restartRows;       // a restart marker every so many MCU rows; 0 none
  bool arithmetic;
  bool gradient = false;  // a smooth photo-like picture in place of the quadrants
};

// The forms of the table, each of the quadrant picture.
inline const JpegFixture FixtureTable[] = {
    // name                        w   h   colour             sampling progressive restart arithmetic
    {"baseline 4:2:0",            64, 48, FixtureYcc,       2, 2, false, 0, false},
    {"baseline 4:2:2",            64, 48, FixtureYcc,       2, 1, false, 0, false},
    {"baseline 4:4:4",            64, 48, FixtureYcc,       1, 1, false, 0, false},
    {"progressive 4:2:0",         64, 48, FixtureYcc,       2, 2, true,  0, false},
    {"progressive 4:4:4",         64, 48, FixtureYcc,       1, 1, true,  0, false},
    {"odd size, partial MCUs",    61, 47, FixtureYcc,       2, 2, false, 0, false},
    {"greyscale",                 64, 48, FixtureGrey,      1, 1, false, 0, false},
    {"greyscale progressive",     64, 48, FixtureGrey,      1, 1, true,  0, false},
    {"CMYK",                      64, 48, FixtureCmyk,      1, 1, false, 0, false},
    {"CMYK, Adobe inverted",      64, 48, FixtureCmykAdobe, 1, 1, false, 0, false},
    {"YCCK, Adobe inverted",      64, 48, FixtureYcckAdobe, 2, 2, false, 0, false},
    {"restart every MCU row",     64, 48, FixtureYcc,       2, 2, false, 1, false},
    {"arithmetic coding",         64, 48, FixtureYcc,       2, 2, false, 0, true},
    {"arithmetic progressive",    64, 48, FixtureYcc,       2, 2, true,  0, true},
};

// The quadrant a pixel of the upright picture lies in (top row first).
inline int QuadrantOf(int x, int y, int width, int height) {
  return (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
}

inline uint8_t GreyOf(const QuadrantRgb& c) {
  return static_cast<uint8_t>((299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000);
}

// The fixture's picture as a compressor takes it: top row first, in the fixture's input colour space.
inline std::vector<uint8_t> FixtureSamples(const JpegFixture& f, int* components) {
  const bool four = f.colour == FixtureCmyk || f.colour == FixtureCmykAdobe || f.colour == FixtureYcckAdobe;
  const bool adobe = f.colour == FixtureCmykAdobe || f.colour == FixtureYcckAdobe;
  *components = f.colour == FixtureGrey ? 1 : four ? 4 : 3;
  std::vector<uint8_t> samples;
  samples.reserve(static_cast<size_t>(f.width) * f.height * *components);
  for (int y = 0; y < f.height; y++) {
    for (int x = 0; x < f.width; x++) {
      QuadrantRgb c = Quadrants[QuadrantOf(x, y, f.width, f.height)];
      if (f.gradient)
        c = {static_cast<uint8_t>(x * 255 / f.width), static_cast<uint8_t>(y * 255 / f.height),
             static_cast<uint8_t>(64 + (x + y) * 128 / (f.width + f.height))};
      if (f.colour == FixtureGrey) {
        samples.push_back(GreyOf(c));
      } else if (four) {
        // Inks without black: c = 255 - r and so on. Adobe's files store each ink inverted.
        const uint8_t inks[4] = {static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g),
                                 static_cast<uint8_t>(255 - c.b), 0};
        for (uint8_t ink : inks) samples.push_back(adobe ? static_cast<uint8_t>(255 - ink) : ink);
      } else {
        samples.push_back(c.r);
        samples.push_back(c.g);
        samples.push_back(c.b);
      }
    }
  }
  return samples;
}

// The fixture as a file; extra is written as a marker segment (APP1, for an EXIF block) after the header.
inline std::vector<uint8_t> MakeJpeg(const JpegFixture& f, const std::vector<uint8_t>& app1 = {}, int quality = 95) {
  int components = 0;
  std::vector<uint8_t> samples = FixtureSamples(f, &components);
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);  // a fixture that cannot be written ends the test program
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(f.width);
  info.image_height = static_cast<JDIMENSION>(f.height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (f.colour == FixtureYcckAdobe) jpeg_set_colorspace(&info, JCS_YCCK);
  // Only Adobe's files carry its marker, and with it the inverted inks.
  if (f.colour == FixtureCmyk) info.write_Adobe_marker = FALSE;
  info.comp_info[0].h_samp_factor = f.lumaH;
  info.comp_info[0].v_samp_factor = f.lumaV;
  for (int i = 1; i < info.num_components; i++) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  if (f.progressive) jpeg_simple_progression(&info);
  info.restart_in_rows = f.restartRows;
  info.arith_code = f.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&info, TRUE);
  if (!app1.empty()) jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), static_cast<unsigned int>(app1.size()));
  const size_t stride = static_cast<size_t>(f.width) * components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = samples.data() + info.next_scanline * stride;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// The payload of an EXIF APP1 segment (without marker and length) recording orientation: "Exif\0\0" and a
// big-endian TIFF block whose first directory holds the one tag.
inline std::vector<uint8_t> ExifOrientationPayload(int orientation) {
  return {'E', 'x', 'i', 'f', 0, 0,                             // identifier
          'M', 'M', 0, 42, 0, 0, 0, 8,                           // TIFF header, directory at 8
          0, 1,                                                  // one entry
          0x01, 0x12, 0, 3, 0, 0, 0, 1,                          // orientation, SHORT, count 1
          0, static_cast<uint8_t>(orientation), 0, 0,            // its value
          0, 0, 0, 0};                                           // no next directory
}

// The offset of the first FF <marker> of the file after its SOI; -1 when absent. Markers of the header are found
// before any coded data (which stuffs every FF of its own with a 00).
inline long FindMarker(const std::vector<uint8_t>& file, uint8_t marker) {
  for (size_t i = 2; i + 1 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == marker) return static_cast<long>(i);
  return -1;
}
