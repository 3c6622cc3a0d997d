// Placeholder bodies until this part is built.
#include "shell/app/clock.h"
#include <cstring>

void ReadClockTime(char out[9]) { std::strcpy(out, "00:00:00"); }
void ReadClockDate(char out[9]) { std::strcpy(out, "01/01/24"); }
