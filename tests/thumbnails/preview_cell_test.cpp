// Cells drawn from the previews photos embed: used where they are a true, large enough copy of the photo,
// refused otherwise (other proportions, a thumbnail left from before the photo was turned, too few samples, a
// stream cut short or a length that lies), and turned as the photo is. The files are made here with libjpeg
// and held by the fake file system.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/library/fake/fake_files.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/preview_area.h"
#include "shell/thumbnails/preview_cell.h"
#include "shell/thumbnails/thumbnail_work.h"
#include "tests/support/camera_photos.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_profiles.h"

namespace {

// A photo whose MPF index (APP2) names second, appended after the photo, as its second image.
std::vector<uint8_t> PhotoWithMpfSecondImage(int width, int height, const std::vector<uint8_t>& second) {
  // The index: "MPF\0", a little-endian TIFF header, IFD0 with the image count and the MP entries (two of 16
  // bytes right after the directory). The second entry's offset counts from the TIFF header; it is patched
  // once the photo's length is known.
  std::vector<uint8_t> index = {'M', 'P', 'F', 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
  PutLe(index, 2, 2);
  const uint32_t entries = 8 + 2 + 2 * 12 + 4;
  PutLe(index, 0xB001, 2), PutLe(index, 4, 2), PutLe(index, 1, 4), PutLe(index, 2, 4);
  PutLe(index, 0xB002, 2), PutLe(index, 7, 2), PutLe(index, 32, 4), PutLe(index, entries, 4);
  PutLe(index, 0, 4);
  const size_t second_entry = index.size() + 16;
  index.resize(index.size() + 32, 0);
  std::vector<uint8_t> photo = Jpeg(width, height, Plain(PhotoGrey), index, JPEG_APP0 + 2);
  // The index's TIFF header follows "MPF\0" (libjpeg writes its JFIF segment first).
  const std::string bytes(photo.begin(), photo.end());
  const size_t header = bytes.find(std::string("MPF\0", 4)) + 4;
  EXPECT_NE(header, std::string::npos + 4);
  Put32(photo, header - 4 + second_entry + 4, static_cast<uint32_t>(second.size()));
  Put32(photo, header - 4 + second_entry + 8, static_cast<uint32_t>(photo.size() - header));
  photo.insert(photo.end(), second.begin(), second.end());
  return photo;
}

struct CellOf {
  int used = 0;
  CellPixels cell;
};

CellOf Decode(const std::vector<uint8_t>& file, int32_t cell_size = 140) {
  ResetFakeFiles();
  FakeAddFile("D:\\card\\IMG_0001.JPG", file);
  CellOf out;
  const char* path = "D:\\card\\IMG_0001.JPG";
  out.used = DecodePreviewCell(path, ProbePictureFile(path), cell_size, &out.cell);
  return out;
}

// The sample at fractions (fx, fy) of the upright cell, fy from the top.
Colour At(const CellPixels& cell, float fx, float fy) {
  const int column = static_cast<int>(fx * cell.columns);
  const int row = cell.rows - 1 - static_cast<int>(fy * cell.rows);
  const uint8_t* s = &cell.rgb[(static_cast<size_t>(row) * cell.columns + column) * 3];
  return {s[0], s[1], s[2]};
}

void ExpectNear(Colour actual, Colour expected, const char* where) {
  EXPECT_NEAR(actual.r, expected.r, 40) << where;
  EXPECT_NEAR(actual.g, expected.g, 40) << where;
  EXPECT_NEAR(actual.b, expected.b, 40) << where;
}

void ExpectNotBar(const CellPixels& cell, int column, int row) {
  const uint8_t* s = &cell.rgb[(static_cast<size_t>(row) * cell.columns + column) * 3];
  EXPECT_GE(std::max({s[0], s[1], s[2]}), 90) << "a bar's sample at column " << column << ", row " << row;
}

// The four corners of the cell, each well inside its quadrant: top left, top right, bottom left, bottom right.
void ExpectCorners(const CellPixels& cell, const Colour (&expected)[4]) {
  ExpectNear(At(cell, 0.1f, 0.1f), expected[0], "top left");
  ExpectNear(At(cell, 0.9f, 0.1f), expected[1], "top right");
  ExpectNear(At(cell, 0.1f, 0.9f), expected[2], "bottom left");
  ExpectNear(At(cell, 0.9f, 0.9f), expected[3], "bottom right");
}

TEST(PreviewCell, AThumbnailOfThePhotosProportionsDrawsTheCell) {
  const CellOf got = Decode(PhotoWithThumbnail(400, 300, Jpeg(160, 120, Quartered(160, 120))));
  ASSERT_EQ(got.used, 1);
  EXPECT_EQ(got.cell.loaded, 1);
  EXPECT_EQ(got.cell.fromPreview, 1);
  // The photo's own cell would be 70 x 53 samples: the thumbnail's is the same.
  EXPECT_EQ(got.cell.columns, 70);
  EXPECT_EQ(got.cell.rows, 53);
  ExpectCorners(got.cell, Corners);
}

// A page's plan has looked at the file's size already: the preview is checked against that size and the file
// is not asked for it again; a size that leaves the thumbnail outside the file refuses it.
TEST(PreviewCell, AFileSizeTheCallerKnowsIsNotAskedForAgain) {
  const std::vector<uint8_t> photo = PhotoWithThumbnail(400, 300, Jpeg(160, 120, Quartered(160, 120)));
  ResetFakeFiles();
  const char* path = "D:\\card\\IMG_0002.JPG";
  FakeAddFile(path, photo);
  const PictureProbe probe = ProbePictureFile(path);
  KnownFile file = FileOfPath(path);
  file.bytes = static_cast<int64_t>(photo.size());
  FakeFiles.stampQueries = 0;
  CellPixels cell;
  EXPECT_EQ(DecodePreviewCell(file, probe, 140, &cell), 1);
  EXPECT_EQ(FakeFiles.stampQueries, 0);
  ExpectCorners(cell, Corners);
  file.bytes = 64;  // the thumbnail lies past this
  EXPECT_EQ(DecodePreviewCell(file, probe, 140, &cell), 0);
  EXPECT_EQ(FakeFiles.stampQueries, 0);
  // Not looked at: asked once for each decode of the thumbnail.
  EXPECT_EQ(DecodePreviewCell(FileOfPath(path), probe, 140, &cell), 1);
  EXPECT_GE(FakeFiles.stampQueries, 1);
}

TEST(PreviewCell, TheBlackBarsAreCutOff) {
  // A 16:9 photo in a 160 x 120 thumbnail: 90 rows of picture between bars of 15; and a portrait photo kept
  // upright in its pixels (3:4) between bars left and right.
  struct Case {
    const char* name;
    int width, height, barRows, barColumns;
  } cases[] = {{"bars above and below", 1600, 900, 15, 0}, {"bars left and right", 300, 400, 0, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellOf got =
        Decode(PhotoWithThumbnail(c.width, c.height, Jpeg(160, 120, Quartered(160, 120, c.barRows, c.barColumns))), 100);
    ASSERT_EQ(got.used, 1);
    // No sample of a bar: every sample along the cell's four edges is of the picture (the compression blurs its
    // colours into the bars' black at the edges, but a bar's own sample would be black).
    ExpectCorners(got.cell, Corners);
    for (int column = 0; column < got.cell.columns; column++)
      for (int row : {0, got.cell.rows - 1}) ExpectNotBar(got.cell, column, row);
    for (int row = 0; row < got.cell.rows; row++)
      for (int column : {0, got.cell.columns - 1}) ExpectNotBar(got.cell, column, row);
    const double shape = static_cast<double>(got.cell.columns) / got.cell.rows;
    EXPECT_NEAR(shape, static_cast<double>(c.width) / c.height, 0.08);
  }
}

TEST(PreviewCell, AThumbnailThatShowsSomethingElseIsRefused) {
  const std::vector<uint8_t> thumbnail = Jpeg(160, 120, Quartered(160, 120));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int32_t cellSize;
  } cases[] = {
      // An editor cropped the photo to a square and left the camera's thumbnail.
      {"other proportions", PhotoWithThumbnail(300, 300, thumbnail), 140},
      // An editor turned the photo's pixels upright (now 300 x 400, orientation reset) and left the landscape
      // thumbnail from before.
      {"a stale orientation", PhotoWithThumbnail(300, 400, thumbnail), 140},
      // A thumbnail made the other way up from the stored photo.
      {"the other way up", PhotoWithThumbnail(400, 300, Jpeg(120, 160, Quartered(120, 160))), 140},
      // Bars on one side only: no camera centres a picture so.
      {"one bar", PhotoWithThumbnail(1600, 900, Jpeg(160, 120, [](int x, int y) { return y < 30 ? Black : Corners[x < 80 ? 0 : 1]; })), 100},
      // A 400-pixel cell samples 200 along the longer side: more than 160 hold.
      {"too few samples", PhotoWithThumbnail(400, 300, thumbnail), 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellOf got = Decode(c.file, c.cellSize);
    EXPECT_EQ(got.used, 0);
    EXPECT_EQ(got.cell.loaded, 0);
    EXPECT_TRUE(got.cell.rgb.empty());
  }
}

TEST(PreviewCell, AThumbnailCutShortOrLyingAboutItsLengthIsRefused) {
  const std::vector<uint8_t> thumbnail = Jpeg(160, 120, Quartered(160, 120));
  std::vector<uint8_t> cut(thumbnail.begin(), thumbnail.begin() + thumbnail.size() / 2);
  std::vector<uint8_t> damaged = thumbnail;
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 40; i++) damaged[i] = 0xFF;
  const std::vector<uint8_t> whole = PhotoWithThumbnail(400, 300, thumbnail);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"cut short, its length the cut one's", PhotoWithThumbnail(400, 300, cut)},
      {"longer than its EXIF block", PhotoWithThumbnail(400, 300, thumbnail, 1, static_cast<int64_t>(thumbnail.size()) + 64)},
      {"longer than the file", PhotoWithThumbnail(400, 300, thumbnail, 1, 1 << 24)},
      {"shorter than it is", PhotoWithThumbnail(400, 300, thumbnail, 1, static_cast<int64_t>(thumbnail.size()) - 100)},
      {"damaged inside", PhotoWithThumbnail(400, 300, damaged)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.file).used, 0);
  }
  EXPECT_EQ(Decode(whole).used, 1);  // the same thumbnail, whole and told truly
}

