// Pictures that carry a colour profile: shown as Little CMS computes them into sRGB (within 2 levels), in the
// cell and in the store; the same picture untagged, tagged sRGB or carrying a profile that cannot be trusted
// byte for byte as without colour management.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "shell/pictures/colour_transform.h"
#include "shell/pictures/icc_profile.h"
#include "shell/pictures/texture_loader.h"
#include "shell/thumbnails/cell_decode.h"
#include "tests/pictures/codec_fixture_checks.h"
#include "tests/pictures/jpeg_fixtures.h"
#include "tests/support/library_fixture.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_profiles.h"
#include "codec_fixtures.h"

namespace {

constexpr JpegFixture Quads = {"quadrants 4:4:4", 64, 48, FixtureYcc, 1, 1, false, 0, false};
constexpr JpegFixture Grey = {"greyscale", 64, 48, FixtureGrey, 1, 1, false, 0, false};
constexpr JpegFixture Cmyk = {"CMYK", 64, 48, FixtureCmyk, 1, 1, false, 0, false};
constexpr JpegFixture CmykAdobe = {"CMYK, Adobe", 64, 48, FixtureCmykAdobe, 1, 1, false, 0, false};
constexpr int32_t CellSize = 140;

std::vector<uint8_t> Tagged(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& segments) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segments.begin(), segments.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

class ColourProfileTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    FakeAddFolder("D:\\pics");
    SetDisplayProfile(nullptr, 0);
  }
  void TearDown() override {
    SetDisplayProfile(nullptr, 0);
    LibraryTest::TearDown();
  }
  // The cell's R, G, B samples of a file holding bytes.
  CellPixels Cell(const std::vector<uint8_t>& bytes, const char* name = "D:\\pics\\p.jpg") {
    FakeAddFile(name, bytes);
    CellPixels cell;
    DecodeCell(name, CellSize, &cell);
    EXPECT_EQ(cell.loaded, 1);
    return cell;
  }
  // The store's picture of a file holding bytes, as R, G, B (the colour key's A left out).
  std::vector<uint8_t> Stored(const std::vector<uint8_t>& bytes, const char* name = "D:\\pics\\p.jpg") {
    FakeAddFile(name, bytes);
    std::vector<uint8_t> rgba(static_cast<size_t>(8) << 20);
    DecodedSize size;
    EXPECT_EQ(App.Loader.DecodeInto(name, rgba.data(), static_cast<int64_t>(rgba.size() / 4), &size), 1);
    std::vector<uint8_t> rgb;
    for (int64_t i = 0; i < static_cast<int64_t>(size.width) * size.height; i++)
      rgb.insert(rgb.end(), rgba.begin() + i * 4, rgba.begin() + i * 4 + 3);
    return rgb;
  }
};

void ExpectWithin(const std::vector<uint8_t>& seen, const std::vector<uint8_t>& wanted, int levels) {
  ASSERT_EQ(seen.size(), wanted.size());
  int worst = 0;
  for (size_t i = 0; i < seen.size(); i++) worst = std::max(worst, std::abs(seen[i] - wanted[i]));
  EXPECT_LE(worst, levels);
}

int MostDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int most = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// A P3 or Adobe RGB photo: each pixel of the cell and of the store is what Little CMS makes of the same
// picture's untagged pixels, and that differs visibly from them (the profile was not ignored).
TEST_F(ColourProfileTest, WideGamutPhotosShowWhatLittleCmsComputesInSrgb) {
  const struct {
    const char* name;
    std::vector<uint8_t> profile;
  } cases[] = {{"Display P3", DisplayP3Profile()}, {"Adobe RGB (1998)", AdobeRgbProfile()}};
  const std::vector<uint8_t> plain = MakeJpeg(Quads);
  const CellPixels plain_cell = Cell(plain, "D:\\pics\\plain.jpg");
  const std::vector<uint8_t> plain_store = Stored(plain, "D:\\pics\\plain.jpg");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CheckIccProfile(c.profile.data(), c.profile.size()), IccRgb);
    const std::vector<uint8_t> tagged = Tagged(plain, IccSegments(c.profile, 1));
    const std::vector<uint8_t> cell_wanted =
        SrgbOf(c.profile, plain_cell.rgb.data(), static_cast<int>(plain_cell.rgb.size() / 3), 3);
    const CellPixels cell = Cell(tagged);
    EXPECT_EQ(cell.columns, plain_cell.columns);
    ExpectWithin(cell.rgb, cell_wanted, 2);
    EXPECT_GE(MostDifference(cell_wanted, plain_cell.rgb), 10);
    const std::vector<uint8_t> store_wanted =
        SrgbOf(c.profile, plain_store.data(), static_cast<int>(plain_store.size() / 3), 3);
    ExpectWithin(Stored(tagged), store_wanted, 2);
  }
}

