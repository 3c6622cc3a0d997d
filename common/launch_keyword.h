#pragma once
// The keyword the shell sends first on the player's command line; the player refuses to run without it.
constexpr char LaunchKeyword[] = "kelvonow";
constexpr char PlayerWindowTitle[] = "Kelvo video and audio player";
