// The bounded TextBuffer formatting on the Windows C runtime, whose truncation rules differ between runtime
// versions: a long name must come out cut at 255 characters, never empty and never unterminated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/app/app_state.h"
#include "shell/render/text.h"

namespace {
TEST(TextBufferOnWindows, LongNameIsCutAt255CharactersAndTerminated) {
  ResetAppState();
  std::string name(300, 'n');
  name[254] = 'L';
  std::memset(App.TextBuffer, 'z', sizeof App.TextBuffer);
  FormatText("%s", name.c_str());
  EXPECT_EQ(std::strlen(App.TextBuffer), 255u);
  EXPECT_EQ(App.TextBuffer[254], 'L');

  // Exactly 255 fits whole; the size line formats as on the native build.
  FormatText("%s", name.substr(0, 255).c_str());
  EXPECT_EQ(std::strlen(App.TextBuffer), 255u);
  FormatText("%dx%d", 1600, 1200);
  EXPECT_STREQ(App.TextBuffer, "1600x1200");
}
}  // namespace

namespace {
// The Windows runtime's truncation, whatever it returns, still never leaves part of a letter at the end.
TEST(TextBufferOnWindows, ACutNameKeepsItsLettersWhole) {
  ResetAppState();
  const std::string name = std::string(254, 'n') + "\xC3\xA9" + "tail";  // é would take bytes 255 and 256
  FormatText("%s", name.c_str());
  EXPECT_EQ(std::string(App.TextBuffer), std::string(254, 'n'));
  const std::string euro = std::string(252, 'n') + "\xE2\x82\xAC" + "tail";  // € fits exactly
  FormatText("%s", euro.c_str());
  EXPECT_EQ(std::strlen(App.TextBuffer), 255u);
}
}  // namespace
