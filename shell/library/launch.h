#pragma once
// Starting the player and Explorer.

// ---- Implemented per platform ----
// Starts program with parameters through the Windows shell, without waiting; returns the shell's result.
int RunProgram(const char* program, const char* parameters);
// Finds a top-level window by its exact title and moves, shows, restores, raises, focuses and captures it.
// Returns 1 when the window was found.
int PlaceWindowByTitle(const char* title, int left, int top, int width, int height);

// ---- Implemented once ----
void LaunchPlayer();
void PlacePlayerWindow();
void OpenOnClick();
void OpenExplorer();
// The P key's condition: the list is shown and the selected entry is a file other than "." and "..".
int SelectedEntryIsPlayable();
