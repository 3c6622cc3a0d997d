// Colour profiles as the programs read them: a P3 JPEG through the linked libjpeg-turbo and Little CMS, and
// the profiles the imaging component hands over (a PNG's compressed iCCP, a TIFF's ICC tag), each against
// what Little CMS computes from the same picture untagged; an untagged CMYK JPEG through the default CMYK
// profile the programs carry. A PNG's transparency is laid on after the turn.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/pictures/colour_transform.h"
#include "shell/pictures/texture_loader.h"
#include "shell/thumbnails/cell_decode.h"
#include "tests/pictures/jpeg_fixtures.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_profiles.h"
#include "tests/support/win32/win_library_fixture.h"

namespace {

constexpr int Width = 32, Height = 24;
constexpr Rgb Colours[4] = {{230, 30, 30}, {30, 200, 40}, {40, 60, 220}, {240, 230, 60}};

std::vector<Rgb> QuadrantPicture() {
  std::vector<Rgb> top_first;
  for (int y = 0; y < Height; y++)
    for (int x = 0; x < Width; x++) top_first.push_back(Colours[(y < Height / 2 ? 0 : 2) + (x < Width / 2 ? 0 : 1)]);
  return top_first;
}

// An RGB (or, with alpha, RGBA whose left half is half transparent) PNG, and the same with an iCCP chunk
// holding profile, compressed as PNG asks (zlib).
std::vector<uint8_t> QuadrantPng(bool alpha, const std::vector<uint8_t>& profile = {}) {
  std::vector<std::vector<uint8_t>> rows(Height);
  const std::vector<Rgb> picture = QuadrantPicture();
  for (int y = 0; y < Height; y++)
    for (int x = 0; x < Width; x++) {
      const Rgb& p = picture[static_cast<size_t>(y) * Width + x];
      rows[y].insert(rows[y].end(), {p.r, p.g, p.b});
      if (alpha) rows[y].push_back(x < Width / 2 ? 128 : 255);
    }
  PngOptions options;
  options.colourType = alpha ? 6 : 2;
  std::vector<uint8_t> png = MakePng(Width, Height, rows, options);
  if (profile.empty()) return png;
  std::vector<uint8_t> chunk = {'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
  const std::vector<uint8_t> compressed = StoredZlib(profile);
  chunk.insert(chunk.end(), compressed.begin(), compressed.end());
  std::vector<uint8_t> iccp;
  PutPngChunk(iccp, "iCCP", chunk);
  png.insert(png.begin() + 33, iccp.begin(), iccp.end());  // after the signature and IHDR
  return png;
}

// An RGB TIFF, with profile in its ICC tag (34675) when given.
std::vector<uint8_t> QuadrantTiff(const std::vector<uint8_t>& profile = {}) {
  std::vector<uint8_t> tiff = MakeRgbTiff(Width, Height, QuadrantPicture());
  if (profile.empty()) return tiff;
  // The directory's entry count is at 8; the new entry goes last (its tag is the largest), and its value
  // after everything else.
  const uint32_t count = tiff[8] | (tiff[9] << 8);
  const size_t entry_at = 10 + 12 * count;
  const uint32_t profile_at = static_cast<uint32_t>(tiff.size() + 12);
  std::vector<uint8_t> entry;
  PutLe(entry, 34675, 2);
  PutLe(entry, 7, 2);
  PutLe(entry, static_cast<uint32_t>(profile.size()), 4);
  PutLe(entry, profile_at, 4);
  // Every offset past the directory moves by the 12 bytes of the new entry.
  for (uint32_t i = 0; i < count; i++) {
    uint8_t* e = tiff.data() + 10 + 12 * i;
    const uint32_t type = e[2] | (e[3] << 8), n = e[4] | (e[5] << 8) | (e[6] << 16) | (static_cast<uint32_t>(e[7]) << 24);
    const bool offset = (type == 3 && n > 2) || (type == 4 && n > 1) || ((e[0] | (e[1] << 8)) == 273);
    if (!offset) continue;
    uint32_t value = e[8] | (e[9] << 8) | (e[10] << 16) | (static_cast<uint32_t>(e[11]) << 24);
    value += 12;
    for (int k = 0; k < 4; k++) e[8 + k] = static_cast<uint8_t>(value >> (8 * k));
  }
  tiff[8] = static_cast<uint8_t>(count + 1);
  tiff.insert(tiff.begin() + static_cast<std::ptrdiff_t>(entry_at), entry.begin(), entry.end());
  tiff.insert(tiff.end(), profile.begin(), profile.end());
  return tiff;
}

class ColourProfilesWin32Test : public WinLibraryTest {
 protected:
  // The store's R, G, B of the file holding bytes, bottom row first.
  std::vector<uint8_t> Stored(const std::vector<uint8_t>& bytes, const char* name) {
    const std::string path = root + "\\" + name;
    WriteFile(path, bytes);
    std::vector<uint8_t> rgba(static_cast<size_t>(Width) * Height * 64 * 4);
    DecodedSize size;
    EXPECT_EQ(App.Loader.DecodeInto(path.c_str(), rgba.data(), static_cast<int64_t>(rgba.size() / 4), &size), 1);
    std::vector<uint8_t> rgb;
    for (int64_t i = 0; i < static_cast<int64_t>(size.width) * size.height; i++)
      rgb.insert(rgb.end(), rgba.begin() + i * 4, rgba.begin() + i * 4 + 3);
    return rgb;
  }
};

int Worst(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); i++) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

TEST_F(ColourProfilesWin32Test, TaggedPicturesShowWhatLittleCmsComputes) {
  const std::vector<uint8_t> p3 = DisplayP3Profile();
  struct Case {
    const char* name;
    std::vector<uint8_t> plain, tagged;
  };
  const JpegFixture quads = {"quadrants", 64, 48, FixtureYcc, 1, 1, false, 0, false};
  const std::vector<uint8_t> jpeg = MakeJpeg(quads);
  std::vector<uint8_t> tagged_jpeg(jpeg.begin(), jpeg.begin() + 2);
  const std::vector<uint8_t> segments = IccSegments(p3, 2);
  tagged_jpeg.insert(tagged_jpeg.end(), segments.begin(), segments.end());
  tagged_jpeg.insert(tagged_jpeg.end(), jpeg.begin() + 2, jpeg.end());
  const Case cases[] = {
      {"p.jpg", jpeg, tagged_jpeg},
      {"p.png", QuadrantPng(false), QuadrantPng(false, p3)},
      {"p.tif", QuadrantTiff(), QuadrantTiff(p3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> plain = Stored(c.plain, c.name);
    const std::vector<uint8_t> wanted = SrgbOf(p3, plain.data(), static_cast<int>(plain.size() / 3), 3);
    EXPECT_GE(Worst(wanted, plain), 10);
    EXPECT_LE(Worst(Stored(c.tagged, c.name), wanted), 2);
  }
}

// A CMYK JPEG without a profile, through the default CMYK profile the program carries: at each quadrant's
// centre what Little CMS makes of its inks, far from their plain inversion (the quadrants' own colours).
TEST_F(ColourProfilesWin32Test, AnUntaggedCmykJpegIsTurnedThroughTheDefaultProfile) {
  size_t length = 0;
  const uint8_t* bytes = DefaultCmykProfile(&length);
  const std::vector<uint8_t> fogra(bytes, bytes + length);
  const JpegFixture cmyk = {"CMYK", 64, 48, FixtureCmyk, 1, 1, false, 0, false};
  const std::vector<uint8_t> shown = Stored(MakeJpeg(cmyk), "cmyk.jpg");
  ASSERT_EQ(shown.size(), static_cast<size_t>(cmyk.width) * cmyk.height * 3);
  int moved = 0;
  for (int q = 0; q < 4; q++) {
    SCOPED_TRACE(q);
    const QuadrantRgb c = Quadrants[q];
    const uint8_t inks[4] = {static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g),
                             static_cast<uint8_t>(255 - c.b), 0};
    const int x = q % 2 ? cmyk.width * 3 / 4 : cmyk.width / 4, y = q / 2 ? cmyk.height * 3 / 4 : cmyk.height / 4;
    const size_t at = (static_cast<size_t>(cmyk.height - 1 - y) * cmyk.width + x) * 3;
    const std::vector<uint8_t> seen(shown.begin() + at, shown.begin() + at + 3);
    EXPECT_LE(Worst(seen, SrgbOf(fogra, inks, 1, 4)), 4);
    moved = std::max(moved, Worst(seen, {c.r, c.g, c.b}));
  }
  EXPECT_GE(moved, 20);
}

// Half-transparent pixels: the colour turned first, then laid onto black at half its light.
TEST_F(ColourProfilesWin32Test, TransparencyIsLaidOnAfterTheTurn) {
  const std::vector<uint8_t> p3 = DisplayP3Profile();
  const std::vector<uint8_t> shown = Stored(QuadrantPng(true, p3), "a.png");
  ASSERT_EQ(shown.size(), static_cast<size_t>(Width) * Height * 3);
  const uint8_t red[3] = {Colours[2].r, Colours[2].g, Colours[2].b};  // the bottom-left quadrant, stored first
  const std::vector<uint8_t> turned = SrgbOf(p3, red, 1, 3);
  for (int channel = 0; channel < 3; channel++) EXPECT_NEAR(shown[channel], (turned[channel] * 128 + 127) / 255, 2);
}

// The monitor's profile from its file (as MonitorProfilePath names it): an untagged picture is turned from
// sRGB into it; a file that is missing means sRGB, the picture as it stands.
TEST_F(ColourProfilesWin32Test, TheMonitorsProfileFileIsWherePicturesAreTurnedTo) {
  const std::vector<uint8_t> adobe = AdobeRgbProfile();
  const std::string monitor = root + "\\monitor.icm";
  WriteFile(monitor, adobe);
  const std::vector<uint8_t> plain = Stored(QuadrantPng(false), "u.png");
  UseDisplayProfileFile(monitor.c_str());
  const std::vector<uint8_t> on_adobe = Stored(QuadrantPng(false), "u.png");
  UseDisplayProfileFile((root + "\\missing.icm").c_str());
  EXPECT_EQ(Stored(QuadrantPng(false), "u.png"), plain);
  EXPECT_GE(Worst(on_adobe, plain), 10);
  // Back from Adobe RGB through Little CMS gives the sRGB picture again, within the rounding of both ways.
  cmsHPROFILE from = cmsOpenProfileFromMem(adobe.data(), static_cast<cmsUInt32Number>(adobe.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM back = cmsCreateTransform(from, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  std::vector<uint8_t> returned(on_adobe.size());
  cmsDoTransform(back, on_adobe.data(), returned.data(), static_cast<cmsUInt32Number>(on_adobe.size() / 3));
  cmsDeleteTransform(back);
  cmsCloseProfile(from);
  cmsCloseProfile(srgb);
  EXPECT_LE(Worst(returned, plain), 3);
}

}  // namespace