// A profile in several chunks is joined by the chunks' numbers, whatever their order in the file; chunks that
// do not add up leave the picture as it stands.
TEST_F(ColourProfileTest, ChunksJoinInTheirOrderAndBrokenSetsAreIgnored) {
  const std::vector<uint8_t> p3 = DisplayP3Profile();
  const std::vector<uint8_t> plain = MakeJpeg(Quads);
  const std::vector<uint8_t> plain_rgb = Cell(plain).rgb;
  const std::vector<uint8_t> whole = Cell(Tagged(plain, IccSegments(p3, 1))).rgb;
  ASSERT_NE(whole, plain_rgb);
  const struct {
    const char* name;
    std::vector<uint8_t> segments;
    bool applied;
  } cases[] = {
      {"three in order", IccSegments(p3, 3), true},
      {"three out of order", IccSegments(p3, 3, {3, 1, 2}), true},
      {"one missing", IccSegments(p3, 3, {1, 3, 3}), false},
      {"counts disagree", IccSegments(p3, 2, {}, 3), false},
      {"number beyond the count", IccSegments(p3, 2, {1, 2}, 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cell(Tagged(plain, c.segments)).rgb, c.applied ? whole : plain_rgb);
  }
}

// The pictures shown exactly as before: untagged, tagged sRGB, and every kind of hostile profile, in the cell
// and the store alike; the hostile ones are refused by the check before Little CMS sees them.
TEST_F(ColourProfileTest, UntaggedSrgbAndHostileProfilesLeaveTheBytesAsTheyWere) {
  const std::vector<uint8_t> good = DisplayP3Profile();
  auto edited = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    if (at + 4 > bytes.size()) return bytes;
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return bytes;
  };
  const uint32_t length = static_cast<uint32_t>(good.size());
  std::vector<uint8_t> cut(good.begin(), good.end() - 40);
  std::vector<uint8_t> header_only(good.begin(), good.begin() + 128);
  std::vector<uint8_t> longer = good;
  longer.resize(good.size() + 16);
  std::vector<uint8_t> no_curves = good;  // a sound table of one tag: nothing Little CMS can make a transform of
  no_curves[131] = 1;
  std::vector<uint8_t> huge(MostIccProfileBytes + 4, 0);
  std::memcpy(huge.data(), good.data(), good.size());
  const std::vector<uint8_t> huge_sized = [&] {
    std::vector<uint8_t> bytes = huge;
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; i++) bytes[i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return bytes;
  }();
  const struct {
    const char* name;
    std::vector<uint8_t> profile;
    bool refusedByCheck;
  } cases[] = {
      {"sRGB", SrgbProfile(), false},
      {"cut", cut, true},
      {"only the header", header_only, true},
      {"size field larger than the bytes", edited(0, length + 100), true},
      {"size field smaller than the bytes", edited(0, length - 12), true},
      {"bytes beyond the size field", longer, true},
      {"no 'acsp'", edited(36, 0x61637370u + 1), true},
      {"device space unknown", edited(16, 0x4C616220u), true},
      {"tag count zero", edited(128, 0), true},
      {"tag count huge", edited(128, 0xFFFFFFFFu), true},
      {"tag count past the bytes", edited(128, (length - 132) / 12 + 1), true},
      {"tag offset outside", edited(136, length + 4), true},
      {"tag offset inside the table", edited(136, 40), true},
      {"tag size outside", edited(140, length), true},
      {"tag offset and size wrapping", edited(136, 0xFFFFFFF0u), true},
      {"one tag, no curves", no_curves, false},
      {"over-long profile", huge_sized, true},
  };
  const std::vector<uint8_t> plain = MakeJpeg(Quads);
  const std::vector<uint8_t> plain_cell = Cell(plain).rgb;
  const std::vector<uint8_t> plain_store = Stored(plain);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckIccProfile(c.profile.data(), c.profile.size()) == IccRefused, c.refusedByCheck);
    // More than a JPEG's 255 chunks can carry goes in as many chunks as it takes and is refused by its size.
    const int chunks = static_cast<int>(c.profile.size() / 60000 + 1);
    if (chunks > 255) continue;
    const std::vector<uint8_t> tagged = Tagged(plain, IccSegments(c.profile, chunks));
    EXPECT_EQ(Cell(tagged).rgb, plain_cell);
    EXPECT_EQ(Stored(tagged), plain_store);
  }
  std::vector<uint8_t> too_many(huge_sized);
  EXPECT_FALSE(CheckIccProfile(too_many.data(), too_many.size()));
}

