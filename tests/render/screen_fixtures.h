#pragma once
// Pictures, folder entries and buffer probes shared by the screen tests (and the native benchmarks).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "shell/app/app_state.h"

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

using PictureColour = Rgb (*)(int x, int y);

// Different colours for neighbouring pixels, and never black, so that every sample shows and a wrong
// source index shows as a wrong colour. y counts from the picture's bottom row.
inline Rgb PatternColour(int x, int y) {
  return {static_cast<uint8_t>(1 + (x * 7 + y * 3) % 255), static_cast<uint8_t>(1 + (x * 13 + y * 29) % 255),
          static_cast<uint8_t>(1 + (y * 11 + x * 5 + 40) % 255)};
}

// Puts a picture into the Loader as a successful decode leaves it: R, G, B, A, bottom row first.
// The picture store must exist (ShellTest::UseFolderAndPictureStore).
inline void PutPicture(int width, int height, PictureColour colour = PatternColour) {
  uint8_t* out = App.Loader.pixels;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++, out += 4) {
      Rgb c = colour(x, y);
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
      out[3] = 255;
    }
  }
  App.Loader.width = width;
  App.Loader.height = height;
  App.PictureInfo.width = width;
  App.PictureInfo.height = height;
  App.PictureInfo.bitsPerPixel = 32;
  App.PictureInfo.format = PictureFormatRgba;
}

// The same picture as a binary PPM file (top row first), which the fake decoder reads whatever the name.
inline std::vector<uint8_t> PpmFile(int width, int height, PictureColour colour = PatternColour) {
  char header[64];
  int length = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
  std::vector<uint8_t> file(header, header + length);
  for (int y = height - 1; y >= 0; y--) {
    for (int x = 0; x < width; x++) {
      Rgb c = colour(x, y);
      file.push_back(c.r);
      file.push_back(c.g);
      file.push_back(c.b);
    }
  }
  return file;
}

// Appends an entry after the listed ones (storage from UseFolderAndPictureStore) and lists it; returns its
// number.
inline int AddEntry(const char* name, int is_file) {
  App.FolderTable.held = App.FolderTable.count;
  AppendEntry(&App.FolderTable, name, is_file);
  App.FolderTable.count = App.FolderTable.held;
  return App.FolderTable.count;
}

inline Rgb PixelAt(const uint8_t* buffer, int x, int y) {
  const uint8_t* p = buffer + (static_cast<size_t>(y) * App.LogicalWidth + x) * 4;
  return {p[0], p[1], p[2]};
}
inline Rgb ScreenPixel(int x, int y) { return PixelAt(App.ScreenBuffer, x, y); }
inline int32_t HitAt(int x, int y) { return App.HitMap[static_cast<size_t>(y) * App.LogicalWidth + x]; }

inline bool FramesEqual(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight * 4) == 0;
}

// The smallest rectangle holding every pixel that is not black; empty (count 0) on a black frame.
struct InkBox {
  int left = 0, bottom = 0, right = -1, top = -1;
  long count = 0;
};
inline InkBox InkBounds(const uint8_t* buffer) {
  InkBox box;
  for (int y = 0; y < App.LogicalHeight; y++) {
    for (int x = 0; x < App.LogicalWidth; x++) {
      Rgb c = PixelAt(buffer, x, y);
      if (c.r == 0 && c.g == 0 && c.b == 0) continue;
      if (box.count == 0) box = {x, y, x, y, 0};
      if (x < box.left) box.left = x;
      if (x > box.right) box.right = x;
      if (y < box.bottom) box.bottom = y;
      if (y > box.top) box.top = y;
      box.count++;
    }
  }
  return box;
}
