#include "shell/library/launch_command.h"

#include <cstdio>
#include <cstring>

#include "common/launch_keyword.h"
#include "shell/library/paths.h"

// Every builder starts by emptying out, so a refusal never leaves a half-built command behind.
static int Refuse(char* out, int capacity) {
  if (out && capacity > 0) out[0] = 0;
  return -1;
}

// snprintf's result, checked: -1 unless the whole text fitted.
static int Fitted(int written, char* out, int capacity) {
  if (written < 0 || written >= capacity) return Refuse(out, capacity);
  return written;
}

void WriteSpacesAsAsterisks(char* text) {
  for (char* c = text; *c; ++c) {
    if (*c == ' ') *c = '*';
  }
}

int BuildMediaToken(const char* folder, const char* name, char* out, int capacity) {
  // A path over the limit is refused by the join: the player would cut it and open some other, shorter path.
  int length = JoinPath(folder, name, out, capacity);
  if (length < 0) return -1;
  // The player reads every '*' as an encoded space, so a path that already holds one would come back as
  // another path. No Windows name can hold '*'; such a path is refused rather than sent changed.
  if (std::strchr(out, '*')) return Refuse(out, capacity);
  WriteSpacesAsAsterisks(out);
  return length;
}

int BuildPlayerParameters(const char* media_token, int replay_flag, char* out, int capacity) {
  if (!out || capacity <= 0) return -1;
  if (!media_token || !media_token[0]) return Refuse(out, capacity);
  size_t token_length = std::strlen(media_token);
  // The player splits its arguments at spaces only: a space left in the path would shift the tokens.
  if (token_length > static_cast<size_t>(PlayerPathLimit) || std::strchr(media_token, ' '))
    return Refuse(out, capacity);
  return Fitted(std::snprintf(out, capacity, " %s %s %d ", LaunchKeyword, media_token, replay_flag), out,
                capacity);
}

int BuildPlayerExecutable(const char* program_folder, char* out, int capacity) {
  return JoinPath(program_folder, PlayerExecutableName, out, capacity);
}

// "D:" followed only by backslashes: a drive root.
static int IsDriveRoot(const char* folder, size_t kept_length) {
  return kept_length == 2 && folder[1] == ':' &&
         ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}

int BuildExplorerArgument(const char* folder, char* out, int capacity) {
  if (!out || capacity <= 0) return -1;
  if (!folder || !folder[0] || std::strchr(folder, '"')) return Refuse(out, capacity);

  // 1. Drop the trailing backslashes. Command-line parsers read a run of backslashes in front of a quote
  //    as escapes: "D:\songs\" would swallow its closing quote and run on into whatever follows.
  size_t length = std::strlen(folder);
  size_t kept = length;
  while (kept > 0 && folder[kept - 1] == '\\') --kept;
  if (kept == 0) return Refuse(out, capacity);   // only backslashes: no folder to name

  // 2. A drive root without its backslash ("D:") would mean the drive's current folder, not its root;
  //    "D:\." names the root and still ends in a character that cannot escape the quote (Wine's Explorer,
  //    given "Z:\.", opens the root of Z:).
  const char* root_suffix = (kept < length && IsDriveRoot(folder, kept)) ? "\\." : "";
  return Fitted(std::snprintf(out, capacity, "\"%.*s%s\"", static_cast<int>(kept), folder, root_suffix), out,
                capacity);
}
