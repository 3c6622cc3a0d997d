// Going up, entering folders, the folder browser and the click handler, on the in-memory file system
// with the picture decoder double. Every operation must leave the program folder current.
#include <cstring>
#include <string>

#include "shell/display/input.h"
#include "shell/library/folders.h"
#include "shell/render/hit_ids.h"
#include "tests/support/library_fixture.h"
#include "tests/support/picture_bytes.h"

namespace {

constexpr int KeyS = 0x53;

class NavigationTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    UseBuffers(40, 30, 2);
    FakeAddFile("D:\\photos\\pic.bmp", MakeBmp(3, 2, ThreeByTwo()));
    FakeAddFile("D:\\photos\\notes.txt");
    FakeAddFolder("D:\\photos\\holiday");
    FakeAddFolder("D:\\photos\\2019\\deep");
    FakeAddFile("D:\\photos\\2019\\x.txt");
    FakeAddFolder("D:\\Users\\me\\Pictures\\holiday");
    FakeAddFile("D:\\Users\\me\\readme.txt");
    FakeAddFolder("D:\\holiday");
    FakeAddFile("E:\\music\\song.wav");
  }
  void Browse(const char* folder) {
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", folder);
    RescanBrowsedFolder();
    App.Selection = 1;
    App.ListView = 1;
  }
  int EntryNamed(const char* name) {
    for (int entry = 1; entry <= App.FolderTable.count; entry++)
      if (Name(entry) == name) return entry;
    ADD_FAILURE() << name << " is not listed";
    return 0;
  }
  // Writes id into the HitMap cell (10, 5) and puts the fake cursor over that cell (window 80 x 60, zoom 2).
  void PointAtHit(int32_t id) {
    std::memset(App.HitMap, 0, sizeof(int32_t) * 40 * 30);
    App.HitMap[5 * 40 + 10] = id;
    Fake.cursorX = 10 * 2 + 1;
    Fake.cursorY = Fake.windowBottom - (5 * 2 + 1);
  }
  void RightClick(int32_t id) {
    PointAtHit(id);
    App.ClickFlag = 1;
    HandleClick();
  }
  void ExpectFolderChangedTo(const char* folder) {
    EXPECT_STREQ(App.BrowsedFolder, folder);
    EXPECT_EQ(App.Selection, 1);
    EXPECT_EQ(App.ListView, 1);
    EXPECT_EQ(App.RescanRequested, 1);
    EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
  }
};

TEST_F(NavigationTest, GoUpCutsToTheParentAndAtTheDriveTopLevelAsksTheBrowser) {
  struct Case {
    const char* from;
    const char* to;
    int browsers;
    int listed;  // entries of the folder listed afterwards
  } cases[] = {
      {"D:\\photos\\2019\\", "D:\\photos\\", 0, 6},
      {"D:\\Users\\me\\Pictures", "D:\\Users\\me\\", 0, 4},
      // At the top level of a drive the browser runs; cancelled, it lists the start folder.
      {"D:\\photos\\", "C:\\Varnholt", 1, 2},
      {"D:\\photos", "C:\\Varnholt", 1, 2},
      {"D:\\", "C:\\Varnholt", 1, 2},
      {"D:", "C:\\Varnholt", 1, 2},
      {"", "C:\\Varnholt", 1, 2},
  };
  for (const Case& c : cases) {
    Browse(c.from);
    App.Selection = 4;
    App.ListView = 0;
    App.RescanRequested = 0;
    FakeFiles.browsersShown = 0;
    GoUp();
    SCOPED_TRACE(c.from);
    ExpectFolderChangedTo(c.to);
    EXPECT_EQ(FakeFiles.browsersShown, c.browsers);
    EXPECT_EQ(App.FolderTable.count, c.listed);
  }
}

