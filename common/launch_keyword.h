#pragma once
// The keyword the shell sends first on the player's command line; the player refuses to run without it.
constexpr char LaunchKeyword[] = "kelvonow";
// The player window's title, by which the shell finds the window; the player sets it in UTF-16.
constexpr char PlayerWindowTitle[] = "Kelvo video and audio player";
constexpr char16_t PlayerWindowTitleUtf16[] = u"Kelvo video and audio player";