TEST(PreviewCell, ThePreviewIsTurnedAsThePhotoIs) {
  // Stored 400 x 300 with the camera held clockwise: shown 300 x 400, the stored top row on the right.
  const CellOf got = Decode(PhotoWithThumbnail(400, 300, Jpeg(160, 120, Quartered(160, 120)), 6));
  ASSERT_EQ(got.used, 1);
  EXPECT_EQ(got.cell.columns, 53);
  EXPECT_EQ(got.cell.rows, 70);
  const Colour turned[4] = {Corners[2], Corners[0], Corners[3], Corners[1]};
  ExpectCorners(got.cell, turned);
}

TEST(PreviewCell, TheMpfSecondImageServesALargerCell) {
  // No EXIF thumbnail; a 640 x 480 preview after the photo: enough for a 400-pixel cell.
  const CellOf got = Decode(PhotoWithMpfSecondImage(800, 600, Jpeg(640, 480, Quartered(640, 480))), 400);
  ASSERT_EQ(got.used, 1);
  EXPECT_EQ(got.cell.fromPreview, 1);
  ExpectCorners(got.cell, Corners);
}

// A TIFF of 400 x 300 whose IFD1 holds a 160 x 120 JPEG thumbnail; with profile, IFD0's ICC tag holds it at
// the end of the file (the tag's type and count as given, 0 for the profile's own length).
std::vector<uint8_t> TiffWithThumbnail(const std::vector<uint8_t>& profile = {}, uint16_t profile_type = 7,
                                       uint32_t profile_count = 0) {
  const std::vector<uint8_t> thumbnail = Jpeg(160, 120, Quartered(160, 120));
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    PutLe(tiff, tag, 2), PutLe(tiff, type, 2), PutLe(tiff, count, 4), PutLe(tiff, value, 4);
  };
  const uint32_t first_entries = profile.empty() ? 2 : 3;
  const uint32_t ifd1 = 8 + 2 + first_entries * 12 + 4, data = ifd1 + 2 + 2 * 12 + 4;
  const uint32_t profile_at = data + static_cast<uint32_t>(thumbnail.size());
  PutLe(tiff, first_entries, 2), entry(256, 3, 1, 400), entry(257, 3, 1, 300);
  if (!profile.empty())
    entry(34675, profile_type, profile_count ? profile_count : static_cast<uint32_t>(profile.size()), profile_at);
  PutLe(tiff, ifd1, 4);
  PutLe(tiff, 2, 2), entry(0x0201, 4, 1, data), entry(0x0202, 4, 1, static_cast<uint32_t>(thumbnail.size()));
  PutLe(tiff, 0, 4);
  tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
  tiff.insert(tiff.end(), profile.begin(), profile.end());
  return tiff;
}

