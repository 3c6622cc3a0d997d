#pragma once
// Starting the player and Explorer.

// ---- Implemented per platform (win32/launch_win32.cpp, fake/fake_launch.cpp) ----
// Starts program with parameters through the Windows shell, without waiting; returns the shell's result.
int RunProgram(const char* program, const char* parameters);
// Finds a top-level window by its exact title and moves, shows, restores, raises, focuses and captures it.
// Returns 1 when the window was found.
int PlaceWindowByTitle(const char* title, int left, int top, int width, int height);

// ---- Implemented once (launch.cpp) ----
// Starts the player on the selected entry and pauses 340 ms so that its window can appear. Returns 1 when
// the player was started; 0 when there was nothing to start (no listing, Selection outside it, or a path
// the player cannot take), in which case there is no pause and the caller should not place a window.
int LaunchPlayer();
// Finds the player's window and moves it to a 600 x 600 square beside the list panel, then raises it.
void PlacePlayerWindow();
// A right-click on the selected file row opens that file in the player.
void OpenOnClick();
// Starts Explorer on BrowsedFolder and pauses 450 ms (no pause when the folder cannot be passed).
void OpenExplorer();
// The P key's condition: the list is shown and the selected entry is a file other than "." and "..".
int SelectedEntryIsPlayable();

// Where PlacePlayerWindow puts the player's window, computed from AppState.
struct PlayerWindowPlace {
  int left, top, width, height;
};
PlayerWindowPlace PlayerWindowPlacement();
