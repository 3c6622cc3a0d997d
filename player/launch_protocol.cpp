#include "player/launch_protocol.h"

#include <cstdint>
#include <cstring>

#include "common/launch_keyword.h"
#include "player/ansi_code_page.h"

const char16_t* ArgumentsAfterProgramName(const char16_t* command_line) {
  if (command_line == nullptr) return u"";
  const char16_t* cursor = command_line;
  if (*cursor == u'"') {
    // A quoted name runs to the closing quote (or the end, when there is none).
    ++cursor;
    while (*cursor != u'\0' && *cursor != u'"') ++cursor;
    if (*cursor == u'"') ++cursor;
  } else {
    while (*cursor > u' ') ++cursor;
  }
  while (*cursor != u'\0' && *cursor <= u' ') ++cursor;
  return cursor;
}

void ClearTokenTable(TokenTable& table) {
  for (int k = 0; k < TokenSlotCount; ++k) table.slot[k][0] = u'\0';
}

int SplitArguments(const char16_t* arguments, TokenTable& table) {
  if (arguments == nullptr) return 0;
  int token_count = 0;
  const char16_t* cursor = arguments;
  for (;;) {
    // 1. skip the separator run (or the leading spaces)
    while (*cursor == u' ') ++cursor;
    if (*cursor == u'\0') break;
    // 2. measure the token; only the space ends it
    const char16_t* start = cursor;
    while (*cursor != u' ' && *cursor != u'\0') ++cursor;
    const long length = static_cast<long>(cursor - start);
    // 3. store it when it has a slot and fits; an over-long token leaves its slot empty
    if (token_count < TokenSlotCount && length < TokenSlotLength) {
      std::memcpy(table.slot[token_count], start, static_cast<size_t>(length) * sizeof(char16_t));
      table.slot[token_count][length] = u'\0';
    }
    ++token_count;
  }
  return token_count;
}

void DecodePathToken(char16_t* slot) {
  // The path goes through the ANSI code page because the shell, an 8-bit program, wrote it in that code
  // page and '*' is replaced there byte by byte, as the shell replaced the spaces.
  char ansi[TokenSlotLength];
  if (!WideToAnsi(slot, ansi, TokenSlotLength)) {
    slot[0] = u'\0';
    return;
  }
  for (char* byte = ansi; *byte != '\0'; ++byte) {
    if (*byte == '*') *byte = ' ';
  }
  char16_t wide[TokenSlotLength];
  if (!AnsiToWide(ansi, wide, TokenSlotLength)) {
    slot[0] = u'\0';
    return;
  }
  std::memcpy(slot, wide, sizeof(wide));
}

static char16_t FoldAsciiLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool KeywordMatches(const char16_t* token, const char* keyword) {
  if (token == nullptr || keyword == nullptr) return false;
  size_t i = 0;
  for (; keyword[i] != '\0'; ++i) {
    // The keyword is ASCII, so widening each byte is its conversion to UTF-16.
    const char16_t wanted = static_cast<char16_t>(static_cast<unsigned char>(keyword[i]));
    if (token[i] == u'\0' || FoldAsciiLetter(token[i]) != FoldAsciiLetter(wanted)) return false;
  }
  return token[i] == u'\0';
}

static bool IsConversionSpace(char16_t c) {
  // The C locale's white space, which strtol skips before the number.
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

int32_t ParseLoopFlag(const char16_t* token) {
  if (token == nullptr) return 0;
  const char16_t* cursor = token;
  while (IsConversionSpace(*cursor)) ++cursor;
  bool negative = false;
  if (*cursor == u'+' || *cursor == u'-') {
    negative = (*cursor == u'-');
    ++cursor;
  }
  // Accumulate with saturation: the result is a 32-bit long on Windows, clamped like strtol's.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : static_cast<int64_t>(INT32_MAX);
  int64_t magnitude = 0;
  while (*cursor >= u'0' && *cursor <= u'9') {
    magnitude = magnitude * 10 + (*cursor - u'0');
    if (magnitude > limit) magnitude = limit;
    ++cursor;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

LaunchArguments ReadLaunchArguments(const char16_t* arguments, TokenTable& table) {
  LaunchArguments result = {false, 0};
  // 1. every slot empty, so missing tokens read as empty strings
  ClearTokenTable(table);
  // 2. split
  SplitArguments(arguments, table);
  // 3. restore the spaces of the path
  DecodePathToken(table.slot[1]);
  // 4. the keyword decides whether anything else happens
  result.accepted = KeywordMatches(table.slot[0], LaunchKeyword);
  // 5. the replay flag
  result.loopFlag = ParseLoopFlag(table.slot[2]);
  return result;
}