CellPixels TiffCell(const std::vector<uint8_t>& tiff) {
  ResetFakeFiles();
  FakeAddFile("D:\\scans\\page.tif", tiff);
  CellPixels cell;
  EXPECT_EQ(DecodePreviewCell("D:\\scans\\page.tif", ProbePictureFile("D:\\scans\\page.tif"), 140, &cell), 1);
  return cell;
}

TEST(PreviewCell, ATiffsThumbnailServesToo) { ExpectCorners(TiffCell(TiffWithThumbnail()), Corners); }

// The TIFF's ICC tag turns its thumbnail's samples: each is what Little CMS makes of the untagged cell's; a tag
// that lies about its bytes or holds another type turns nothing.
TEST(PreviewCell, ATiffsIccTagTurnsItsThumbnailsColours) {
  const std::vector<uint8_t> profile = AdobeRgbProfile();
  const CellPixels plain = TiffCell(TiffWithThumbnail());
  const std::vector<uint8_t> wanted = SrgbOf(profile, plain.rgb.data(), static_cast<int>(plain.rgb.size() / 3), 3);
  const CellPixels tagged = TiffCell(TiffWithThumbnail(profile));
  ASSERT_EQ(tagged.rgb.size(), wanted.size());
  int worst = 0, moved = 0;
  for (size_t i = 0; i < wanted.size(); i++) {
    worst = std::max(worst, std::abs(tagged.rgb[i] - wanted[i]));
    moved = std::max(moved, std::abs(plain.rgb[i] - wanted[i]));
  }
  EXPECT_LE(worst, 2);
  EXPECT_GE(moved, 10);
  const uint32_t length = static_cast<uint32_t>(profile.size());
  EXPECT_EQ(TiffCell(TiffWithThumbnail(profile, 7, length + 1)).rgb, plain.rgb);  // runs past the file
  EXPECT_EQ(TiffCell(TiffWithThumbnail(profile, 7, length - 1)).rgb, plain.rgb);  // cut: refused by the check
  EXPECT_EQ(TiffCell(TiffWithThumbnail(profile, 3, length / 2)).rgb, plain.rgb);  // SHORTs, not bytes
}