// A grey profile on a grey picture, and a CMYK file's inks through its own profile or the default one.
TEST_F(ColourProfileTest, GreyAndCmykPicturesTakeTheirProfile) {
  // Grey: each level of the untagged picture through the profile.
  const std::vector<uint8_t> grey_profile = LinearGreyProfile();
  const std::vector<uint8_t> grey = MakeJpeg(Grey);
  const CellPixels plain = Cell(grey);
  std::vector<uint8_t> levels;
  for (size_t i = 0; i < plain.rgb.size(); i += 3) levels.push_back(plain.rgb[i + 1]);
  const std::vector<uint8_t> wanted = SrgbOf(grey_profile, levels.data(), static_cast<int>(levels.size()), 1);
  const CellPixels tagged = Cell(Tagged(grey, IccSegments(grey_profile, 1)));
  ExpectWithin(tagged.rgb, wanted, 2);
  EXPECT_GE(MostDifference(wanted, plain.rgb), 20);
  // The same grey profile on a colour picture does not fit it and is ignored.
  const std::vector<uint8_t> colour = MakeJpeg(Quads);
  EXPECT_EQ(Cell(Tagged(colour, IccSegments(grey_profile, 1))).rgb, Cell(colour).rgb);

  // CMYK, plain and Adobe's inverted inks: the quadrants' inks through the file's profile, at each quadrant's
  // centre; without one, or with one of another colour space, through the default press profile (not the
  // plain inversion, which gives the quadrants' colours back).
  const std::vector<uint8_t> press = PressCmykProfile();
  ASSERT_EQ(CheckIccProfile(press.data(), press.size()), IccCmyk);
  size_t default_length = 0;
  const uint8_t* default_bytes = DefaultCmykProfile(&default_length);
  const std::vector<uint8_t> fogra(default_bytes, default_bytes + default_length);
  ASSERT_EQ(CheckIccProfile(fogra.data(), fogra.size()), IccCmyk);
  const struct {
    const char* name;
    std::vector<uint8_t> segments;
    const std::vector<uint8_t>& profile;
  } tags[] = {{"its own profile", IccSegments(press, 1), press},
              {"no profile", {}, fogra},
              {"an RGB profile", IccSegments(DisplayP3Profile(), 1), fogra}};
  for (const JpegFixture& f : {Cmyk, CmykAdobe}) {
    for (const auto& tag : tags) {
      SCOPED_TRACE(testing::Message() << f.name << ", " << tag.name);
      const std::vector<uint8_t> shown = Stored(Tagged(MakeJpeg(f), tag.segments));
      int moved = 0;
      for (int q = 0; q < 4; q++) {
        const int x = q % 2 ? f.width * 3 / 4 : f.width / 4, y = q / 2 ? f.height * 3 / 4 : f.height / 4;
        const QuadrantRgb c = Quadrants[q];
        const uint8_t inks[4] = {static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g),
                                 static_cast<uint8_t>(255 - c.b), 0};
        const std::vector<uint8_t> quadrant_wanted = SrgbOf(tag.profile, inks, 1, 4);
        const size_t at = (static_cast<size_t>(f.height - 1 - y) * f.width + x) * 3;
        const std::vector<uint8_t> seen(shown.begin() + at, shown.begin() + at + 3);
        ExpectWithin(seen, quadrant_wanted, 4);
        moved = std::max(moved, MostDifference(seen, {c.r, c.g, c.b}));
      }
      EXPECT_GE(moved, 20);
    }
  }
  // With the profiles ignored (the benchmarks' path before colour management), the plain inversion.
  IgnoreColourProfiles(1);
  const std::vector<uint8_t> inverted = Stored(MakeJpeg(Cmyk));
  IgnoreColourProfiles(0);
  const size_t centre = (static_cast<size_t>(Cmyk.height - 1 - Cmyk.height / 4) * Cmyk.width + Cmyk.width / 4) * 3;
  EXPECT_NEAR(inverted[centre], Quadrants[0].r, 4);
}

