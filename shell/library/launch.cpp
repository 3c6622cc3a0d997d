// Placeholder bodies until this part is built.
#include "shell/library/launch.h"

void LaunchPlayer() {}
void PlacePlayerWindow() {}
void OpenOnClick() {}
void OpenExplorer() {}
int SelectedEntryIsPlayable() { return 0; }
