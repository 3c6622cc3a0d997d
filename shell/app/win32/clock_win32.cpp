// The runtime library's clock: msvcrt's _strtime and _strdate, local time, always 8 characters and the
// terminator ("HH:MM:SS" on a 24-hour clock, "MM/DD/YY" whatever the user's locale says).
#include <windows.h>
#include <time.h>

#include "shell/app/clock.h"

void ReadClockTime(char out[9]) { _strtime(out); }
void ReadClockDate(char out[9]) { _strdate(out); }

int MillisecondsToNextSecond() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return 1000 - now.wMilliseconds;
}
