#pragma once
// The clock and date of the status bar.

// ---- Implemented per platform: the runtime's _strtime ("HH:MM:SS") and _strdate ("MM/DD/YY") ----
void ReadClockTime(char out[9]);
void ReadClockDate(char out[9]);
