#pragma once
// The clock and date of the status bar.
#include <cstddef>

// ---- Implemented per platform: the runtime's _strtime ("HH:MM:SS", 24-hour) and _strdate ("MM/DD/YY") ----
void ReadClockTime(char out[9]);
void ReadClockDate(char out[9]);
// Milliseconds (1 to 1000) until the clock's next second begins.
int MillisecondsToNextSecond();

// ---- Implemented once (clock.cpp) ----
constexpr size_t ClockTextBytes = 32;

// "HH:MM:SS" (24-hour) to "hh:mm:ss" on a 12-hour dial with no morning/afternoon mark: 00 becomes 12 and
// 13..23 become 01..11. The text is split at ':', ' ', '-', ',', tab and line feed; missing fields read 0.
void TwelveHourTime(const char* time_string, char* out, size_t out_bytes);
// "MM/DD/YY" to "DD/MM/YY": split at ':', '/', ' ', '-', ',', tab and line feed, then day, month, year.
// Missing fields are empty.
void DayFirstDate(const char* date_string, char* out, size_t out_bytes);
// The text the status bar shows for a clock mode: 1 the time on the 12-hour dial, 2 the date day first,
// any other mode nothing (an empty text).
void FormatShownClock(int mode, char* out, size_t out_bytes);