// A WebP's ICCP chunk, opaque (turned after the reduction) and transparent (turned before its alpha is laid
// onto black, so a transparent pixel stays black).
TEST_F(ColourProfileTest, WebpProfilesAreTurnedAndTransparencyLaidOnAfterwards) {
  const std::vector<uint8_t> p3 = DisplayP3Profile();
  for (const CodecFixture& f : CodecFixtures) {
    const std::string name = f.name;
    if (name != "lossless.webp" && name != "alpha.webp") continue;
    SCOPED_TRACE(name);
    const std::vector<uint8_t> simple(f.bytes, f.bytes + f.size);
    const std::vector<uint8_t> plain = Stored(simple, "D:\\pics\\p.webp");
    const std::vector<uint8_t> tagged =
        Stored(WebpWithProfile(simple, p3, 64, 48, f.transparentLeft), "D:\\pics\\p.webp");
    std::vector<uint8_t> wanted = SrgbOf(p3, plain.data(), static_cast<int>(plain.size() / 3), 3);
    ExpectWithin(tagged, wanted, 2);
    EXPECT_GE(MostDifference(wanted, plain), 10);
    if (f.transparentLeft) { EXPECT_EQ(tagged[(10 * 64 + 5) * 3 + 1], 0); }
  }
}

// An animation whose first frame is partly transparent: its colours are turned before its alpha is laid onto
// black, as a still picture's are (turning the darkened colours gives others).
TEST_F(ColourProfileTest, APartlyTransparentAnimationIsTurnedBeforeItsAlphaIsLaidOn) {
  const std::vector<uint8_t> p3 = DisplayP3Profile();
  const std::vector<uint8_t> plain(WebpAnimatedPartlyTransparent,
                                   WebpAnimatedPartlyTransparent + sizeof WebpAnimatedPartlyTransparent);
  const std::vector<uint8_t> tagged = ExtendedWebpWithProfile(plain, p3);
  ASSERT_FALSE(tagged.empty());
  const std::vector<uint8_t> untagged_store = Stored(plain, "D:\\pics\\plain.webp");
  const std::vector<uint8_t> store = Stored(tagged, "D:\\pics\\p3.webp");
  const int width = 64, height = 48;
  ASSERT_EQ(store.size(), static_cast<size_t>(width) * height * 3);
  EXPECT_NE(store, untagged_store);
  for (int q = 0; q < 4; q++) {
    SCOPED_TRACE(q);
    const int alpha = q % 2 == 0 ? WebpPartAlpha : 255;
    std::vector<uint8_t> wanted = SrgbOf(p3, FixtureColours[q], 1, 3);
    for (uint8_t& level : wanted) level = static_cast<uint8_t>((level * alpha + 127) / 255);
    const int x = q % 2 ? width * 3 / 4 : width / 4, y = q / 2 ? height * 3 / 4 : height / 4;
    const size_t at = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
    ExpectWithin({store.begin() + at, store.begin() + at + 3}, wanted, 2);
  }
}

