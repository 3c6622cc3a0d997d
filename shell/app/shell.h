#pragma once
// Start-up, shutdown, the frame loop and the layout presets.

// Returns 1 when the shell can run; 0 when a buffer could not be allocated (already reported).
int StartUp();
void ShutDown();
// Reallocates the three frame buffers and the HitMap; on allocation failure the size becomes 0 x 0.
void ResizeBuffers(int width, int height);
// Half the desktop size on one axis: halved, less 1 when odd.
int HalfScreenSize(int desktopSize);

void MainLoop();
// One iteration of the main loop; returns 0 when QuitRequested was found set at its top.
int RunFrame();
void ApplyLayout(int preset);

// Switch to BrowsedFolder, ScanFolder, switch back to ProgramFolder.
void Rescan();
