// The one path join: separators, the path limit and the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/library/paths.h"

namespace {

TEST(JoinPath, JoinsWithOneSeparator) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"D:\\photos", "a.jpg", "D:\\photos\\a.jpg"},
      {"D:\\photos\\", "a.jpg", "D:\\photos\\a.jpg"},  // BrowsedFolder after entering a folder
      {"D:\\", "a.jpg", "D:\\a.jpg"},                  // a drive root keeps its one backslash
      {"D:", "a.jpg", "D:\\a.jpg"},
      {"D:\\x\\\\", "a", "D:\\x\\\\a"},                // only the separator it would add is left out
  };
  for (const Case& c : cases) {
    char out[PathLimit];
    EXPECT_EQ(static_cast<int>(std::strlen(c.path)), JoinPath(c.folder, c.name, out, sizeof out)) << c.path;
    EXPECT_STREQ(c.path, out);
  }
}

TEST(JoinPath, RefusesWhatTheFileCallsCannotTakeAndLeavesNothingBehind) {
  const std::string folder = "D:\\" + std::string(240, 'f');  // 243 characters
  char out[PathLimit * 2];
  // 243 + "\" + 15 = 259 characters: the longest path there is.
  EXPECT_EQ(PathLimit - 1, JoinPath(folder.c_str(), "fifteen_chars.x", out, sizeof out));
  // One more, also into a buffer that would hold it.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(-1, JoinPath(folder.c_str(), "sixteen_chars.xy", out, sizeof out));
  EXPECT_STREQ("", out);
  // A folder that already ends with its backslash needs none added: 244 + 15.
  EXPECT_EQ(PathLimit - 1, JoinPath((folder + "\\").c_str(), "fifteen_chars.x", out, sizeof out));

  // Within the limit but not within the caller's buffer.
  char small[8];
  EXPECT_EQ(-1, JoinPath("D:\\songs", "a.mp3", small, sizeof small));
  EXPECT_STREQ("", small);
  EXPECT_EQ(7, JoinPath("D:\\ab", "d", small, sizeof small));  // 7 characters and the terminator

  // Nothing to join.
  EXPECT_EQ(-1, JoinPath("", "a.jpg", out, sizeof out));
  EXPECT_EQ(-1, JoinPath("D:\\", "", out, sizeof out));
  EXPECT_EQ(-1, JoinPath(nullptr, "a", out, sizeof out));
  EXPECT_EQ(-1, JoinPath("D:\\", "a", nullptr, 10));
  EXPECT_EQ(-1, JoinPath("D:\\", "a", out, 0));
}

}  // namespace
