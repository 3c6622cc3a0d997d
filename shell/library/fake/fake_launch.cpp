// Placeholder bodies until this part is built.
#include "shell/library/launch.h"

int RunProgram(const char*, const char*) { return 0; }
int PlaceWindowByTitle(const char*, int, int, int, int) { return 0; }
