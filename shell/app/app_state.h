#pragma once
// AppState: the shell's one process-wide state record.
//
// Exactly one instance (App) exists for the whole run. Every operation of the shell reads and writes its
// fields directly, always on the one thread that runs the shell. The low-level input hooks run on a thread
// of their own but never touch this record: they queue what they see (input_queue.h), and the main loop
// applies it here at the end of each frame. Tests start every case from a fresh record with
// ResetAppState().
#include <cstdint>

#include "shell/app/clock.h"
#include "shell/library/folder_table.h"
#include "shell/pictures/texture_loader.h"

class ThumbnailWork;  // shell/thumbnails/thumbnail_work.h

constexpr int FolderPathBytes = 3000;   // the folder strings; paths are read with a 260-character limit
constexpr int TextBufferBytes = 256;    // 255 characters and the terminator

struct AppState {
  // Layout and window
  int32_t LogicalWidth = 0;
  int32_t LogicalHeight = 0;
  int32_t WindowScale = 0;
  int32_t LayoutPreset = 0;
  int32_t ScreenWidth = 0;
  int32_t ScreenHeight = 0;
  int32_t WindowX = 0;
  int32_t WindowY = 0;
  void* MainWindow = nullptr;       // HWND
  void* DeviceContext = nullptr;    // HDC
  void* RenderContext = nullptr;    // HGLRC
  void* ModuleInstance = nullptr;   // HINSTANCE

  // Screens and view state
  int32_t ListView = 0;
  int32_t PreviewOpen = 0;
  int32_t GridRedraw = 0;
  int32_t GridStart = 0;
  // The paging key whose auto-repeat turned to the grid's page (its previews may stand in until the key is
  // let go), and whether it turns back; 0 for a page that stays. Set by PageForward and PageBack.
  int32_t GridFlyingKey = 0;
  int32_t GridFlyingBack = 0;
  int32_t PreviewIndex = 0;
  int32_t PreviewShown = 0;
  int32_t PictureLoaded = 0;
  int32_t ListScroll = 0;
  int32_t ListColumnMode = 0;
  int32_t ListColumnUnit = 9;
  int32_t PanX = 0;
  int32_t PanY = 0;
  int32_t SavedPanX = 0;
  int32_t SavedPanY = 0;
  int32_t ThumbWidth = 0;
  int32_t ThumbHeight = 0;
  int32_t ClockMode = 1;

  // Folders and entries
  char ProgramFolder[FolderPathBytes] = {};
  char BrowsedFolder[FolderPathBytes] = {};
  char FallbackFolder[FolderPathBytes] = {};
  int32_t Selection = 0;
  int32_t RescanRequested = 0;
  ::FolderTable FolderTable = {};
  TextureLoader Loader;
  ::PictureInfo PictureInfo = {};
  // The thumbnail grid's decode workers and cell cache: made by StartUp, stopped, joined and freed by
  // ShutDown.
  ThumbnailWork* Thumbnails = nullptr;

  // Input and loop
  int32_t KeyState[256] = {};
  // KeyState holds the presses a frame acts on and is cleared at its end; these follow the keys themselves.
  // KeyHeld: down and not yet up. KeyRepeated: the frame's press came while the key was already down (the
  // keyboard's auto-repeat of a held key), cleared with KeyState.
  int32_t KeyHeld[256] = {};
  int32_t KeyRepeated[256] = {};
  int32_t ClickFlag = 0;
  int32_t ClickStamp = 0;
  void* MouseHook = nullptr;        // HHOOK
  void* KeyboardHook = nullptr;     // HHOOK
  int32_t QuitRequested = 0;
  int32_t FrameCounter = 0;

  // Frame pacing: what the last frame was drawn from, so that the loop can tell whether the next frame
  // would show anything new (shell/app/frame_pacing.h)
  int32_t FrameActed = 0;           // keys, a click or a requested rescan acted in the last frame
  int32_t DrawnCursorX = 0;         // the cursor's screen position when it began
  int32_t DrawnCursorY = 0;
  char DrawnClock[ClockTextBytes] = {};  // the clock or date text it showed
  int32_t WindowNeedsFrame = 0;     // the window was shown, uncovered or resized since

  // Buffers: LogicalWidth x LogicalHeight cells, rows bottom-up (row 0 is the bottom row on screen)
  uint8_t* ScreenBuffer = nullptr;  // R, G, B, A
  uint8_t* ViewBuffer = nullptr;
  uint8_t* ListBackdrop = nullptr;
  int32_t* HitMap = nullptr;
  char TextBuffer[TextBufferBytes] = {};
};

extern AppState App;

// Frees every buffer the record owns and puts every field back to its static initial value.
void ResetAppState();
