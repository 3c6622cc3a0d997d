/*
 * Serves the clock functions of clock.h from settable variables, so the time stands still until a
 * setter or ResetFakeClock changes it.
 */
#include "shell/app/fake/fake_clock.h"

#include <cstdio>

#include "shell/app/clock.h"

namespace {
char FakeTime[9] = "00:00:00";
char FakeDate[9] = "01/01/24";
int FakeToNextSecond = 1000;
int FakeReads = 0;

void CopyClockText(char destination[9], const char* source) {
  // The limit of 9 counts the terminator, so a longer text is cut to 8 characters, and null is
  // stored as an empty text.
  std::snprintf(destination, 9, "%s", source ? source : "");
}
}  // namespace

void SetFakeClockTime(const char* time_string) { CopyClockText(FakeTime, time_string); }
void SetFakeClockDate(const char* date_string) { CopyClockText(FakeDate, date_string); }

void SetFakeMillisecondsToNextSecond(int milliseconds) { FakeToNextSecond = milliseconds; }

void ResetFakeClock() {
  FakeReads = 0;
  FakeToNextSecond = 1000;
  CopyClockText(FakeTime, "00:00:00");
  CopyClockText(FakeDate, "01/01/24");
}

int FakeClockReads() { return FakeReads; }

void ReadClockTime(char out[9]) {
  FakeReads++;
  CopyClockText(out, FakeTime);
}
void ReadClockDate(char out[9]) {
  FakeReads++;
  CopyClockText(out, FakeDate);
}
int MillisecondsToNextSecond() { return FakeToNextSecond; }