TEST_F(NavigationTest, TheBrowserSetsTheFallbackOnlyWhenItYieldsAPath) {
  Browse("D:\\photos\\");
  FakeFiles.browseScript = {{BrowseChosen, "E:\\music"}};
  GoUp();
  ExpectFolderChangedTo("E:\\music");
  EXPECT_STREQ(App.FallbackFolder, "E:\\music");
  EXPECT_EQ(Name(3), "song.wav");
  // From now on a cancelled browser or an item without a path lists the folder chosen last.
  FakeFiles.browseScript = {{BrowseCancelled, "junk"}, {BrowseChosenWithoutPath, "junk"}};
  GoUp();
  ExpectFolderChangedTo("E:\\music");
  Browse("D:\\holiday");
  GoUp();
  ExpectFolderChangedTo("E:\\music");
  EXPECT_EQ(FakeFiles.browsersShown, 3);
  // A drive root can be chosen, and is then listed as it stands.
  FakeFiles.browseScript = {{BrowseChosen, "D:\\"}};
  PickFolder();
  EXPECT_STREQ(App.BrowsedFolder, "D:\\");
  EXPECT_STREQ(App.FallbackFolder, "D:\\");
}

TEST_F(NavigationTest, InputTheBrowserConsumedDoesNotActOnTheShellAfterwards) {
  // The hooks see the Escape that cancels the dialog and a right-click on it; the shell must not then
  // quit or take a click, neither in the rest of the frame nor in the next one.
  Browse("D:\\photos\\");
  App.FrameCounter = 100;
  FakeFiles.browseScript = {{BrowseCancelled, "", [] {
                               App.KeyState[27] = 1;  // as seen before the dialog came up
                               RecordHookEvent(MessageKeyDown, 27);
                               RecordHookEvent(MessageRightDown, -1);
                             }}};
  GoUp();
  ExpectFolderChangedTo("C:\\Varnholt");
  EXPECT_EQ(App.KeyState[27], 0);
  EXPECT_EQ(App.ClickFlag, 0);
  EndFrameInput();
  EXPECT_EQ(App.KeyState[27], 0);
  EXPECT_EQ(App.ClickFlag, 0);
}

TEST_F(NavigationTest, EnterFolderAppendsTheNameWithOneBackslashEachSide) {
  struct Case {
    const char* from;
    const char* name;
    const char* to;
  } cases[] = {
      {"D:\\photos\\", "holiday", "D:\\photos\\holiday\\"},
      {"D:\\", "holiday", "D:\\holiday\\"},
      {"D:\\Users\\me\\Pictures", "holiday", "D:\\Users\\me\\Pictures\\holiday\\"},
      {"D:\\photos\\2019\\", "deep", "D:\\photos\\2019\\deep\\"},
  };
  for (const Case& c : cases) {
    Browse(c.from);
    App.Selection = 3;
    App.RescanRequested = 0;
    EnterFolder(EntryNamed(c.name));
    SCOPED_TRACE(c.from);
    ExpectFolderChangedTo(c.to);
  }
}

TEST_F(NavigationTest, EnterFolderRefusesAPathOver259CharactersAndChangesNothing) {
  // D:\ + 200 characters + \ ; entering a name of n characters gives 205 + n characters.
  std::string base = "D:\\" + std::string(200, 'x') + "\\";
  std::string fits(54, 'f'), too_long(55, 'g');
  FakeAddFolder((base + fits).c_str());
  FakeAddFolder((base + too_long).c_str());
  Browse(base.c_str());
  ASSERT_EQ(App.FolderTable.count, 4);
  App.Selection = 3;
  EnterFolder(EntryNamed(too_long.c_str()));
  EXPECT_EQ(App.BrowsedFolder, base);
  EXPECT_EQ(App.FolderTable.count, 4);
  EXPECT_EQ(App.Selection, 3);
  EXPECT_EQ(App.RescanRequested, 0);
  EnterFolder(EntryNamed(fits.c_str()));
  EXPECT_EQ(std::strlen(App.BrowsedFolder), 259u);
  ExpectFolderChangedTo((base + fits + "\\").c_str());
  EXPECT_EQ(App.FolderTable.count, 2);  // its "." and ".."
}

