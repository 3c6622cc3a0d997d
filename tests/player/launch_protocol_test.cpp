// The player's reading of its argument string, through the Latin-1 code-page double.
#include "player/launch_protocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Narrow(const char16_t* wide) {
  std::string out;
  for (; *wide != u'\0'; ++wide) out.push_back(*wide < 0x80 ? static_cast<char>(*wide) : '#');
  return out;
}

class LaunchProtocolTest : public ::testing::Test {
 protected:
  // Stale text in every slot, so a slot that should stay empty shows it did not keep old contents.
  void SetUp() override {
    for (auto& slot : table->slot) {
      for (int i = 0; i < TokenSlotLength - 1; ++i) slot[i] = u'Z';
      slot[TokenSlotLength - 1] = u'\0';
    }
  }
  LaunchArguments Read(const std::string& arguments) {
    const std::u16string wide = Wide(arguments);
    return ReadLaunchArguments(wide.c_str(), *table);
  }
  std::string Slot(int k) const { return Narrow(table->slot[k]); }

  std::unique_ptr<TokenTable> table = std::make_unique<TokenTable>();
};

TEST(ArgumentsAfterProgramNameTest, SkipsTheNameAndTheBlanksAfterIt) {
  struct Case {
    const char16_t* command_line;
    const char16_t* arguments;
  } cases[] = {
      {u"kelvo.exe kelvonow C:\\a.wav 0 ", u"kelvonow C:\\a.wav 0 "},
      {u"\"C:\\Program Files\\kelvo.exe\"  kelvonow x", u"kelvonow x"},
      {u"\"C:\\a b\\kelvo.exe\"kelvonow", u"kelvonow"},   // nothing required between name and arguments
      {u"kelvo.exe\t\t kelvonow", u"kelvonow"},              // every code up to 32 is skipped after the name
      {u"kelvo.exe", u""},
      {u"\"unterminated name", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(ArgumentsAfterProgramName(c.command_line)), std::u16string(c.arguments));
  }
}

TEST_F(LaunchProtocolTest, KeywordDecidesAcceptance) {
  struct Case {
    const char* arguments;
    bool accepted;
  } cases[] = {
      {"", false},
      {"   ", false},
      {" kelvonow C:\\a.wav 0 ", true},
      {"KELVONOW C:\\a.wav 0", true},
      {"KelvoNow", true},
      {"kelvonowx C:\\a.wav 0", false},   // keyword followed by more characters in the same token
      {"kelvono C:\\a.wav 0", false},
      {"\tkelvonow C:\\a.wav 0", false},  // a tab is not a separator, so it belongs to the token
      {"C:\\a.wav kelvonow 0", false},
      {"kelvonow\tC:\\a.wav", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.arguments).accepted, c.accepted) << "[" << c.arguments << "]";
  }
}

TEST_F(LaunchProtocolTest, CaseFoldingIsLimitedToAsciiLetters) {
  // U+212A KELVIN SIGN folds to 'k' under Unicode rules; the protocol folds A-Z only.
  const std::u16string kelvin_sign = u"\u212Aelvonow";
  EXPECT_FALSE(KeywordMatches(kelvin_sign.c_str(), "kelvonow"));
  // '@' and '`' sit next to 'A' and 'a' and must not be treated as letters.
  EXPECT_FALSE(KeywordMatches(u"kelvono@", "kelvonow"));
  EXPECT_FALSE(KeywordMatches(u"kelvono`", "kelvonow"));
  EXPECT_TRUE(KeywordMatches(u"KELVONOW", "kelvonow"));
}

