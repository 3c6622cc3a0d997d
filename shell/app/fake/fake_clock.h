#pragma once
// The native test double of the runtime clock: tests set the strings that _strtime and _strdate would give.

// Both keep at most 8 characters, as the runtime's 9-byte results do.
void SetFakeClockTime(const char* time_string);  // "HH:MM:SS", 24-hour
void SetFakeClockDate(const char* date_string);  // "MM/DD/YY"
// What MillisecondsToNextSecond reports (1000 after a reset).
void SetFakeMillisecondsToNextSecond(int milliseconds);
// Reads of the time or the date since the last reset.
int FakeClockReads();
// Back to 00:00:00 on 01/01/24.
void ResetFakeClock();
