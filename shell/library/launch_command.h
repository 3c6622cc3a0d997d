#pragma once
// The command lines the shell hands to the player and to Explorer, built from plain strings.
//
// Every builder writes a NUL-terminated string into out (capacity bytes including the terminator) and
// returns its length, or -1 when the input is refused or the result would not fit; out then holds "".
// Nothing here touches AppState or the platform, so each builder can be tested and fuzzed on its own.
#include "shell/library/paths.h"

// The player's executable name, next to the shell in ProgramFolder.
constexpr char PlayerExecutableName[] = "kelvo.exe";
// Longest media path the player accepts: it keeps each token in 260 wide characters and decodes the
// path through a 260-byte ANSI buffer, so 259 bytes is the most that survives the trip unchanged: the
// shell's own path limit.
constexpr int PlayerPathLimit = PathLimit - 1;
// Size of the shell's buffers for the media path, the executable path and the parameter strings.
constexpr int LaunchBufferBytes = 3000;

// Rewrites every space of text as '*', the player's encoding of a space inside its path token.
void WriteSpacesAsAsterisks(char* text);

// The media path token for entry name in folder: the joined path (JoinPath) with its spaces written as '*'.
// Refuses a path longer than PlayerPathLimit, and one holding '*' (the player would read it as a space).
int BuildMediaToken(const char* folder, const char* name, char* out, int capacity);

// The player's parameter string " <LaunchKeyword> <media_token> <replay_flag> ": three tokens separated
// by single spaces, with a leading and a trailing space. Refuses an empty token, a token holding a space
// or a token longer than PlayerPathLimit.
int BuildPlayerParameters(const char* media_token, int replay_flag, char* out, int capacity);

// program_folder + "\kelvo.exe" (JoinPath: refused past the path limit, which the ANSI start call takes).
int BuildPlayerExecutable(const char* program_folder, char* out, int capacity);

// The single argument for "explorer" that opens folder: the folder in double quotes, so spaces and commas
// stay inside one argument. Trailing backslashes are dropped, because a backslash run in front of the
// closing quote would be read as escaping it; a drive root ("D:\") keeps its meaning as "D:\." instead.
// Refuses an empty folder and one holding a double quote (no Windows name can).
int BuildExplorerArgument(const char* folder, char* out, int capacity);
