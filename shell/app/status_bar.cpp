// Placeholder bodies until this part is built.
#include "shell/app/status_bar.h"

void DrawCursorCross() {}
void DrawStatusBar() {}
