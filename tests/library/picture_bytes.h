#pragma once
// Small pictures built in memory for the loader's tests: BMP (24 or 32 bits, either row order) and
// binary PPM. Pixels are given as a person reads a picture: the top row first, left to right.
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
