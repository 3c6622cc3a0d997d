/*
 * Collapses repeated end-of-media reports into a single pending replay.
 */
#include "player/play_state_latch.h"

int32_t LatchedPlayState = 0;

void LatchPlayState(int32_t new_state) {
  if (new_state == PlayStateMediaEnded) LatchedPlayState = PlayStateMediaEnded;
}

bool TakeReplayRequest(int32_t loop_flag) {
  // A flag other than 1 leaves a latched 8 in place.
  if (loop_flag != 1 || LatchedPlayState != PlayStateMediaEnded) return false;
  LatchedPlayState = 0;
  return true;
}
