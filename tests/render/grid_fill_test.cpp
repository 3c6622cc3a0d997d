// The grid filled by the decode workers: the same screen and state as the sequential rebuild once a page
// is complete, cells appearing as they finish, no cell of an old page in a new one, the cell cache, the
// page decoded ahead, and leaving or quitting while a page fills. Also run under ThreadSanitizer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/app/shell.h"
#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/library/folders.h"
#include "shell/pictures/fake/fake_decoder.h"
#include "shell/render/screens.h"
#include "shell/thumbnails/decode_pool.h"
#include "tests/render/screen_fixtures.h"
#include "tests/support/hang_watch.h"
#include "tests/support/sequential_grid.h"
#include "tests/support/shell_fixture.h"

namespace {

// A 24-bit BMP, bottom row first; with no colour only the 54 header bytes (a claim of width x height).
// Its header tells the decode workers its size, so they run side by side within their memory budget (a
// picture of unknown size decodes alone).
std::vector<uint8_t> BmpFile(uint32_t width, uint32_t height, PictureColour colour = nullptr) {
  std::vector<uint8_t> out = {'B', 'M'};
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(54, 4), put(0, 4), put(54, 4), put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2);
  for (int i = 0; i < 6; i++) put(0, 4);
  if (!colour) return out;
  for (uint32_t y = 0; y < height; y++) {
    for (uint32_t x = 0; x < width; x++) {
      const Rgb c = colour(static_cast<int>(x), static_cast<int>(y));
      out.push_back(c.b), out.push_back(c.g), out.push_back(c.r);
    }
    for (uint32_t pad = (width * 3) % 4; pad != 0 && pad < 4; pad++) out.push_back(0);
  }
  return out;
}

// Holds the decode workers inside FakeRasterHook for the paths it is asked to hold, until opened. Shared,
// so that a worker let go at exit can still leave it after the test.
class DecodeGate {
 public:
  void Hold(const std::string& fragment) {
    std::lock_guard<std::mutex> hold(lock_);
    fragments_.push_back(fragment);
  }
  void Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until count workers are held (or have been).
  void AwaitHeld(int count) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return held_ >= count; });
  }
  // Waits until every held worker has left the hook again.
  void AwaitReleased() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return inside_ == 0; });
  }
  void Enter(const char* path) {
    std::unique_lock<std::mutex> hold(lock_);
    bool wanted = false;
    for (const std::string& fragment : fragments_)
      if (std::string(path).find(fragment) != std::string::npos) wanted = true;
    if (!wanted) return;
    held_++;
    inside_++;
    changed_.notify_all();
    changed_.wait(hold, [&] { return open_; });
    inside_--;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> fragments_;
  bool open_ = false;
  int held_ = 0;
  int inside_ = 0;
};

class GridFillTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseFolderAndPictureStore();
    BrowseEmptyPicturesFolder();
    UseGrid(960, 540, 140);
  }
  void TearDown() override {
    if (gate) {
      gate->Open();
      gate->AwaitReleased();
    }
    ResetGridWork();
    // Workers the shell let go at its exit end once released; they must be gone before the next test (or the
    // process's exit) tears down what they still read.
    for (int i = 0; i < 5000 && FakeDecodeThreads.load() > 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FakeRasterHook = nullptr;
    ShellTest::TearDown();
    ResetFakeFiles();
  }
  void UseGrid(int width, int height, int cell) {
    UseBuffers(width, height, width == 1280 ? 1 : 2);
    App.ThumbWidth = App.ThumbHeight = cell;
  }
  // Holds every decode whose path contains fragment, until the gate opens.
  void HoldDecodes(const std::string& fragment) {
    if (!gate) {
      gate = std::make_shared<DecodeGate>();
      std::shared_ptr<DecodeGate> shared = gate;
      FakeRasterHook = [shared](const char* path) { shared->Enter(path); };
    }
    gate->Hold(fragment);
  }
  static void AddPicture(const std::string& name, int width, int height, PictureColour colour = PatternColour) {
    FakeAddFile(("D:\\pics\\" + name).c_str(), BmpFile(width, height, colour));
  }
  static void AddNumbered(const char* prefix, int count) {
    for (int i = 1; i <= count; i++) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%02d.bmp", prefix, i);
      AddPicture(name, 40 + 7 * i, 100 - i);
    }
  }
  // The same starting point for both ways of building: a known picture in the store, the grid asked for.
  static void StartFrom(int grid_start) {
    ResetGridWork();
    PutPicture(5, 3);
    App.PictureInfo.type = PictureTypeBmp;
    App.Loader.accepted = 1;
    App.Loader.previewFollow = 0;
    App.Loader.overlayVisible = 0;
    App.ListView = 0;
    App.PreviewOpen = 0;
    App.GridStart = grid_start;
    App.GridRedraw = 1;
  }
  static GridOutcome Sequential(int grid_start) {
    StartFrom(grid_start);
    SequentialGridRebuild();
    return CurrentGridOutcome();
  }
  static GridOutcome Parallel(int grid_start) {
    StartFrom(grid_start);
    DrawThumbnailGrid();
    FinishGridPage();
    return CurrentGridOutcome();
  }
  // Every ThumbnailId on the screen belongs to an entry of the page that starts at first.
  static bool OnlyIdsOfPage(int first, int count) {
    const size_t pixels = static_cast<size_t>(App.LogicalWidth) * App.LogicalHeight;
    for (size_t i = 0; i < pixels; i++) {
      const int32_t id = App.HitMap[i];
      if (IsThumbnailId(id) &&
          (id < ThumbnailIdBase + first || id >= ThumbnailIdBase + first + count))
        return false;
    }
    return true;
  }
  static int CountIds(int32_t id) {
    return static_cast<int>(std::count(App.HitMap, App.HitMap + App.LogicalWidth * App.LogicalHeight, id));
  }

  std::shared_ptr<DecodeGate> gate;
};

