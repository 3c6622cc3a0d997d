#pragma once
// The end-of-media latch shared by the event sink and the message loop. One thread owns both (the
// player's single-threaded COM apartment: the control calls the sink while the loop dispatches
// messages), so plain integers suffice.
#include <cstdint>

// The control's play state for a media item that has played to its end.
constexpr int32_t PlayStateMediaEnded = 8;

// 0 at process start; 8 once the control reported the end of the media; back to 0 when the loop starts
// the replay.
extern int32_t LatchedPlayState;

// The sink's PlayStateChange: 8 latches; any other state leaves the latch as it is (a state after the
// end does not clear it).
void LatchPlayState(int32_t new_state);

// The loop's check after every dispatched message: with `loop_flag` 1 and the latch at 8, clears the
// latch (before the media is reopened, so a failing reopen does not retry forever) and returns true.
bool TakeReplayRequest(int32_t loop_flag);