TEST_F(NavigationTest, FirstClickOnARowSelectsAndLoadsItsPictureSecondClickOnAFileLeavesItForThePlayer) {
  Browse("D:\\photos\\");
  int picture = EntryNamed("pic.bmp"), text = EntryNamed("notes.txt");
  RightClick(RowId(picture));
  EXPECT_EQ(App.Selection, picture);
  EXPECT_EQ(App.ClickFlag, 0);
  EXPECT_EQ(App.PreviewShown, 1);
  EXPECT_EQ(App.PictureInfo.width, 3);
  EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
  RightClick(RowId(text));
  EXPECT_EQ(App.Selection, text);
  EXPECT_EQ(App.ClickFlag, 0);
  EXPECT_EQ(App.PreviewShown, 0);
  EXPECT_EQ(std::vector<uint8_t>(App.Loader.pixels, App.Loader.pixels + 24), ThreeByTwoRgba());
  // The selected file row again: nothing here, the click stays for the player launcher.
  RightClick(RowId(text));
  EXPECT_EQ(App.ClickFlag, 1);
  EXPECT_EQ(App.Selection, text);
  EXPECT_STREQ(App.BrowsedFolder, "D:\\photos\\");
}

TEST_F(NavigationTest, SecondClickOpensParentAndFoldersButNotTheFolderItself) {
  struct Case {
    const char* name;
    const char* browsed;
    int click_left;
  } cases[] = {
      {".", "D:\\photos\\2019\\", 1},
      {"..", "D:\\photos\\", 0},
      {"deep", "D:\\photos\\2019\\deep\\", 0},
      {"x.txt", "D:\\photos\\2019\\", 1},
  };
  for (const Case& c : cases) {
    Browse("D:\\photos\\2019\\");
    App.Selection = EntryNamed(c.name);
    App.RescanRequested = 0;
    RightClick(RowId(App.Selection));
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(App.BrowsedFolder, c.browsed);
    EXPECT_EQ(App.ClickFlag, c.click_left);
    EXPECT_EQ(App.RescanRequested, 1 - c.click_left);
    EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
  }
}

TEST_F(NavigationTest, AClickThatChangesTheFolderIsUsedUpBeforeThePlayerLauncherSeesIt) {
  // A drive root lists no "." and ".."; here the new folder's entry 1 is a file and the clicked row
  // was row 1, so the launcher would take the same click as a second click on that file.
  FakeAddFolder("F:\\sub");
  FakeAddFile("F:\\sub\\inner.txt");
  FakeFiles.listDots = false;
  Browse("F:\\");
  ASSERT_EQ(Name(1), "sub");
  RightClick(RowId(1));
  ExpectFolderChangedTo("F:\\sub\\");
  ASSERT_EQ(Name(1), "inner.txt");
  EXPECT_EQ(App.ClickFlag, 0);
}

TEST_F(NavigationTest, ClicksOnNothingOrOnIdsOfAnotherScreenChangeNoSelection) {
  Browse("D:\\photos\\");
  App.Selection = 3;
  struct Case {
    int list_view;
    int32_t id;
  } cases[] = {
      {1, 0},          // empty space: only the backdrop is redrawn
      {1, ThumbnailId(3)},  // a thumbnail id while the list is shown
      {0, RowId(4)},        // a row id while the grid is shown
      {1, RowId(9)},        // a row of an earlier, longer listing
      {1, 1200003},    // a status-bar label, handled by the main loop
  };
  for (const Case& c : cases) {
    App.ListView = c.list_view;
    RightClick(c.id);
    EXPECT_EQ(App.Selection, 3) << c.id;
    EXPECT_EQ(App.ClickFlag, 1) << c.id;
    EXPECT_EQ(App.PreviewOpen, 0) << c.id;
    EXPECT_STREQ(App.BrowsedFolder, "D:\\photos\\");
  }
}

