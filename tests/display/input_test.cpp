// What the hooks record and when it is cleared: keys, the right-button click and its frame debounce.
#include <gtest/gtest.h>

#include "shell/display/input.h"
#include "tests/support/shell_fixture.h"

namespace {

using InputTest = ShellTest;

TEST_F(InputTest, KeysAreSetByKeyDownAndClearedByKeyUpOrTheEndOfTheFrame) {
  KeyboardHookEvent(MessageKeyDown, 80);
  EXPECT_EQ(App.KeyState[80], 1);
  KeyboardHookEvent(MessageKeyUp, 80);
  EXPECT_EQ(App.KeyState[80], 0);

  KeyboardHookEvent(260, 80);  // WM_SYSKEYDOWN: a key with Alt held changes nothing
  EXPECT_EQ(App.KeyState[80], 0);

  KeyboardHookEvent(MessageKeyDown, 27);
  EndFrameInput();
  EXPECT_EQ(App.KeyState[27], 0);
}

// A held key as the hooks see it under the keyboard's auto-repeat: downs without ups, then one up. The frame's
// press is cleared at its end; whether the key is down, and whether a frame's press was a repeat, follow the key.
TEST_F(InputTest, AHeldKeyIsDownAcrossFramesAndItsRepeatsAreTold) {
  Fake.pending = {{MessageKeyDown, 221}};
  EndFrameInput();
  EXPECT_EQ(App.KeyState[221], 1);
  EXPECT_EQ(App.KeyRepeated[221], 0) << "the first press is no repeat";
  EXPECT_EQ(App.KeyHeld[221], 1);
  EndFrameInput();  // a frame with no event: the key is still down
  EXPECT_EQ(App.KeyState[221], 0);
  EXPECT_EQ(App.KeyHeld[221], 1);
  Fake.pending = {{MessageKeyDown, 221}, {MessageKeyDown, 221}};
  EndFrameInput();
  EXPECT_EQ(App.KeyState[221], 1);
  EXPECT_EQ(App.KeyRepeated[221], 1);
  Fake.pending = {{MessageKeyUp, 221}};
  EndFrameInput();
  EXPECT_EQ(App.KeyRepeated[221], 0);
  EXPECT_EQ(App.KeyHeld[221], 0);
  // A tap after the release is a first press again; a key held while a dialog took the input is not held after.
  Fake.pending = {{MessageKeyDown, 221}};
  EndFrameInput();
  EXPECT_EQ(App.KeyRepeated[221], 0);
  DiscardRecordedInput();
  EXPECT_EQ(App.KeyHeld[221], 0);
}

TEST_F(InputTest, APressReleasedBeforeAnyFrameSawItStandsForOneFrame) {
  // Taken together at one end of frame (the loop was late): the tap is seen by the next frame, and the
  // release, with what came after it, waits for the end of that frame.
  Fake.pending = {{MessageKeyDown, 80}, {MessageKeyUp, 80}, {MessageKeyDown, 84}};
  EndFrameInput();
  EXPECT_EQ(App.KeyState[80], 1);
  EXPECT_EQ(App.KeyState[84], 0);
  EXPECT_TRUE(Fake.pending.empty());
  EXPECT_EQ(RecordedInputWaiting(), 1);
  EndFrameInput();
  EXPECT_EQ(App.KeyState[80], 0);
  EXPECT_EQ(App.KeyState[84], 1);

  // A click pressed at one end of frame and released while the loop waits for the next frame.
  App.FrameCounter = 100;
  Fake.pending = {{MessageRightDown, -1}};
  EndFrameInput();
  Fake.pending = {{MessageRightUp, -1}, {MessageKeyDown, 65}};
  TakeWaitingInput();
  EXPECT_EQ(App.ClickFlag, 1) << "the click stands until a frame has seen it";
  EXPECT_EQ(App.KeyState[65], 0) << "what came after the release waits with it";
  EndFrameInput();
  EXPECT_EQ(App.ClickFlag, 0);
  EXPECT_EQ(App.KeyState[65], 1);

  // A press that the debounce turned away keeps nothing back: its release applies at once.
  App.FrameCounter = 105;
  Fake.pending = {{MessageRightDown, -1}, {MessageRightUp, -1}, {MessageKeyDown, 66}};
  EndFrameInput();
  EXPECT_EQ(App.ClickFlag, 0);
  EXPECT_EQ(App.KeyState[66], 1);
  EXPECT_EQ(RecordedInputWaiting(), 0);
}

TEST_F(InputTest, RightClickDebounceCountsFrames) {
  struct Step { int frame; unsigned message; int flag_after; int stamp_after; };
  const Step steps[] = {
      {12, MessageRightDown, 0, 0},   // the first accepted press needs FrameCounter 13
      {13, MessageRightDown, 1, 13},
      {14, MessageRightUp, 0, 13},    // release clears the click
      {20, MessageRightDown, 0, 13},  // within 12 frames of the last accepted press, even after a release
      {25, MessageRightDown, 0, 13},
      {26, MessageRightDown, 1, 26},
      {27, 513, 1, 26},               // a left-button press changes nothing
  };
  for (const Step& s : steps) {
    App.FrameCounter = s.frame;
    MouseHookEvent(s.message);
    EXPECT_EQ(App.ClickFlag, s.flag_after) << "frame " << s.frame;
    EXPECT_EQ(App.ClickStamp, s.stamp_after) << "frame " << s.frame;
  }
}

TEST_F(InputTest, HitUnderCursorReadsTheCellAndNothingWithoutBuffers) {
  EXPECT_EQ(HitUnderCursor(), 0);
  UseBuffers(960, 540, 2);
  App.HitMap[539 * 960 + 959] = 77;
  Fake.cursorX = 1919;
  Fake.cursorY = 0;
  EXPECT_EQ(HitUnderCursor(), 77);
  Fake.cursorX = 5000;  // outside the window: the nearest edge cell
  Fake.cursorY = -5000;
  EXPECT_EQ(HitUnderCursor(), 77);
}

}  // namespace
