// The handoff from the hooks' thread to the main loop: nothing lost or reordered across threads, a full
// queue refuses rather than overwrites, and what is recorded acts only from the next end of frame.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shell/display/input.h"
#include "shell/display/input_queue.h"
#include "tests/support/shell_fixture.h"

namespace {

TEST(InputQueueTest, EventsCrossThreadsWholeAndInOrder) {
  static InputQueue queue;  // 8 KB: not on the test's stack
  constexpr int Count = 200000;
  std::thread recorder([] {
    for (int i = 0; i < Count; i++) {
      const InputEvent event{static_cast<uint32_t>(i), i % 2 ? -1 : i % 256};
      while (!queue.Push(event)) std::this_thread::yield();
    }
  });
  int next = 0;
  InputEvent event;
  while (next < Count) {
    if (!queue.Pop(&event)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(event.message, static_cast<uint32_t>(next));
    ASSERT_EQ(event.code, next % 2 ? -1 : next % 256);
    next++;
  }
  recorder.join();
  EXPECT_FALSE(queue.HasWaiting());
}

TEST(InputQueueTest, AFullQueueRefusesTheNewestAndTakesAgainOnceRead) {
  static InputQueue queue;
  for (uint32_t i = 0; i < InputQueue::Capacity; i++) ASSERT_TRUE(queue.Push({i, 1}));
  EXPECT_FALSE(queue.Push({9999, 1}));
  InputEvent event;
  ASSERT_TRUE(queue.Pop(&event));
  EXPECT_EQ(event.message, 0u);
  EXPECT_TRUE(queue.Push({5000, 1}));
  uint32_t last = 0;
  while (queue.Pop(&event)) last = event.message;
  EXPECT_EQ(last, 5000u);
}

using RecordedInputTest = ShellTest;

TEST_F(RecordedInputTest, InputRecordedWhileTheLoopIsBusyActsAtItsNextEndOfFrame) {
  App.FrameCounter = 100;
  // The main loop is busy (a page, a pause) while the hooks' thread records: a key held through it, a
  // key pressed and released within it, an Alt combination, a right-click and pointer moves.
  std::thread hooks([] {
    RecordHookEvent(MessageKeyDown, 65);
    RecordHookEvent(MessageKeyDown, 66);
    RecordHookEvent(MessageKeyUp, 66);
    RecordHookEvent(260, 67);  // WM_SYSKEYDOWN
    RecordHookEvent(MessageRightDown, -1);
    RecordHookEvent(512, -1);  // WM_MOUSEMOVE
  });
  hooks.join();
  EXPECT_EQ(App.KeyState[65], 0) << "nothing acts before the end of the frame";
  EXPECT_EQ(App.ClickFlag, 0);
  EXPECT_EQ(FakeWakes.load(), 6) << "every event wakes a waiting loop, a pointer move too";
  EXPECT_EQ(RecordedInputWaiting(), 1);

  // The key pressed and released within the busy stretch is seen by one frame; its release, and what
  // came after it, wait for that frame's end.
  EndFrameInput();
  EXPECT_EQ(App.KeyState[65], 1);
  EXPECT_EQ(App.KeyState[66], 1);
  EXPECT_EQ(App.ClickFlag, 0);
  EXPECT_EQ(RecordedInputWaiting(), 1);

  EndFrameInput();
  EXPECT_EQ(App.KeyState[65], 0) << "a held key is seen once per key-down";
  EXPECT_EQ(App.KeyState[66], 0);
  EXPECT_EQ(App.KeyState[67], 0);
  EXPECT_EQ(App.ClickFlag, 1);
  EXPECT_EQ(App.ClickStamp, 100);
  EXPECT_EQ(RecordedInputWaiting(), 0);

  // Nothing new recorded: the next end of frame clears what this one set.
  EndFrameInput();
  EXPECT_EQ(App.ClickFlag, 0);
}

TEST_F(RecordedInputTest, ClicksRecordedBeforeAnEndOfFrameCountInThatFrameForTheDebounce) {
  // Recorded during frame 20, applied at its end: the debounce compares with frame 20, as the hooks did
  // when they ran inside that frame's dispatch.
  App.FrameCounter = 13;
  RecordHookEvent(MessageRightDown, -1);
  EndFrameInput();
  EXPECT_EQ(App.ClickStamp, 13);
  App.FrameCounter = 20;
  RecordHookEvent(MessageRightUp, -1);
  RecordHookEvent(MessageRightDown, -1);
  EndFrameInput();
  EXPECT_EQ(App.ClickFlag, 0) << "within 12 frames of the last accepted press";
  App.FrameCounter = 26;
  RecordHookEvent(MessageRightDown, -1);
  EndFrameInput();
  EXPECT_EQ(App.ClickFlag, 1);
  EXPECT_EQ(App.ClickStamp, 26);
}

}  // namespace
