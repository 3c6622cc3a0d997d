// Placeholder bodies until this part is built.
#include "shell/render/screens.h"

void DrawThumbnailGrid() {}
void PageForward() {}
void PageBack() {}
