#pragma once
// The commands of the keyboard and of the status-bar labels: one table (commands.cpp) that says, for every
// key and every label, what it does, where in the frame it acts and how long the loop pauses after it.
#include <cstdint>

// The status-bar labels' identifiers in the HitMap, inside the range shell/render/hit_ids.h keeps for them.
// The status bar writes them under its labels; the table below reads them back on a right-click.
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

// Where in the frame a command acts, in the frame's order: the early keys before the status bar is
// composed, a label's right-click once its labels are in the HitMap, the middle key after it, the late
// keys after the frame is presented.
enum class CommandTime { Early, Label, Middle, Late };

// The keys of that part of the frame that this frame holds, in table order: several act in one frame, and
// where two set the same field the later row wins.
void RunKeyCommands(CommandTime time);
// The action of a right-click whose HitMap identifier is id: a label's, or empty space's (0); a list row or
// a thumbnail does nothing here.
void DispatchButton(int32_t id);
