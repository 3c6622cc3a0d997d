#pragma once
// The player's whole run, from the command line to the teardown, and its message loop.
#include <windows.h>

#include <cstdint>

class CWMPHost;

// Reads the launch arguments from `command_line` (the full process command line), refuses silently
// without the keyword, else creates the player window on the decoded path, plays it and runs the loop
// until the window is gone. Returns the exit code, 0 on every path.
int RunPlayer(HINSTANCE instance, const wchar_t* command_line);

// Dispatches the thread's messages until the quit message (or a GetMessageW error). After every
// dispatched message, with `loop_flag` 1 and the end of the media latched, clears the latch and opens
// the media again.
void RunMessageLoop(CWMPHost& host, int32_t loop_flag);
