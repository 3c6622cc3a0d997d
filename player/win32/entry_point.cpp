// Kelvo's entry point. The argument string is taken from the process command line (see RunPlayer) so
// that its reading does not depend on how the runtime prepares lpCmdLine; the show command is not used.
#include <windows.h>

#include "player/win32/player_run.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return RunPlayer(instance, GetCommandLineW()); }
