#pragma once
#include <cstdint>

#include "shell/app/layout_presets.h"
// Start-up, shutdown, the frame loop and the layout presets.

// The one message of an allocation the shell cannot run without (start-up, a layout preset).
constexpr char OutOfMemoryText[] = "Varnholt could not allocate the memory it needs and will close.";

// Returns 1 when the shell can run; 0 when a buffer could not be allocated (already reported).
int StartUp();
void ShutDown();
// Reallocates the three frame buffers and the HitMap; on allocation failure the size becomes 0 x 0.
void ResizeBuffers(int width, int height);

void MainLoop();
// One iteration of the main loop; returns 0 when QuitRequested was found set at its top.
int RunFrame();
void ApplyLayout(int preset);
// Switch to BrowsedFolder, ScanFolder, switch back to ProgramFolder (the folder model's
// RescanBrowsedFolder; the grid, and the rescan a folder change asks for, read the folder through
// RescanBrowsedFolderIfChanged instead).
void Rescan();