// A folder of every kind of entry: pictures wide, tall and tiny, BMP and "JPEG" names, a broken one, a GIF,
// a folder, one whose header claims more pixels than the store holds; at several frame and cell sizes.
TEST_F(GridFillTest, ACompletePageEqualsTheSequentialRebuildInEveryRespect) {
  FakeAddFolder("D:\\pics\\Summer");
  AddPicture("wide.jpg", 640, 160);
  AddPicture("tall.bmp", 90, 300);
  AddPicture("dot.BMP", 1, 1);
  FakeAddFile("D:\\pics\\broken.jpg", {'n', 'o', 'p', 'e'});
  AddPicture("anim.gif", 8, 8);
  FakeAddFile("D:\\pics\\huge.bmp", BmpFile(20000, 20000));
  AddPicture("photo.jpeg", 1000, 750);
  AddNumbered("img", 14);
  FakeAddFile("D:\\pics\\last broken.jpg", {'x'});  // the page's last picture fails: the store keeps the one before
  struct Case {
    int width, height, cell, start;
  } cases[] = {{960, 540, 140, 1}, {960, 540, 60, 1}, {1280, 960, 100, 3}, {1280, 960, 200, 1},
               {1280, 960, 400, 5}, {960, 540, 160, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " cells of " << c.cell << " from " << c.start);
    UseGrid(c.width, c.height, c.cell);
    const GridOutcome expected = Sequential(c.start);
    const GridOutcome parallel = Parallel(c.start);
    EXPECT_TRUE(parallel.view == expected.view);
    EXPECT_TRUE(parallel.hits == expected.hits);
    EXPECT_TRUE(parallel.store == expected.store);
    EXPECT_TRUE(parallel == expected);
  }
}

// A file that vanishes while the page fills gives its cell the empty frame, as a failed load does.
TEST_F(GridFillTest, AFileRemovedWhileThePageFillsGivesAnEmptyFrame) {
  AddNumbered("a", 5);
  FakeRasterHook = [](const char* path) {
    if (std::string(path).find("a05") != std::string::npos) FakeRemove(path);
  };
  const GridOutcome parallel = Parallel(1);
  FakeRasterHook = nullptr;
  EXPECT_EQ(CountIds(ThumbnailIdBase + 5), 0);
  EXPECT_GT(CountIds(ThumbnailIdBase + 4), 0);
  // The reference: the same name listed in the same place, its contents unreadable. The store keeps a04.
  FakeAddFile("D:\\pics\\a05.bmp", {'g', 'o', 'n', 'e'});
  EXPECT_TRUE(Sequential(1) == parallel);
}