TEST_F(NavigationTest, AThumbnailOpensTheLargePreviewOnlyWhenItsPictureLoads) {
  Browse("D:\\photos\\");
  App.ListView = 0;
  int picture = EntryNamed("pic.bmp"), text = EntryNamed("notes.txt");
  // Not a picture: nothing loads and the preview settings stay.
  RightClick(ThumbnailId(text));
  EXPECT_EQ(App.PictureLoaded, 0);
  EXPECT_EQ(App.PreviewOpen, 0);
  EXPECT_EQ(App.Loader.previewFollow, 0);
  EXPECT_EQ(App.ClickFlag, 1);
  // A picture: the large preview opens at its entry, centred.
  App.PanX = 5;
  App.PanY = 7;
  RightClick(ThumbnailId(picture));
  EXPECT_EQ(App.PictureLoaded, 1);
  EXPECT_EQ(App.PreviewOpen, 1);
  EXPECT_EQ(App.PreviewIndex, picture);
  EXPECT_EQ(App.PanX, 0);
  EXPECT_EQ(App.PanY, 0);
  EXPECT_EQ(App.ClickFlag, 0);
  EXPECT_EQ(App.Loader.previewFollow, 3);
  EXPECT_EQ(App.Loader.overlayVisible, 1);
  EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
  // While the preview is open thumbnails are not clicked.
  RightClick(ThumbnailId(picture));
  EXPECT_EQ(App.ClickFlag, 1);
  // The file vanished since the grid drew it: no preview, but the settings are reset all the same.
  App.PreviewOpen = 0;
  App.Loader.previewFollow = 9;
  App.Loader.overlayVisible = 0;
  FakeRemove("D:\\photos\\pic.bmp");
  RightClick(ThumbnailId(picture));
  EXPECT_EQ(App.PictureLoaded, 0);
  EXPECT_EQ(App.PreviewOpen, 0);
  EXPECT_EQ(App.ClickFlag, 1);
  EXPECT_EQ(App.Loader.previewFollow, 3);
  EXPECT_EQ(App.Loader.overlayVisible, 1);
}

TEST_F(NavigationTest, HoldingSOnTheGridStartsThePageAtTheThumbnailUnderTheCursor) {
  Browse("D:\\photos\\");
  struct Case {
    int32_t id;
    int list_view, preview_open;
    int grid_start, grid_redraw;
  } cases[] = {
      {ThumbnailId(7), 0, 0, 7, 1},
      {0, 0, 0, ThumbnailEntry(0), 1},        // empty space: below 1, so the grid starts at entry 1
      {1200003, 0, 0, ThumbnailEntry(0), 1},  // a status-bar label counts as empty space
      {ThumbnailId(7), 1, 0, 55, 0},        // the list is shown: the S key is not this handler's
      {ThumbnailId(7), 0, 1, 55, 0},        // the large preview is open
  };
  for (const Case& c : cases) {
    App.ListView = c.list_view;
    App.PreviewOpen = c.preview_open;
    App.GridStart = 55;
    App.GridRedraw = 0;
    App.KeyState[KeyS] = 1;
    App.Selection = 1;
    RightClick(c.id);
    EXPECT_EQ(App.GridStart, c.grid_start) << c.id;
    EXPECT_EQ(App.GridRedraw, c.grid_redraw) << c.id;
  }
  // With S held the click of the same pass is left alone.
  App.ListView = 0;
  App.PreviewOpen = 0;
  RightClick(ThumbnailId(EntryNamed("pic.bmp")));
  EXPECT_EQ(App.PreviewOpen, 0);
  EXPECT_EQ(App.ClickFlag, 1);
}

TEST_F(NavigationTest, ShowSelectedPictureLoadsFromTheBrowsedFolderOnly) {
  // The program folder holds a picture of the same name; it must never be the one shown.
  FakeAddFile("C:\\Varnholt\\pic.bmp", MakeBmp(1, 1, {{9, 9, 9}}));
  Browse("D:\\photos\\");
  App.Selection = EntryNamed("pic.bmp");
  ShowSelectedPicture();
  EXPECT_EQ(App.PreviewShown, 1);
  EXPECT_EQ(App.PictureInfo.width, 3);
  EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
  // The browsed folder vanished after the scan: nothing loads from anywhere else.
  App.PictureInfo.width = 0;
  FakeRemove("D:\\photos");
  ShowSelectedPicture();
  EXPECT_EQ(App.PreviewShown, 0);
  EXPECT_EQ(App.PictureInfo.width, 0);
  EXPECT_EQ(FakeCurrentFolder(), "C:\\Varnholt");
  // A selection above the count (left by a smaller rescan) shows nothing.
  App.Selection = App.FolderTable.count + 1;
  App.PreviewShown = 1;
  ShowSelectedPicture();
  EXPECT_EQ(App.PreviewShown, 0);
}

}  // namespace
