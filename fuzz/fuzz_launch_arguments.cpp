// The player's reading of any command line: skipping its own name, splitting at spaces, decoding the path
// token, checking the keyword and reading the replay flag.
//
// Beyond "no overrun, no undefined behaviour", every result is compared with a plain reference model of the
// launch protocol written here from scratch (std::u16string and std::strtol), so a slot that keeps a stale
// token, a token that lands in the wrong slot or a flag read differently from strtol shows up as a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/launch_keyword.h"
#include "player/launch_protocol.h"

namespace {

// Stops the run with a message libFuzzer shows next to the input that caused it.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

std::vector<std::u16string> SplitAtSpaces(const std::u16string& text) {
  std::vector<std::u16string> tokens;
  std::u16string token;
  for (char16_t c : text) {
    if (c == u' ') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

// What slot k must hold: the k-th token when it fits 259 characters, else the empty string.
std::u16string ExpectedSlot(const std::vector<std::u16string>& tokens, size_t k) {
  if (k >= tokens.size() || tokens[k].size() > static_cast<size_t>(TokenSlotLength - 1)) return u"";
  return tokens[k];
}

// The path token after decoding through the native build's code-page double (Latin-1, '?' for anything
// beyond it): every '*' becomes a space.
std::u16string ExpectedPath(std::u16string token) {
  for (char16_t& c : token) {
    if (c >= 0x100) c = u'?';
    if (c == u'*') c = u' ';
  }
  return token;
}

bool EqualsKeywordIgnoringAsciiCase(const std::u16string& token) {
  const size_t keyword_length = std::strlen(LaunchKeyword);
  if (token.size() != keyword_length) return false;
  for (size_t i = 0; i < keyword_length; ++i) {
    char16_t c = token[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(LaunchKeyword[i])) return false;
  }
  return true;
}

// strtol on the token, with the result saturated to 32 bits as the Windows runtime's 32-bit long is.
int32_t ExpectedLoopFlag(const std::u16string& token) {
  std::string narrow;
  // Anything outside ASCII is neither white space nor a digit nor a sign: 'x' behaves the same way.
  for (char16_t c : token) narrow.push_back(c < 0x80 ? static_cast<char>(c) : 'x');
  long long value = std::strtoll(narrow.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Half the inputs are whole command lines with the program's name in front, the other half argument
  // strings; and the text is either one byte per character (so the fuzzer reaches the keyword quickly) or
  // real UTF-16 code units.
  const bool whole_command_line = input.ConsumeBool();
  const bool byte_wide = input.ConsumeBool();
  // (The two flags come from the input's end; the text is the rest, in order.)
  const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
  std::u16string text;
  const size_t step = byte_wide ? 1 : 2;
  for (size_t i = 0; i + step <= bytes.size(); i += step) {
    char16_t c = byte_wide ? bytes[i] : static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == u'\0') break;
    text.push_back(c);
  }

  // 1. The arguments lie inside the command line, at or before its terminator.
  const char16_t* arguments = text.c_str();
  if (whole_command_line) {
    arguments = ArgumentsAfterProgramName(text.c_str());
    Require(arguments >= text.c_str() && arguments <= text.c_str() + text.size(), "arguments inside the line");
  }
  const std::u16string argument_text(arguments);

  // 2. The table starts full of stale text, so a slot that should be empty proves it was cleared.
  auto table = std::make_unique<TokenTable>();
  for (auto& slot : table->slot) {
    for (int i = 0; i < TokenSlotLength - 1; ++i) slot[i] = u'Z';
    slot[TokenSlotLength - 1] = u'\0';
  }
  const LaunchArguments result = ReadLaunchArguments(arguments, *table);

  // 3. Every slot against the reference split.
  const std::vector<std::u16string> tokens = SplitAtSpaces(argument_text);
  for (int k = 0; k < TokenSlotCount; ++k) {
    const char16_t* slot = table->slot[k];
    size_t length = 0;
    while (length < static_cast<size_t>(TokenSlotLength) && slot[length] != u'\0') ++length;
    Require(length < static_cast<size_t>(TokenSlotLength), "every slot is terminated within 260 characters");
    const std::u16string stored(slot, length);
    if (k == 1) {
      Require(stored == ExpectedPath(ExpectedSlot(tokens, 1)), "slot 1 holds the decoded path token");
      Require(stored.find(u'*') == std::u16string::npos, "no asterisk survives decoding");
    } else {
      Require(stored == ExpectedSlot(tokens, static_cast<size_t>(k)), "slot k holds token k");
    }
  }

  // 4. Keyword and flag.
  Require(result.accepted == EqualsKeywordIgnoringAsciiCase(ExpectedSlot(tokens, 0)), "keyword decision");
  Require(result.loopFlag == ExpectedLoopFlag(ExpectedSlot(tokens, 2)), "replay flag as strtol reads it");
  return 0;
}
