#pragma once
#include <cstdint>

#include "shell/app/layout_presets.h"
// Start-up, shutdown, the frame loop and the layout presets.

// Returns 1 when the shell can run; 0 when a buffer could not be allocated (already reported).
int StartUp();
void ShutDown();
// Reallocates the three frame buffers and the HitMap; on allocation failure the size becomes 0 x 0.
void ResizeBuffers(int width, int height);

void MainLoop();
// One iteration of the main loop; returns 0 when QuitRequested was found set at its top.
int RunFrame();
void ApplyLayout(int preset);
// The action of a right-click whose HitMap identifier is id (a status-bar label, or 0 for nothing).
void DispatchButton(int32_t id);

// The status-bar labels' identifiers in the HitMap.
enum : int32_t {
  ButtonThumbnails = 1200000,
  ButtonBracketLeft = 1200001,
  ButtonBracketRight = 1200002,
  ButtonCenterCenter = 1200003,
  ButtonThumbSize60 = 1200004,   // 60x60 .. 400x400: 1200004 .. 1200010
  ButtonThumbSize400 = 1200010,
  ButtonF5 = 1200011,
  ButtonF6 = 1200012,
  ButtonF7 = 1200013,
  ButtonF8 = 1200014,
  ButtonListColumns = 1200015,   // "LF"
  ButtonEscape = 1200016,
};

// Switch to BrowsedFolder, ScanFolder, switch back to ProgramFolder (the folder model's
// RescanBrowsedFolder; the grid reads the folder through RescanBrowsedFolderIfChanged instead).
void Rescan();
