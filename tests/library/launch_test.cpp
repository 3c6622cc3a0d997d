// Starting the player and Explorer: the command lines, the window placement and when a click or the P key
// starts anything at all.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/launch_keyword.h"
#include "shell/library/fake/fake_launch.h"
#include "shell/library/launch.h"
#include "shell/library/launch_command.h"
#include "shell/render/hit_ids.h"
#include "tests/support/shell_fixture.h"

namespace {

// Splits at plain spaces and drops empty pieces, so the leading and trailing space of the player's
// parameter string yield no tokens. It knows nothing of quotes: a path with an unencoded space
// would come out as two tokens, which the check for exactly three tokens catches.
std::vector<std::string> SplitAtSpaces(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    if (c == ' ') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  // Text that ends without a space still has its last token pending here. After a trailing space
  // the token is already empty and nothing is added.
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

// ---- The builders on their own ----

TEST(LaunchCommand, MediaTokenJoinsWithOneSeparatorAndEncodesSpaces) {
  // Each space becomes its own '*', in the folder as well as in the name, and runs are not merged:
  // the two spaces in " two  spaces .wav" give "**". Encoding therefore never changes the length.
  // "D:\songs" (8) plus a separator plus "my song.mp3" (11) gives a token of 20 characters.
  struct Case {
    const char* folder;
    const char* name;
    const char* token;
  } cases[] = {
      {"D:\\songs", "my song.mp3", "D:\\songs\\my*song.mp3"},
      {"D:\\songs\\", "my song.mp3", "D:\\songs\\my*song.mp3"},   // no doubled separator
      {"D:\\", "clip.avi", "D:\\clip.avi"},                        // drive root
      {"D:", "clip.avi", "D:\\clip.avi"},
      {"D:\\old films", " two  spaces .wav", "D:\\old*films\\*two**spaces*.wav"},
  };
  for (const Case& c : cases) {
    char out[LaunchBufferBytes];
    int length = BuildMediaToken(c.folder, c.name, out, sizeof out);
    EXPECT_STREQ(c.token, out) << c.folder << " + " << c.name;
    // The returned length leaves out the terminating null, as strlen does.
    EXPECT_EQ(static_cast<int>(std::strlen(c.token)), length);
  }
}

TEST(LaunchCommand, ParameterStringHoldsThreeTokensBetweenSingleSpaces) {
  char out[LaunchBufferBytes];
  // The number passed as the second argument comes back as the third token. The spaces at both
  // ends belong to the result and count towards the returned length.
  int length = BuildPlayerParameters("D:\\songs\\my*song.mp3", 0, out, sizeof out);
  std::string expected = std::string(" ") + LaunchKeyword + " D:\\songs\\my*song.mp3 0 ";
  EXPECT_EQ(expected, out);
  EXPECT_EQ(static_cast<int>(expected.size()), length);
}

TEST(LaunchCommand, MediaPathsThePlayerCannotTakeAreRefused) {
  std::string folder = "D:\\" + std::string(240, 'f');   // 243 characters
  char out[LaunchBufferBytes];
  // 243 + "\" + 15 = 259 characters: the longest the player keeps whole.
  EXPECT_EQ(PlayerPathLimit, BuildMediaToken(folder.c_str(), "fifteen_chars.x", out, sizeof out));
  // One more character and the player would open a cut-off path.
  EXPECT_EQ(-1, BuildMediaToken(folder.c_str(), "sixteen_chars.xy", out, sizeof out));
  // The accepted call before left a 259-character token in out, so an empty string here proves
  // that a refusal clears the buffer instead of leaving the old path in it.
  EXPECT_STREQ("", out);

  // Results that do not fit the caller's buffer, whatever their length limit.
  char small[8];
  // The joined path is 14 characters plus the terminating null, against 8 bytes. It must be
  // refused whole, not cut to fit.
  EXPECT_EQ(-1, BuildMediaToken("D:\\songs", "a.mp3", small, sizeof small));
  EXPECT_STREQ("", small);
  EXPECT_EQ(-1, BuildPlayerParameters("D:\\a.mp3", 0, small, sizeof small));
  // This folder exactly fills a buffer together with its terminating null, so adding even a
  // separator overflows it.
  std::string huge_folder(LaunchBufferBytes - 1, 'x');
  EXPECT_EQ(-1, JoinPath(huge_folder.c_str(), "a", out, sizeof out));
  EXPECT_EQ(-1, BuildPlayerExecutable(huge_folder.c_str(), out, sizeof out));

  // Tokens that would change how the player splits its arguments, or say nothing.
  EXPECT_EQ(-1, BuildPlayerParameters("D:\\my song.mp3", 0, out, sizeof out));
  // An empty path would leave only two tokens between the spaces, and the 0 would move into the
  // path's place.
  EXPECT_EQ(-1, BuildPlayerParameters("", 0, out, sizeof out));
  // There are no spaces in this token and it fits the buffer, so length is the only ground for
  // refusal. BuildPlayerParameters checks the limit itself and does not rely on BuildMediaToken
  // having done so.
  EXPECT_EQ(-1, BuildPlayerParameters(std::string(PlayerPathLimit + 1, 'p').c_str(), 0, out, sizeof out));
  EXPECT_EQ(-1, BuildMediaToken("", "a.mp3", out, sizeof out));
  EXPECT_EQ(-1, BuildMediaToken("D:\\songs", "", out, sizeof out));
  // A '*' already in the path would come back from the player as a space.
  EXPECT_EQ(-1, BuildMediaToken("D:\\songs", "star*.mp3", out, sizeof out));
}

TEST(LaunchCommand, ExecutableSitsInProgramFolder) {
  char out[LaunchBufferBytes];
  // The space in the program folder stays a space. The executable path is handed over apart from
  // the parameters, so the '*' encoding does not apply to it.
  BuildPlayerExecutable("C:\\Program Files\\Varnholt", out, sizeof out);
  EXPECT_STREQ("C:\\Program Files\\Varnholt\\kelvo.exe", out);
  BuildPlayerExecutable("C:\\", out, sizeof out);
  EXPECT_STREQ("C:\\kelvo.exe", out);
}

TEST(LaunchCommand, ExplorerArgumentIsOneQuotedFolder) {
  // Trailing backslashes are stripped first. A drive root then gets "\." added, because a bare
  // "D:" means the current folder of that drive and not its root. A path of backslashes alone has
  // nothing left after stripping and is refused, as is a folder containing a quote, which would
  // end the quoted argument early.
  struct Case {
    const char* folder;
    const char* argument;   // null: refused
  } cases[] = {
      {"D:\\my songs", "\"D:\\my songs\""},
      {"D:\\a,b\\c d\\", "\"D:\\a,b\\c d\""},               // trailing backslash cannot escape the quote
      {"D:\\deep\\\\", "\"D:\\deep\""},                      // nor a run of them
      {"D:\\", "\"D:\\.\""},                                 // the root keeps naming the root
      {"d:\\\\", "\"d:\\.\""},
      {"D:", "\"D:\""},                                      // no backslash given: passed as it stands
      {"\\\\server\\share\\", "\"\\\\server\\share\""},
      {"D:\\say \"hi\"", nullptr},
      {"", nullptr},
      {"\\\\", nullptr},
  };
  for (const Case& c : cases) {
    char out[LaunchBufferBytes];
    int length = BuildExplorerArgument(c.folder, out, sizeof out);
    if (c.argument) {
      EXPECT_STREQ(c.argument, out) << c.folder;
      EXPECT_EQ(static_cast<int>(std::strlen(c.argument)), length);
    } else {
      EXPECT_EQ(-1, length) << c.folder;
      EXPECT_STREQ("", out);
    }
  }
  // A folder filling the whole 3000-byte string leaves no room for the quotes.
  std::string longest(LaunchBufferBytes - 1, 'x');
  // The folder takes 2999 characters. Two quotes and the terminating null bring that to 3002
  // bytes, two more than the buffer has.
  char out[LaunchBufferBytes];
  EXPECT_EQ(-1, BuildExplorerArgument(longest.c_str(), out, sizeof out));
}

// ---- The operations on AppState ----

class LaunchTest : public ShellTest {
 protected:
  // The browsed folder ends in a backslash, so the launch tests also cover joining without a
  // doubled separator. ListView is 1 from the start, and tests about the grid have to turn it off
  // themselves.
  void SetUp() override {
    ShellTest::SetUp();
    ResetFakeLaunch();
    UseFolderAndPictureStore();
    UseBuffers(64, 32, 2);
    std::strcpy(App.ProgramFolder, "C:\\Varnholt");
    std::strcpy(App.BrowsedFolder, "D:\\songs\\");
    App.ListView = 1;
    AddEntry(".", 0);             // 1
    AddEntry("..", 0);            // 2
    AddEntry("live", 0);          // 3
    AddEntry("my song.mp3", 1);   // 4
    AddEntry("clip.avi", 1);      // 5
  }
  // Appending works through held, so held is set to count beforehand and copied back afterwards. A
  // test can thus add entries after SetUp, and they take the next numbers, starting at 6.
  void AddEntry(const char* name, int is_file) {
    App.FolderTable.held = App.FolderTable.count;
    AppendEntry(&App.FolderTable, name, is_file);
    App.FolderTable.count = App.FolderTable.held;
  }
  // Every cell of the HitMap holds id, so wherever the cursor is, it is over id.
  void CursorOver(int32_t id) {
    // The loop takes LogicalWidth times LogicalHeight as the size of the HitMap. A test that
    // overwrites those two fields for a layout, as the window placement test does, must not call
    // this afterwards without buffers of that size.
    for (int i = 0; i < App.LogicalWidth * App.LogicalHeight; ++i) App.HitMap[i] = id;
  }
  // Together with ListView from SetUp this meets every click condition except that the entry is a
  // file, which depends on the selection passed in.
  void ArmClickOnSelectedRow(int selection) {
    App.Selection = selection;
    App.ClickFlag = 1;
    CursorOver(RowId(selection));
  }
};

TEST_F(LaunchTest, LaunchPlayerStartsKelvoOnTheSelectedEntryThenPauses) {
  App.Selection = 4;
  EXPECT_EQ(1, LaunchPlayer());
  ASSERT_EQ(1u, FakeLauncher.runs.size());
  EXPECT_EQ("C:\\Varnholt\\kelvo.exe", FakeLauncher.runs[0].program);
  std::vector<std::string> tokens = SplitAtSpaces(FakeLauncher.runs[0].parameters);
  ASSERT_EQ(3u, tokens.size());
  EXPECT_EQ(LaunchKeyword, tokens[0]);
  EXPECT_EQ("D:\\songs\\my*song.mp3", tokens[1]);
  EXPECT_EQ("0", tokens[2]);
  // Comparing the whole list checks the number of pauses as well as the value: one pause of 340.
  EXPECT_EQ(std::vector<int>{340}, Fake.sleeps);
}

TEST_F(LaunchTest, LaunchPlayerWithNothingToStartNeitherStartsNorPauses) {
  std::string long_name(PlayerPathLimit, 'n');   // with the folder in front: over the player's limit
  AddEntry(long_name.c_str(), 1);                // 6
  // The long name makes six entries, so 7 is the first selection past the end. Entry 6 is a valid
  // file, but "D:\songs\" adds 9 characters to its 259 and takes the path over the limit.
  struct Case {
    const char* what;
    int selection;
  } cases[] = {{"no selection", 0}, {"beyond the listing", 7}, {"negative", -3}, {"path too long", 6}};
  for (const Case& c : cases) {
    ResetFakeLaunch();
    Fake.sleeps.clear();
    App.Selection = c.selection;
    EXPECT_EQ(0, LaunchPlayer()) << c.what;
    EXPECT_TRUE(FakeLauncher.runs.empty()) << c.what;
    EXPECT_TRUE(Fake.sleeps.empty()) << c.what;
  }
}

TEST_F(LaunchTest, LaunchPlayerWithoutFolderStorageStartsNothing) {
  ReleaseFolderTable(&App.FolderTable);
  // The selection was valid before the table was released, so both functions must notice the lost
  // storage before they read an entry.
  App.Selection = 4;
  EXPECT_EQ(0, LaunchPlayer());
  EXPECT_EQ(0, SelectedEntryIsPlayable());
  EXPECT_TRUE(FakeLauncher.runs.empty());
}

TEST_F(LaunchTest, PlayerWindowFollowsTheListPanel) {
  // Top is WindowY minus PanY times the scale. In the narrow layout the offset is clamped before
  // WindowY is added: 540 * 2 - 600 = 480, plus 70 gives 550. In the wide layout the finished
  // position is clamped against the screen: 100 + 500 = 600 becomes 1080 - 600 = 480. In these
  // rows left equals PanX plus WindowX, both times the scale: (30 + 200) * 2 = 460.
  struct Case {
    const char* what;
    int logical_width, logical_height, scale, pan_x, pan_y, window_x, window_y, screen_height;
    int left, top;
  } cases[] = {
      {"PanY 0: top at WindowY", 960, 540, 2, 0, 0, 0, 0, 1080, 0, 0},
      {"PanY -50 at scale 2: 100 lower", 960, 540, 2, 0, -50, 0, 0, 1080, 0, 100},
      {"clamped to the window's height", 960, 540, 2, 0, -300, 0, 0, 1080, 0, 480},
      {"clamp adds WindowY", 960, 540, 2, 0, -300, 0, 70, 1080, 0, 550},
      {"left from PanX and WindowX", 960, 540, 2, 30, -10, 200, 40, 1080, 460, 60},
      {"wide layout against the screen", 1280, 1024, 1, 0, -700, 0, 0, 1080, 0, 480},
      {"wide layout clamp keeps WindowY", 1280, 1024, 1, 5, -500, 10, 100, 1080, 15, 480},
      {"wide layout fits: no clamp", 1280, 1024, 1, 0, -300, 0, 50, 1080, 0, 350},
      {"wide layout ignores the window height", 1280, 300, 1, 0, -200, 0, 0, 1080, 0, 200},
  };
  for (const Case& c : cases) {
    ResetFakeLaunch();
    App.LogicalWidth = c.logical_width;
    App.LogicalHeight = c.logical_height;
    App.WindowScale = c.scale;
    App.PanX = c.pan_x;
    App.PanY = c.pan_y;
    App.WindowX = c.window_x;
    App.WindowY = c.window_y;
    App.ScreenHeight = c.screen_height;
    PlacePlayerWindow();
    ASSERT_EQ(1u, FakeLauncher.placements.size()) << c.what;
    const FakeLaunch::Placement& p = FakeLauncher.placements[0];
    EXPECT_EQ(PlayerWindowTitle, p.title) << c.what;
    EXPECT_EQ(c.left, p.left) << c.what;
    EXPECT_EQ(c.top, p.top) << c.what;
    // The size stays 600 by 600 at scale 1 and at scale 2; only the position is scaled.
    EXPECT_EQ(600, p.width) << c.what;
    EXPECT_EQ(600, p.height) << c.what;
  }
}

TEST_F(LaunchTest, ClickOnTheSelectedFileRowStartsAndPlacesThePlayer) {
  ArmClickOnSelectedRow(5);
  OpenOnClick();
  ASSERT_EQ(1u, FakeLauncher.runs.size());
  EXPECT_EQ("D:\\songs\\clip.avi", SplitAtSpaces(FakeLauncher.runs[0].parameters).at(1));
  EXPECT_EQ(1u, FakeLauncher.placements.size());
  EXPECT_EQ(0, App.ClickFlag);
}

TEST_F(LaunchTest, TheLastFileOfAFolderOf100000EntriesOpensFromItsRow) {
  char name[32];
  // SetUp added five entries, so starting at 6 keeps the number in each name equal to its entry
  // number. Opening the wrong row would show up in the file name.
  for (int n = 6; n <= 100000; n++) {
    std::snprintf(name, sizeof name, "clip %06d.avi", n);
    AddEntry(name, 1);
  }
  ArmClickOnSelectedRow(100000);
  OpenOnClick();
  ASSERT_EQ(1u, FakeLauncher.runs.size());
  EXPECT_EQ("D:\\songs\\clip*100000.avi", SplitAtSpaces(FakeLauncher.runs[0].parameters).at(1));
  EXPECT_EQ(0, App.ClickFlag);
}

TEST_F(LaunchTest, ClickStartsNothingUnlessEveryConditionHolds) {
  // Most rows take a click that would work and break one condition. The folder rows keep the
  // cursor on the selected row, so only the kind of entry can stop them. With no selection the
  // cursor id still matches RowId(0), so comparing ids is not enough and the selection's range
  // must be checked too.
  struct Case {
    const char* what;
    int click_flag, list_view, selection, hit;
  } cases[] = {
      {"no click", 0, 1, 4, RowId(4)},
      {"grid or preview shown", 1, 0, 4, RowId(4)},
      {"selected row is a folder", 1, 1, 3, RowId(3)},
      {"selected row is .", 1, 1, 1, RowId(1)},
      {"selected row is ..", 1, 1, 2, RowId(2)},
      {"cursor on another row", 1, 1, 4, RowId(5)},
      {"cursor on nothing", 1, 1, 4, 0},
      {"cursor on a thumbnail", 1, 1, 4, ThumbnailId(4)},
      {"cursor on a label", 1, 1, 4, 1200013},
      {"selection outside the listing", 1, 1, 6, RowId(6)},
      {"no selection", 1, 1, 0, RowId(0)},
  };
  for (const Case& c : cases) {
    ResetFakeLaunch();
    App.ClickFlag = c.click_flag;
    App.ListView = c.list_view;
    App.Selection = c.selection;
    CursorOver(c.hit);
    OpenOnClick();
    EXPECT_TRUE(FakeLauncher.runs.empty()) << c.what;
    // Even the search for a player window must not happen, since one left from an earlier start
    // could otherwise be moved.
    EXPECT_EQ(0, FakeLauncher.placementLookups) << c.what;
    EXPECT_EQ(c.click_flag, App.ClickFlag) << c.what;   // left for whoever else wants the click
  }
}

TEST_F(LaunchTest, ClickOnAFileThePlayerCannotTakeIsConsumedWithoutPlacingAnyWindow) {
  std::string long_name(PlayerPathLimit, 'n');
  AddEntry(long_name.c_str(), 1);   // 6
  ArmClickOnSelectedRow(6);
  OpenOnClick();
  EXPECT_TRUE(FakeLauncher.runs.empty());
  // An older player may still be open: raising it would look like this file had started.
  EXPECT_EQ(0, FakeLauncher.placementLookups);
  // Unlike the cases in the test before, every click condition holds here. The click counts as
  // used even though nothing could be started.
  EXPECT_EQ(0, App.ClickFlag);
}

TEST_F(LaunchTest, PlayerKeyConditionAcceptsOnlyFilesInTheList) {
  // No click or cursor is set up, because this condition depends on the list view and the selected
  // entry alone. Selections 6 and -1 lie just outside the valid range of 1 to 5.
  struct Case {
    const char* what;
    int list_view, selection, playable;
  } cases[] = {
      {"file", 1, 4, 1},       {"second file", 1, 5, 1},     {"folder", 1, 3, 0},
      {".", 1, 1, 0},          {"..", 1, 2, 0},              {"grid shown", 0, 4, 0},
      {"no selection", 1, 0, 0}, {"past the last entry", 1, 6, 0}, {"negative", 1, -1, 0},
  };
  for (const Case& c : cases) {
    App.ListView = c.list_view;
    App.Selection = c.selection;
    EXPECT_EQ(c.playable, SelectedEntryIsPlayable()) << c.what;
  }
  // A file flag on a dot entry (a listing that marks them as files) still does not make them playable.
  App.FolderTable.fileFlags[1] = 1;
  // The last case left ListView at 1, so the refusal below cannot come from a hidden list.
  App.Selection = 1;
  EXPECT_EQ(0, SelectedEntryIsPlayable());
}

TEST_F(LaunchTest, MissingPlayerWindowIsLookedForButNothingMoves) {
  FakeLauncher.windowExists = false;
  ArmClickOnSelectedRow(4);
  OpenOnClick();
  EXPECT_EQ(1u, FakeLauncher.runs.size());
  // Exactly one lookup follows the start; a missing window is not searched for again.
  EXPECT_EQ(1, FakeLauncher.placementLookups);
  EXPECT_TRUE(FakeLauncher.placements.empty());
  EXPECT_EQ(0, App.ClickFlag);
}

TEST_F(LaunchTest, ExplorerOpensTheBrowsedFolderQuotedThenPauses) {
  // The space and the comma must both stay inside the quotes, and the trailing backslash must go
  // so that it cannot escape the closing quote.
  std::strcpy(App.BrowsedFolder, "D:\\my songs, live\\");
  OpenExplorer();
  ASSERT_EQ(1u, FakeLauncher.runs.size());
  // Explorer is started by its bare name, whereas the player gets a full path in the program
  // folder.
  EXPECT_EQ("explorer", FakeLauncher.runs[0].program);
  EXPECT_EQ("\"D:\\my songs, live\"", FakeLauncher.runs[0].parameters);
  EXPECT_EQ(std::vector<int>{450}, Fake.sleeps);
}

TEST_F(LaunchTest, ExplorerWithAFolderItCannotBeGivenStartsNothing) {
  // BuildExplorerArgument refuses an empty folder with -1. OpenExplorer must then skip the pause
  // as well as the start, because there is nothing to wait for.
  std::strcpy(App.BrowsedFolder, "");
  OpenExplorer();
  EXPECT_TRUE(FakeLauncher.runs.empty());
  EXPECT_TRUE(Fake.sleeps.empty());
}

}  // namespace
