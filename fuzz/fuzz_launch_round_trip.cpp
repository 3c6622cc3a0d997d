// The player's command line as the shell builds it from any folder and entry name, read back by the
// player's own code: the media path must come back exactly, byte for byte.
//
// The shell joins BrowsedFolder and the name, writes every space as '*', and wraps the token between the
// keyword and the replay flag 0; Windows puts the quoted executable in front. The player skips its name,
// splits at spaces, turns every '*' back into a space and checks the keyword. In the native build the code
// page conversions are Latin-1, one character per byte, so comparing bytes is comparing paths.
//
// The property, for every input: either the shell refuses to build the command (and then starts nothing),
// or the player accepts it with the replay flag 0 and slot 1 holds the joined path exactly. The shell must
// accept every path a player can take back (non-empty folder and name, at most 259 bytes, no '*').
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "player/ansi_code_page.h"
#include "player/launch_protocol.h"
#include "shell/library/launch_command.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

// The join the shell promises: one backslash between folder and name, none added after one already there.
std::string Joined(const std::string& folder, const std::string& name) {
  return folder + (folder.back() == '\\' ? "" : "\\") + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Folder strings up to their 2999 characters, names up to a listing slot's 259 and a little past.
  const std::string folder = input.ConsumeRandomLengthString(LaunchBufferBytes - 1).c_str();
  const std::string name = input.ConsumeRandomLengthString(300).c_str();

  // 1. The shell's side, in the buffers it uses.
  // (Both buffers start as junk: a refusal must empty the one it was writing.)
  char media_token[LaunchBufferBytes];
  char parameters[LaunchBufferBytes];
  std::memset(media_token, '#', sizeof media_token);
  std::memset(parameters, '#', sizeof parameters);
  bool built = BuildMediaToken(folder.c_str(), name.c_str(), media_token, sizeof media_token) >= 0;
  if (!built) {
    Require(media_token[0] == '\0', "a refused media token leaves an empty string");
  } else {
    built = BuildPlayerParameters(media_token, 0, parameters, sizeof parameters) >= 0;
    if (!built) Require(parameters[0] == '\0', "refused parameters leave an empty string");
  }

  // 2. Which paths must be accepted.
  const bool takeable = !folder.empty() && !name.empty() && Joined(folder, name).size() <= PlayerPathLimit &&
                        Joined(folder, name).find('*') == std::string::npos;
  if (!built) {
    Require(!takeable, "every path the player can take back is sent");
    return 0;
  }
  Require(takeable, "only a path the player can take back is sent");

  // 3. The command line the player receives: its quoted executable, then the parameters verbatim.
  const std::string command_line = std::string("\"C:\\Program Files\\Varnholt\\kelvo.exe\"") + parameters;
  auto wide_line = std::make_unique<char16_t[]>(command_line.size() + 1);
  Require(AnsiToWide(command_line.c_str(), wide_line.get(), static_cast<int>(command_line.size() + 1)),
          "the command line converts");

  // 4. The player's side.
  auto table = std::make_unique<TokenTable>();
  const LaunchArguments result = ReadLaunchArguments(ArgumentsAfterProgramName(wide_line.get()), *table);
  Require(result.accepted, "the player accepts the shell's keyword");
  Require(result.loopFlag == 0, "the shell never asks for replay");
  char path_back[TokenSlotLength];
  Require(WideToAnsi(table->slot[1], path_back, sizeof path_back), "the path converts back");
  Require(Joined(folder, name) == path_back, "the path comes back exactly");
  for (int k = 3; k < TokenSlotCount; ++k) Require(table->slot[k][0] == u'\0', "exactly three tokens");
  return 0;
}
