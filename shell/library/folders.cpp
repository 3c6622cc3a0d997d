// Placeholder bodies until this part is built.
#include "shell/library/folders.h"

int ScanFolder() { return 0; }
void HandleClick() {}
void ShowSelectedPicture() {}
void GoUp() {}
void EnterFolder(int) {}
void PickFolder() {}
