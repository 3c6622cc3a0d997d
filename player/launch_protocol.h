#pragma once
// The player's side of the launch protocol: how the argument string the shell writes is split into
// tokens, how the path token is decoded, and how the keyword and the replay flag are read.
//
// The shell writes " <keyword> <path with spaces as '*'> <replay flag> ". The player splits at spaces
// only, so the path must not contain any: the shell encodes them as '*' and DecodePathToken turns them
// back. Text here is UTF-16 (char16_t); on Windows it is the same storage as wchar_t.
#include <cstdint>

constexpr int TokenSlotCount = 20;     // tokens beyond the 20th are ignored
constexpr int TokenSlotLength = 260;   // 259 characters and the terminator

// Too big for the stack of a GUI entry point by habit rather than necessity (10,400 bytes); the player
// allocates one on the heap and keeps it for the whole run.
struct TokenTable {
  char16_t slot[TokenSlotCount][TokenSlotLength];
};

// The argument string within the full process command line: what follows the program's own name (a
// name in double quotes may contain spaces) and the characters of code 32 or lower after it.
const char16_t* ArgumentsAfterProgramName(const char16_t* command_line);

// Sets every slot to the empty string.
void ClearTokenTable(TokenTable& table);

// Splits `arguments` at space characters (code 32) only: runs of spaces are one separator, leading and
// trailing spaces are ignored, tabs belong to the token. Token k goes into slot k.
// - Tokens after the 20th are ignored.
// - A token of more than 259 characters is refused: its slot keeps the empty string, as if the token had
//   been missing, and the tokens after it keep their positions. Cutting it instead could turn an
//   over-long path into a shorter one that names a different, existing file.
// Returns the number of tokens found in the string (including ignored ones).
int SplitArguments(const char16_t* arguments, TokenTable& table);

// Decodes the path token in place: through the system ANSI code page into 260 bytes, every '*' byte
// becomes a space, and back to UTF-16. Characters the code page cannot represent arrive as its default
// character. A path whose ANSI form does not fit in 259 bytes is refused (the slot becomes empty).
void DecodePathToken(char16_t* slot);

// True when `token` equals `keyword` (ASCII) with the letters A-Z and a-z compared regardless of case;
// no other folding. The whole token must match.
bool KeywordMatches(const char16_t* token, const char* keyword);

// Reads the replay flag as a base-10 string-to-long conversion does: optional leading white space, an
// optional sign, digits up to the first non-digit. No digits gives 0; values beyond the 32-bit range
// saturate (so no overflow can wrap around to 1).
int32_t ParseLoopFlag(const char16_t* token);

// What the player needs from its argument string.
struct LaunchArguments {
  bool accepted;        // token 0 is the launch keyword
  int32_t loopFlag;     // token 2; replay is on only when exactly 1
};

// Start-up steps 1 to 4 and 11 in one: clears the table, splits, decodes token 1 (slot 1 then holds the
// media path) and checks token 0 against LaunchKeyword.
LaunchArguments ReadLaunchArguments(const char16_t* arguments, TokenTable& table);