// The monitor's profile: an untagged picture is turned from sRGB into it, a picture tagged with the monitor's
// own profile is left as it is, and a profile the check refuses means sRGB.
TEST_F(ColourProfileTest, TheDisplaysProfileIsWherePicturesAreTurnedTo) {
  const std::vector<uint8_t> adobe = AdobeRgbProfile();
  const std::vector<uint8_t> plain = MakeJpeg(Quads);
  const std::vector<uint8_t> plain_cell = Cell(plain).rgb;
  SetDisplayProfile(adobe.data(), adobe.size());
  const std::vector<uint8_t> on_adobe = Cell(plain).rgb;
  EXPECT_GE(MostDifference(on_adobe, plain_cell), 10);
  EXPECT_EQ(Cell(Tagged(plain, IccSegments(adobe, 1))).rgb, plain_cell);
  std::vector<uint8_t> broken(adobe.begin(), adobe.end() - 1);
  SetDisplayProfile(broken.data(), broken.size());
  EXPECT_EQ(Cell(plain).rgb, plain_cell);
}

// A folder off one phone shares one transform; a folder of many profiles keeps no more than the cache's share
// of the cell cache.
TEST_F(ColourProfileTest, TransformsAreKeptPerProfileWithinTheirShare) {
  const std::vector<uint8_t> plain = MakeJpeg(Quads);
  const std::vector<uint8_t> p3 = Tagged(plain, IccSegments(DisplayP3Profile(), 1));
  Cell(p3, "D:\\pics\\a.jpg");
  const int entries = ColourCacheEntries();
  Cell(p3, "D:\\pics\\b.jpg");
  EXPECT_EQ(ColourCacheEntries(), entries);
  for (int i = 0; i < 60; i++) {
    Cell(Tagged(plain, IccSegments(P3WithGamma(1.5 + i * 0.02), 1)));
    EXPECT_LE(ColourCacheHeldBytes(), ColourCacheBytes);
  }
  EXPECT_LT(ColourCacheEntries(), 60);
}

// Several workers decoding tagged cells at once while the store turns a large tagged picture over its helper
// threads: every result is the one a single thread gets (ThreadSanitizer judges the sharing).
TEST_F(ColourProfileTest, WorkersShareTransformsAndTheStoreSplitsItsPicture) {
  JpegFixture large = {"large gradient", 1400, 1000, FixtureYcc, 2, 2, false, 0, false, true};
  const std::vector<uint8_t> p3 = DisplayP3Profile();
  const std::vector<uint8_t> big = Tagged(MakeJpeg(large), IccSegments(p3, 1));
  const std::vector<uint8_t> small = Tagged(MakeJpeg(Quads), IccSegments(AdobeRgbProfile(), 1));
  FakeAddFile("D:\\pics\\big.jpg", big);
  FakeAddFile("D:\\pics\\small.jpg", small);
  SetDisplayProfile(nullptr, 0);  // empties the cache: the workers race to make the transforms
  CellPixels alone;
  std::vector<CellPixels> cells(6);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < cells.size(); i++)
    workers.emplace_back([&, i] { DecodeCell(i % 2 ? "D:\\pics\\small.jpg" : "D:\\pics\\big.jpg", CellSize, &cells[i]); });
  std::vector<uint8_t> stored = Stored(big, "D:\\pics\\big.jpg");
  for (std::thread& worker : workers) worker.join();
  for (size_t i = 0; i < cells.size(); i++) {
    DecodeCell(i % 2 ? "D:\\pics\\small.jpg" : "D:\\pics\\big.jpg", CellSize, &alone);
    EXPECT_EQ(cells[i].rgb, alone.rgb);
  }
  const std::vector<uint8_t> plain = Stored(MakeJpeg(large), "D:\\pics\\plain.jpg");
  ExpectWithin(stored, SrgbOf(p3, plain.data(), static_cast<int>(plain.size() / 3), 3), 2);
}

