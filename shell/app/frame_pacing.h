#pragma once
#include <cstdint>
// Frame pacing: at most one frame per display refresh, and no frame at all while the next one would draw
// exactly what the last one did. An idle shell then costs nothing, and a busy one never draws more often
// than the display can show.

// Notes what the frame about to be drawn is drawn from (input, cursor, clock). RunFrame calls it first.
void NoteFrameInputs();
// The clock or date text of `mode` as this frame shows it: the text NoteFrameInputs formatted, while the
// frame holds its reading (display/input.h) and the mode is the one it was formatted for; otherwise
// formatted now. So the frame formats the clock once, and shows the text that the pacing compares.
void FrameClockText(int32_t mode, char* out, int capacity);
// 1 when the next frame could differ from the last one or has something to act on or count.
int NextFrameNeeded();
// Between two frames: holds to the refresh period, then waits for as long as no frame is needed, for the
// hooks, a window message or the clock's next second.
void WaitForNextFrame();
