// A cell decoded from what the grid's page plan found: the worker decodes by the kind and the file size its
// job carries, looks at neither again, and refuses a file whose size changed since the plan rather than
// handing it to another codec. Also run under ThreadSanitizer (the worker is a real thread).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/library/fake/fake_files.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/picture_kinds.h"
#include "shell/thumbnails/cell_decode.h"
#include "shell/thumbnails/thumbnail_work.h"
#include "tests/pictures/jpeg_fixtures.h"
#include "tests/support/picture_bytes.h"

namespace {

constexpr JpegFixture Photo = {"photo", 64, 48, FixtureYcc, 2, 2, false, 0, false};

class PlannedCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakeFiles();
    jpeg = MakeJpeg(Photo);
    bmp = MakeBmp(4, 2, std::vector<Rgb>(8, Rgb{1, 2, 3}));
    FakeAddFile("D:\\p\\photo.jpg", jpeg);
    FakeAddFile("D:\\p\\plain.bmp", bmp);
  }
  void TearDown() override { ResetFakeFiles(); }
  static int64_t Bytes(const std::vector<uint8_t>& file) { return static_cast<int64_t>(file.size()); }

  std::vector<uint8_t> jpeg, bmp;
};

TEST_F(PlannedCellTest, AWorkerDecodesByThePlannedKindAndSizeAndLooksAtNeitherAgain) {
  const PictureKind* jpeg_kind = KindOfName("a.jpg");
  const PictureKind* bmp_kind = KindOfName("a.bmp");
  struct Case {
    const char* path;
    const PictureKind* kind;
    int64_t bytes;
    int32_t loaded;
  } cases[] = {
      {"D:\\p\\photo.jpg", jpeg_kind, Bytes(jpeg), 1},
      {"D:\\p\\plain.bmp", bmp_kind, Bytes(bmp), 1},
      // The job's kind decides, not the name: a BMP's bytes given as a JPEG are another kind's, and a name
      // given no kind is not looked up again.
      {"D:\\p\\plain.bmp", jpeg_kind, Bytes(bmp), 0},
      {"D:\\p\\photo.jpg", nullptr, Bytes(jpeg), 0},
  };
  ThumbnailWork work(nullptr);
  FakeFiles.stampQueries = 0;
  int n = 0;
  for (const Case& c : cases) {
    CellJob job;
    job.key = std::to_string(n++);
    job.path = c.path;
    job.cellSize = 140;
    job.kind = c.kind;
    job.fileBytes = c.bytes;
    work.Request(job);
    work.WaitIdle();
    const std::vector<CellResult> done = work.Collect();
    ASSERT_EQ(done.size(), 1u) << c.path;
    EXPECT_EQ(done[0].cell->loaded, c.loaded) << c.path << " as " << (c.kind ? c.kind->extensions[0] : "none");
  }
  EXPECT_EQ(FakeFiles.stampQueries, 0);
}

// Between the plan and the read the file was written again: larger or smaller, it is refused, and no later
// codec of its kind (the platform's decoder after libjpeg-turbo) reads what changed. Unplanned, the size is
// asked for as the picture store's own loads do.
TEST_F(PlannedCellTest, AFileWhoseSizeChangedSinceThePlanIsRefusedByEveryCodec) {
  const std::vector<uint8_t> larger = MakeJpeg(Photo, {}, 100);
  const std::vector<uint8_t> smaller = MakeJpeg(Photo, {}, 20);
  ASSERT_GT(larger.size(), jpeg.size());
  ASSERT_LT(smaller.size(), jpeg.size());
  struct Case {
    const char* what;
    const std::vector<uint8_t>* now;
    int64_t planned;
    int32_t loaded;
    int stamps;
  } cases[] = {
      {"unchanged", &jpeg, Bytes(jpeg), 1, 0},
      {"grown", &larger, Bytes(jpeg), 0, 0},
      {"shrunk", &smaller, Bytes(jpeg), 0, 0},
      {"not planned", &larger, UnknownFileBytes, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAddFile("D:\\p\\photo.jpg", *c.now);
    FakeFiles.codecsAsked.clear();
    FakeFiles.stampQueries = 0;
    const KnownFile file = {"D:\\p\\photo.jpg", KindOfName("photo.jpg"), c.planned};
    CellPixels cell;
    DecodeCell(file, ProbePictureFile(file), 140, &cell);
    EXPECT_EQ(cell.loaded, c.loaded);
    EXPECT_TRUE(FakeFiles.codecsAsked.empty());
    EXPECT_EQ(FakeFiles.stampQueries, c.stamps);
  }
}

}  // namespace
