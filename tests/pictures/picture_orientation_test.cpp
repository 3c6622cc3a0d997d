// Turning decoded pixels upright, in place and while copying, checked against the orientation tag's own definition: for each
// value, which side of the picture the stored top row and left column become.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_orientation.h"
#include "tests/support/picture_bytes.h"

namespace {

// Pixels numbered by their place, bottom row first as the decoders leave them.
std::vector<uint32_t> Numbered(int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = 0x01000000u + static_cast<uint32_t>(i);
  return pixels;
}

std::vector<uint32_t> Expected(const std::vector<uint32_t>& stored, int orientation, int w, int h) {
  int32_t uw, uh;
  UprightSize(orientation, w, h, &uw, &uh);
  std::vector<uint32_t> out(stored.size());
  for (int r = 0; r < h; r++) {
    for (int c = 0; c < w; c++) {
      int x, y;
      Shown(orientation, w, h, c, r, &x, &y);
      // Both buffers run bottom row first.
      out[static_cast<size_t>(uh - 1 - y) * uw + x] = stored[static_cast<size_t>(h - 1 - r) * w + c];
    }
  }
  return out;
}

uint8_t* Bytes(std::vector<uint32_t>& pixels) { return reinterpret_cast<uint8_t*>(pixels.data()); }

TEST(OrientPixels, APhoneHeldUprightAndOneHeldTheOtherWay) {
  // Stored as one row, left to right A B (bottom-up this is the same single row).
  const uint32_t A = 0xAAAAAAAA, B = 0xBBBBBBBB;
  std::vector<uint32_t> clockwise = {A, B};
  ASSERT_EQ(OrientPixels(Bytes(clockwise), 2, 1, 6), 6);
  // One column: A at the top, so bottom row first it reads B, A.
  EXPECT_EQ(clockwise, (std::vector<uint32_t>{B, A}));
  std::vector<uint32_t> anticlockwise = {A, B};
  ASSERT_EQ(OrientPixels(Bytes(anticlockwise), 2, 1, 8), 8);
  EXPECT_EQ(anticlockwise, (std::vector<uint32_t>{A, B}));
}

TEST(OrientPixels, EveryOrientationOfEveryShapeMatchesTheTagsDefinition) {
  const int shapes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 2}, {2, 3}, {4, 7}, {7, 4}, {16, 9}, {13, 17}, {64, 3},
                           {1031, 5}, {130, 70}, {70, 130}};
  for (const auto& shape : shapes) {
    const int w = shape[0], h = shape[1];
    for (int orientation = 1; orientation <= 8; orientation++) {
      std::vector<uint32_t> pixels = Numbered(w, h);
      std::vector<uint32_t> expected = Expected(pixels, orientation, w, h);
      std::vector<uint32_t> copy(pixels.size() + 1, 0xEEEEEEEE);
      EXPECT_EQ(CopyOriented(Bytes(pixels), w, h, orientation, Bytes(copy)), orientation);
      EXPECT_EQ(std::vector<uint32_t>(copy.begin(), copy.end() - 1), expected) << w << "x" << h << ", copied, orientation " << orientation;
      EXPECT_EQ(copy.back(), 0xEEEEEEEEu) << "nothing written past the picture";
      EXPECT_EQ(OrientPixels(Bytes(pixels), w, h, orientation), orientation);
      EXPECT_EQ(pixels, expected) << w << "x" << h << ", in place, orientation " << orientation;
      int32_t uw, uh;
      UprightSize(orientation, w, h, &uw, &uh);
      EXPECT_EQ(static_cast<int64_t>(uw) * uh, static_cast<int64_t>(w) * h);
      EXPECT_EQ(uw, orientation >= 5 ? h : w) << orientation;
    }
  }
}

TEST(OrientPixels, AValueOutsideTheTagsRangeLeavesThePixelsAsStored) {
  for (int orientation : {0, 9, -1, 65535}) {
    std::vector<uint32_t> pixels = Numbered(3, 2);
    std::vector<uint32_t> before = pixels;
    std::vector<uint32_t> copy(6, 0);
    EXPECT_EQ(CopyOriented(Bytes(pixels), 3, 2, orientation, Bytes(copy)), OrientationAsStored) << orientation;
    EXPECT_EQ(copy, before) << orientation;
    EXPECT_EQ(OrientPixels(Bytes(pixels), 3, 2, orientation), OrientationAsStored) << orientation;
    EXPECT_EQ(pixels, before) << orientation;
    int32_t uw, uh;
    UprightSize(orientation, 3, 2, &uw, &uh);
    EXPECT_EQ(uw, 3);
    EXPECT_EQ(uh, 2);
  }
  EXPECT_EQ(OrientPixels(nullptr, 3, 2, 6), OrientationAsStored);
}

TEST(OrientPixels, TurnsOnlyTheGivenPixelsOfALargerBuffer) {
  // The store is far larger than the picture: bytes after the picture are never touched.
  std::vector<uint32_t> store = Numbered(7, 5);
  store.resize(store.size() + 16, 0xEEEEEEEE);
  for (int orientation = 2; orientation <= 8; orientation++) {
    OrientPixels(Bytes(store), 7, 5, orientation);
    for (size_t i = 35; i < store.size(); i++) EXPECT_EQ(store[i], 0xEEEEEEEEu) << orientation;
  }
}

}  // namespace