TEST(PreviewArea, DarkPicturesAreNoBars) {
  // B, G, R, x, bottom row first: a 160 x 120 preview whose top third is night sky (black) over grey.
  std::vector<uint8_t> pixels(160 * 120 * 4, 0);
  for (int row = 0; row < 80; row++)  // the bottom two thirds
    for (int x = 0; x < 160; x++)
      for (int k = 0; k < 3; k++) pixels[(row * 160 + x) * 4 + k] = 120;
  PreviewArea area = {};
  // With the photo's proportions the whole preview is the photo, dark or not.
  ASSERT_EQ(FindPreviewArea(pixels.data(), 160, 120, 4000, 3000, &area), 1);
  EXPECT_EQ(area.width, 160);
  EXPECT_EQ(area.height, 120);
  // For a 16:9 photo the dark rows above are no bars: none below them.
  EXPECT_EQ(FindPreviewArea(pixels.data(), 160, 120, 1600, 900, &area), 0);
}

}  // namespace

namespace {

// The cache keeps one cell a picture: the preview's until the picture's own comes, which takes its place; and
// a preview that comes back after the picture's never displaces it.
TEST(PreviewCell, ThePicturesOwnCellReplacesItsPreviewInTheCache) {
  ResetFakeFiles();
  FakeAddFile("D:\\card\\IMG_0001.JPG", PhotoWithThumbnail(400, 300, Jpeg(160, 120, Quartered(160, 120))));
  ThumbnailWork work(nullptr);
  auto ask = [&](int quick) {
    CellJob job;
    job.key = "IMG_0001";
    job.path = "D:\\card\\IMG_0001.JPG";
    job.kind = KindOfName(job.path.c_str());  // as the grid's page plan gives it
    job.cellSize = 140;
    job.quick = quick;
    work.Request(job);
    work.WaitIdle();
    return work.Collect();
  };
  std::vector<CellResult> preview = ask(1);
  ASSERT_EQ(preview.size(), 1u);
  EXPECT_EQ(preview[0].cell->fromPreview, 1);
  const int64_t preview_bytes = work.CacheBytes();
  std::vector<CellResult> own = ask(0);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].cell->fromPreview, 0);
  EXPECT_EQ(work.CacheCount(), 1u);
  EXPECT_EQ(work.Find("IMG_0001")->fromPreview, 0);
  EXPECT_LE(work.CacheBytes(), 2 * preview_bytes);  // one cell's worth, not two
  ask(1);
  EXPECT_EQ(work.Find("IMG_0001")->fromPreview, 0);
}

}  // namespace

