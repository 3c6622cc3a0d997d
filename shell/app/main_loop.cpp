// Placeholder bodies until this part is built.
#include "shell/app/shell.h"
#include "shell/app/app_state.h"
void MainLoop() {}
int RunFrame() { return 0; }
void ApplyLayout(int) {}