TEST_F(LaunchProtocolTest, SpacesSeparateTokensHoweverMany) {
  const char* spellings[] = {
      "kelvonow C:\\my*song.mp3 1",
      " kelvonow C:\\my*song.mp3 1 ",
      "     kelvonow    C:\\my*song.mp3      1     ",
  };
  for (const char* arguments : spellings) {
    const LaunchArguments launch = Read(arguments);
    EXPECT_TRUE(launch.accepted) << arguments;
    EXPECT_EQ(Slot(0), "kelvonow") << arguments;
    EXPECT_EQ(Slot(1), "C:\\my song.mp3") << arguments;
    EXPECT_EQ(Slot(2), "1") << arguments;
    EXPECT_EQ(Slot(3), "") << arguments;
    EXPECT_EQ(launch.loopFlag, 1) << arguments;
  }
}

TEST_F(LaunchProtocolTest, TabsStayInsideTokens) {
  Read("kelvonow C:\\a\tb.wav 0");
  EXPECT_EQ(Slot(1), "C:\\a\tb.wav");
  EXPECT_EQ(Slot(2), "0");
}

TEST_F(LaunchProtocolTest, NoAsteriskSurvivesDecoding) {
  Read("kelvonow **D:\\my*music\\a*b**c*.wav* 0");
  EXPECT_EQ(Slot(1), "  D:\\my music\\a b  c .wav ");
}

TEST_F(LaunchProtocolTest, CharactersOutsideTheCodePageBecomeItsDefaultCharacter) {
  // Only the path goes through the code page; the double is Latin-1 with '?' as default character.
  const std::u16string arguments = u"kelvonow C:\\\u00e9t\u00e9*\u4e2d.wav 0";
  ReadLaunchArguments(arguments.c_str(), *table);
  EXPECT_EQ(std::u16string(table->slot[1]), u"C:\\\u00e9t\u00e9 ?.wav");
}

TEST_F(LaunchProtocolTest, LoopFlagReadsLikeStrtolAndOnlyOneTurnsReplayOn) {
  struct Case {
    const char* token;
    int32_t value;
  } cases[] = {
      {"1", 1},   {"01", 1},  {"1x", 1},   {"0", 0},          {"2", 2},
      {"-1", -1}, {"+2", 2},  {"+1", 1},   {"x1", 0},         {"", 0},
      {"-", 0},   {"\t\v1", 1}, {"4294967297", 2147483647}, {"-99999999999", INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLoopFlag(Wide(c.token).c_str()), c.value) << "[" << c.token << "]";
  }
  EXPECT_EQ(Read("kelvonow C:\\a.wav 01").loopFlag, 1);
  EXPECT_EQ(Read("kelvonow C:\\a.wav").loopFlag, 0);   // only two tokens: no replay
  EXPECT_EQ(Slot(2), "");
}

TEST_F(LaunchProtocolTest, TokensBeyondTheTwentiethAreIgnored) {
  std::string arguments = "kelvonow";
  for (int k = 1; k < 25; ++k) arguments += " t" + std::to_string(k);
  const std::u16string wide = Wide(arguments);
  ClearTokenTable(*table);
  EXPECT_EQ(SplitArguments(wide.c_str(), *table), 25);
  EXPECT_EQ(Slot(0), "kelvonow");
  EXPECT_EQ(Slot(19), "t19");
  EXPECT_TRUE(Read(arguments).accepted);
}

TEST_F(LaunchProtocolTest, OverlongTokenIsRefusedNotCut) {
  const std::string fits = "C:\\" + std::string(256, 'a');        // 259 characters
  const std::string too_long = "C:\\" + std::string(257, 'a');    // 260 characters
  ASSERT_EQ(fits.size(), 259u);

  Read("kelvonow " + fits + " 1");
  EXPECT_EQ(Slot(1), fits);

  // Cutting the 260-character token to 259 would name the file above; the slot stays empty instead,
  // and the replay flag after it keeps its position.
  const LaunchArguments launch = Read("kelvonow " + too_long + " 1");
  EXPECT_TRUE(launch.accepted);
  EXPECT_EQ(Slot(1), "");
  EXPECT_EQ(launch.loopFlag, 1);

  // An over-long first token can never be the keyword.
  EXPECT_FALSE(Read("kelvonow" + std::string(300, 'w') + " C:\\a.wav 0").accepted);
}

}  // namespace