// nclx descriptions (the HEIF family's codecs fill them): BT.709 with the sRGB curve is sRGB and changes
// nothing; Display P3 is the same transform as its ICC profile; unknown code points are shown as they stand.
TEST_F(ColourProfileTest, NclxDescriptionsMeetTheSameTransforms) {
  const PictureProfile srgb = {ColourNclx, ColourModelRgb, nullptr, 0, 1, 13};
  const PictureProfile p3 = {ColourNclx, ColourModelRgb, nullptr, 0, 12, 13};
  const PictureProfile unknown = {ColourNclx, ColourModelRgb, nullptr, 0, 200, 13};
  const PictureProfile pq = {ColourNclx, ColourModelRgb, nullptr, 0, 9, 16};
  EXPECT_EQ(TransformForColour(srgb), nullptr);
  EXPECT_EQ(TransformForColour(unknown), nullptr);
  EXPECT_EQ(TransformForColour(pq), nullptr);
  const ColourHandle turn = TransformForColour(p3);
  ASSERT_NE(turn, nullptr);
  std::vector<uint8_t> rgb;
  for (const QuadrantRgb& q : Quadrants) rgb.insert(rgb.end(), {q.r, q.g, q.b});
  const std::vector<uint8_t> wanted = SrgbOf(DisplayP3Profile(), rgb.data(), 4, 3);
  TurnRgbColours(*turn, rgb.data(), 4);
  ExpectWithin(rgb, wanted, 2);
}

// An AVIF tagged Display P3 in its nclx colour property, opaque and with transparency: the cell and the
// store are what Little CMS makes of the same picture tagged sRGB (with transparency, the colours are turned
// before it is laid onto black), and that differs visibly from it.
TEST_F(ColourProfileTest, HeifPicturesTaggedDisplayP3AreTurnedFromTheirNclx) {
  const CodecFixture* opaque = nullptr;
  const CodecFixture* transparent = nullptr;
  for (const CodecFixture& f : CodecFixtures) {
    if (std::string(f.name) == "d8_444.avif") opaque = &f;
    if (std::string(f.name) == "alpha.avif") transparent = &f;
  }
  ASSERT_NE(opaque, nullptr);
  ASSERT_NE(transparent, nullptr);
  const struct {
    const char* name;
    const CodecFixture* plain;
    std::vector<uint8_t> tagged;
  } cases[] = {
      {"opaque", opaque, {HeifDisplayP3, HeifDisplayP3 + sizeof HeifDisplayP3}},
      {"transparent", transparent, {HeifDisplayP3Alpha, HeifDisplayP3Alpha + sizeof HeifDisplayP3Alpha}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> plain(c.plain->bytes, c.plain->bytes + c.plain->size);
    const CellPixels plain_cell = Cell(plain, "D:\\pics\\plain.avif");
    const std::vector<uint8_t> plain_store = Stored(plain, "D:\\pics\\plain.avif");
    const std::vector<uint8_t> cell_wanted =
        SrgbOf(DisplayP3Profile(), plain_cell.rgb.data(), static_cast<int>(plain_cell.rgb.size() / 3), 3);
    ExpectWithin(Cell(c.tagged, "D:\\pics\\p3.avif").rgb, cell_wanted, 2);
    EXPECT_GE(MostDifference(cell_wanted, plain_cell.rgb), 10);
    const std::vector<uint8_t> store_wanted =
        SrgbOf(DisplayP3Profile(), plain_store.data(), static_cast<int>(plain_store.size() / 3), 3);
    ExpectWithin(Stored(c.tagged, "D:\\pics\\p3.avif"), store_wanted, 2);
  }
}

}  // namespace