TEST_F(GridFillTest, FramesAndCaptionsComeAtOnceAndEachCellWhenItsPictureIsDone) {
  AddNumbered("a", 4);
  HoldDecodes("a02");
  StartFrom(1);
  DrawThumbnailGrid();
  gate->AwaitHeld(1);
  // Frames until everything but a02 has arrived.
  for (int frame = 0; frame < 5000 && (CountIds(ThumbnailIdBase + 1) == 0 || CountIds(ThumbnailIdBase + 3) == 0 ||
                                       CountIds(ThumbnailIdBase + 4) == 0);
       frame++) {
    FillGridPage();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(GridPageFilling(), 1);
  EXPECT_EQ(ScreenPixel(10, 369), (Rgb{255, 255, 255}));  // the first cell's frame
  EXPECT_GT(CountIds(ThumbnailIdBase + 1), 0);
  EXPECT_EQ(CountIds(ThumbnailIdBase + 2), 0);
  EXPECT_GT(CountIds(ThumbnailIdBase + 3), 0);
  gate->Open();
  FinishGridPage();
  EXPECT_EQ(GridPageFilling(), 0);
  EXPECT_GT(CountIds(ThumbnailIdBase + 2), 0);
  EXPECT_TRUE(FramesEqual(App.ViewBuffer, App.ScreenBuffer));
}

// Page, size and folder changes in quick succession while decodes are held and then let go in the middle
// of the storm: no frame shows an id of another page, and the last page ends as the sequential rebuild.
TEST_F(GridFillTest, AKeyStormLeavesNoCellOfAnOldPageInANewOne) {
  AddNumbered("p", 60);
  FakeAddFolder("D:\\other");
  for (int i = 1; i <= 20; i++) {
    char path[64];
    std::snprintf(path, sizeof path, "D:\\other\\p%02d.bmp", i);  // same names, other pictures
    FakeAddFile(path, BmpFile(30 + i, 30, [](int x, int y) { return Rgb{200, static_cast<uint8_t>(x), static_cast<uint8_t>(y)}; }));
  }
  HoldDecodes("p");
  StartFrom(1);
  const int starts[] = {1, 19, 37, 55, 19, 1, 37, 1, 19, 55};
  const int sizes[] = {140, 140, 100, 140, 60, 140, 140, 100, 140, 140};
  for (int i = 0; i < 10; i++) {
    if (i == 4) gate->Open();  // results arrive during the rest of the storm
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", i % 3 == 2 ? "D:\\other" : "D:\\pics");
    App.ThumbWidth = App.ThumbHeight = sizes[i];
    App.GridStart = starts[i];
    App.GridRedraw = 1;
    DrawThumbnailGrid();
    const int per_page = ((960 - 2) / sizes[i]) * ((540 - 62) / sizes[i]);
    for (int frame = 0; frame < 3; frame++) {
      FillGridPage();
      ASSERT_TRUE(OnlyIdsOfPage(App.GridStart, per_page)) << "step " << i;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  FinishGridPage();
  const GridOutcome after_storm = CurrentGridOutcome();
  const GridOutcome expected = Sequential(55);
  EXPECT_TRUE(expected.view == after_storm.view);
  EXPECT_TRUE(expected.hits == after_storm.hits);
  EXPECT_TRUE(expected.store == after_storm.store);
  EXPECT_TRUE(expected == after_storm);
}

TEST_F(GridFillTest, APageShownBeforeOpensNoFileAndAChangedFileIsDecodedAnew) {
  AddNumbered("a", 6);
  Parallel(1);
  const int decodes = FakeRasterDecodes.load();
  // Shown again: complete in the rebuild itself, no decode.
  App.GridRedraw = 1;
  DrawThumbnailGrid();
  EXPECT_EQ(GridPageFilling(), 0);
  for (int n = 1; n <= 6; n++) EXPECT_GT(CountIds(ThumbnailIdBase + n), 0) << n;
  FinishGridPage();
  EXPECT_EQ(FakeRasterDecodes.load(), decodes);
  // a04 rewritten with other pixels: only it is decoded again, and shows its new pixels.
  AddPicture("a04.bmp", 60, 60, [](int, int) { return Rgb{9, 200, 9}; });
  App.GridRedraw = 1;
  DrawThumbnailGrid();
  EXPECT_EQ(GridPageFilling(), 1);
  FinishGridPage();
  EXPECT_EQ(FakeRasterDecodes.load(), decodes + 1);
  // Cell 4 is the fourth of the top row: corner (430, 369); its first sample block at (432, 371).
  EXPECT_EQ(ScreenPixel(432, 371), (Rgb{9, 200, 9}));
  EXPECT_EQ(HitAt(432, 371), ThumbnailIdBase + 4);
}

TEST_F(GridFillTest, TheNextPageIsDecodedAheadAndShownAtOnce) {
  AddNumbered("a", 18);
  AddNumbered("b", 18);
  const int before = FakeRasterDecodes.load();
  StartFrom(1);
  DrawThumbnailGrid();
  FinishGridPage();  // the page, then the next one ahead
  EXPECT_EQ(FakeRasterDecodes.load() - before, 36);
  PageForward();
  DrawThumbnailGrid();
  EXPECT_EQ(GridPageFilling(), 0);
  for (int n = 19; n <= 36; n++) EXPECT_GT(CountIds(ThumbnailIdBase + n), 0) << n;
  FinishGridPage();
  // The page after that (there is none) costs nothing; the second page opened no file.
  EXPECT_EQ(FakeRasterDecodes.load() - before, 36);
  const GridOutcome expected = Sequential(19);
  EXPECT_TRUE(Parallel(19) == expected);
}

TEST_F(GridFillTest, AnyCommandCancelsTheDecodeAhead) {
  AddNumbered("a", 18);
  AddNumbered("b", 18);
  HoldDecodes("\\b");
  StartFrom(1);
  DrawThumbnailGrid();
  WaitForGridWork();  // the page's own decodes are not held
  const int before = FakeRasterDecodes.load();
  FillGridPage();  // the page completes: the next one is queued ahead and its first decodes are held
  gate->AwaitHeld(1);
  App.KeyState[189] = 1;  // the clock key, or any other
  FillGridPage();
  App.KeyState[189] = 0;
  gate->Open();
  WaitForGridWork();
  // Only the decodes that had started when the key came ran.
  EXPECT_LE(FakeRasterDecodes.load() - before, DecodePool::SuggestedThreads());
  EXPECT_LT(FakeRasterDecodes.load() - before, 18);
}

TEST_F(GridFillTest, LeavingTheGridWhileItFillsDropsItsWork) {
  AddNumbered("a", 18);
  HoldDecodes("a");
  StartFrom(1);
  DrawThumbnailGrid();
  gate->AwaitHeld(1);
  const int before = FakeRasterDecodes.load();
  EXPECT_EQ(GridPageFilling(), 1);
  // On to the large preview (back on the list, the page T would show is decoded ahead again, at the
  // lowest priority: that is the list's own work).
  App.PreviewOpen = 1;
  FillGridPage();
  EXPECT_EQ(GridPageFilling(), 0);
  gate->Open();
  WaitForGridWork();
  EXPECT_LE(FakeRasterDecodes.load() - before, DecodePool::SuggestedThreads());
}

// The store holds what the sequential rebuild left only when read; a load into the store since then wins.
TEST_F(GridFillTest, ALoadAfterThePageReplacesThePictureThePageOwedTheStore) {
  AddPicture("a.bmp", 20, 10);
  AddPicture("b.bmp", 12, 8);
  Parallel(1);  // owes b.bmp
  ASSERT_EQ(LoadFromBrowsedFolder("a.bmp"), 1);
  const int decodes = FakeRasterDecodes.load();
  SettleStorePicture();
  EXPECT_EQ(FakeRasterDecodes.load(), decodes) << "nothing was owed any more";
  const SourcePicture picture = CurrentPicture();
  EXPECT_EQ(picture.width, 20);
  EXPECT_EQ(App.PictureInfo.width, 20);
}

// Reading the store never decodes; the screens that draw it put the owed picture there first.
TEST_F(GridFillTest, ThePictureThePageOwesIsDecodedWhereAScreenDrawsTheStoreNotWhereItIsRead) {
  AddPicture("a.bmp", 20, 10);
  AddPicture("b.bmp", 12, 8);
  struct Case {
    const char* screen;
    void (*draw)();
    int settles;
  };
  const Case cases[] = {
      {"large preview", [] { App.PreviewOpen = 1, DrawLargePreview(); }, 1},
      {"list with the small preview", [] { App.ListView = 1, App.PreviewShown = 1, ComposeListBackdrop(); }, 1},
      {"list without a preview", [] { App.ListView = 1, App.PreviewShown = 0, ComposeListBackdrop(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    StartFrom(1);  // a 5 x 3 picture in the store
    DrawThumbnailGrid();
    FinishGridPage();  // owes b.bmp
    const int decodes = FakeRasterDecodes.load();
    for (int read = 0; read < 3; read++) EXPECT_EQ(CurrentPicture().width, 5);
    EXPECT_EQ(FakeRasterDecodes.load(), decodes);
    c.draw();
    EXPECT_EQ(FakeRasterDecodes.load(), decodes + c.settles);
    EXPECT_EQ(CurrentPicture().width, c.settles ? 12 : 5);
    // Still owed only where the screen did not settle it: a settle now decodes it then, and only then.
    SettleStorePicture();
    EXPECT_EQ(FakeRasterDecodes.load(), decodes + 1);
    EXPECT_EQ(CurrentPicture().width, 12);
  }
}

TEST_F(GridFillTest, EscapeDuringAFillEndsTheRunWithoutWaitingForADecode) {
  AddNumbered("a", 18);
  HoldDecodes("a");
  StartFrom(1);
  ASSERT_EQ(RunFrame(), 1);  // builds the page; the decodes are held
  gate->AwaitHeld(1);
  App.KeyState[27] = 1;
  ASSERT_EQ(RunFrame(), 1);
  ASSERT_EQ(RunFrame(), 0);
  // The held decodes end only when the gate opens: a shutdown that waited for them would not return.
  EXPECT_TRUE(ReturnsWhileHeld([] { ShutDown(); }, [this] { gate->Open(); }))
      << "the shutdown waited for a held decode";
  EXPECT_EQ(App.Thumbnails, nullptr);
}

}  // namespace
