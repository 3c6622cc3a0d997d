// The end-of-media latch and the loop's replay check.
#include "player/play_state_latch.h"

#include <gtest/gtest.h>

namespace {

class PlayStateLatchTest : public ::testing::Test {
 protected:
  void SetUp() override { LatchedPlayState = 0; }
  void TearDown() override { LatchedPlayState = 0; }
};

TEST_F(PlayStateLatchTest, OnlyTheEndedStateLatchesAndNothingClearsIt) {
  for (int32_t state : {0, 1, 3, 9, 10, 7, -8, 80}) LatchPlayState(state);
  EXPECT_EQ(LatchedPlayState, 0);
  LatchPlayState(PlayStateMediaEnded);
  EXPECT_EQ(LatchedPlayState, 8);
  for (int32_t state : {0, 3, 9, 10}) LatchPlayState(state);
  EXPECT_EQ(LatchedPlayState, 8);
}

TEST_F(PlayStateLatchTest, ReplayOnlyWithFlagOneAndClearsTheLatch) {
  for (int32_t flag : {0, 2, -1, 8}) {
    LatchedPlayState = 8;
    EXPECT_FALSE(TakeReplayRequest(flag)) << flag;
    EXPECT_EQ(LatchedPlayState, 8) << flag;   // replay off: the latch stays, nothing more happens
  }
  LatchedPlayState = 8;
  EXPECT_TRUE(TakeReplayRequest(1));
  EXPECT_EQ(LatchedPlayState, 0);
  EXPECT_FALSE(TakeReplayRequest(1));   // one replay per end of media
  LatchPlayState(PlayStateMediaEnded);
  EXPECT_TRUE(TakeReplayRequest(1));
}

}  // namespace