namespace {

// A camera's thumbnail is in the photo's colour space: the photo's ICC profile turns the preview's samples as it
// turns the photo's own cell.
TEST(PreviewCell, ThePhotosProfileTurnsThePreviewsColours) {
  const std::vector<uint8_t> profile = AdobeRgbProfile();
  std::vector<uint8_t> photo = PhotoWithThumbnail(400, 300, Jpeg(160, 120, Quartered(160, 120)));
  const std::vector<uint8_t> segments = IccSegments(profile, 2);
  photo.insert(photo.begin() + 2, segments.begin(), segments.end());
  const CellOf got = Decode(photo);
  ASSERT_EQ(got.used, 1);
  for (int corner = 0; corner < 4; corner++) {
    SCOPED_TRACE(corner);
    const uint8_t raw[3] = {Corners[corner].r, Corners[corner].g, Corners[corner].b};
    const std::vector<uint8_t> turned = SrgbOf(profile, raw, 1, 3);
    const Colour at = At(got.cell, corner % 2 ? 0.9f : 0.1f, corner < 2 ? 0.1f : 0.9f);
    const int to_turned = std::abs(at.r - turned[0]) + std::abs(at.g - turned[1]) + std::abs(at.b - turned[2]);
    const int to_raw = std::abs(at.r - raw[0]) + std::abs(at.g - raw[1]) + std::abs(at.b - raw[2]);
    EXPECT_LT(to_turned, to_raw);
    EXPECT_LT(to_turned, 30);
  }
}

}  // namespace
