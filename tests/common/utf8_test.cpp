// Reading UTF-8 letters: which byte sequences are letters, and where a cut text may end.
#include <gtest/gtest.h>

#include <cstring>

#include "common/utf8.h"

namespace {

TEST(Utf8, WellFormedSequencesAreLettersAndEverythingElseAStrayByte) {
  struct Case {
    const char* bytes;
    int length;         // what DecodeUtf8 reads from the first byte; 0 for a stray byte
    uint32_t letter;
  };
  const Case cases[] = {
      {"A", 1, 0x41},
      {"\xC3\xA9", 2, 0xE9},               // é
      {"\xC2\x80", 2, 0x80},               // the smallest two-byte letter
      {"\xDF\xBF", 2, 0x7FF},
      {"\xE2\x82\xAC", 3, 0x20AC},         // €
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xEF\xBF\xBD", 3, 0xFFFD},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},    // an emoji
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},   // the last code point
      {"\xC0\xAF", 0, 0xC0},               // overlong '/'
      {"\xC1\xBF", 0, 0xC1},
      {"\xE0\x9F\xBF", 0, 0xE0},           // overlong three-byte form
      {"\xF0\x8F\xBF\xBF", 0, 0xF0},       // overlong four-byte form
      {"\xED\xA0\x80", 0, 0xED},           // a surrogate
      {"\xF4\x90\x80\x80", 0, 0xF4},       // above U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0xF5},
      {"\xFF", 0, 0xFF},
      {"\x80", 0, 0x80},                   // a continuation byte on its own
      {"\xC3(", 0, 0xC3},                  // a lead byte followed by no continuation
      {"\xE2\x82", 0, 0xE2},               // the text ends inside the letter
  };
  for (const Case& c : cases) {
    uint32_t letter = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, c.bytes + std::strlen(c.bytes), &letter), c.length) << c.bytes;
    EXPECT_EQ(letter, c.letter) << c.bytes;
  }
  // The end bound is respected: a letter whose bytes lie past `end` is not read.
  uint32_t letter = 0;
  const char two_bytes[] = "\xC3\xA9";
  EXPECT_EQ(DecodeUtf8(two_bytes, two_bytes + 1, &letter), 0);
}

TEST(Utf8, ACutTextKeepsOnlyWholeLetters) {
  struct Case {
    const char* text;
    size_t length;  // where the text was cut
    size_t kept;
  };
  const Case cases[] = {
      {"ab", 2, 2},
      {"a\xC3\xA9", 3, 3},           // é whole
      {"a\xC3\xA9", 2, 1},           // é's lead byte alone
      {"a\xE2\x82\xAC", 3, 1},       // € cut after two of three bytes
      {"a\xE2\x82\xAC", 2, 1},
      {"a\xE2\x82\xAC", 4, 4},
      {"a\xF0\x9F\x98\x80", 4, 1},   // an emoji cut after three of four bytes
      {"a\xF0\x9F\x98\x80", 5, 5},
      {"a\xE0\x80", 3, 3},           // no letter begins so: stray bytes stay
      {"a\x80\x80", 3, 3},
      {"", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8KeepWhole(c.text, c.length), c.kept) << c.text << " cut at " << c.length;
}

}  // namespace
