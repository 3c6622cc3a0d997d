#pragma once
// Frame pacing: at most one frame per display refresh, and no frame at all while the next one would draw
// exactly what the last one did. An idle shell then costs nothing, and a busy one never draws more often
// than the display can show.

// Notes what the frame about to be drawn is drawn from (input, cursor, clock). RunFrame calls it first.
void NoteFrameInputs();
// 1 when the next frame could differ from the last one or has something to act on or count.
int NextFrameNeeded();
// Between two frames: holds to the refresh period, then waits for as long as no frame is needed, for the
// hooks, a window message or the clock's next second.
void WaitForNextFrame();
