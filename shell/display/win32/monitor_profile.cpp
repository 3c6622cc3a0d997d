// The monitor's colour profile as Windows names it for the shell's window. GetICMProfile answers for the
// device context's monitor; under Wine it names a profile file that the prefix may not hold, and the caller
// then falls back to sRGB as for any file it cannot read.
#include <windows.h>

#include "shell/app/app_state.h"
#include "shell/display/display.h"

int MonitorProfilePath(char* path, int capacity) {
  if (!path || capacity <= 0 || !App.DeviceContext) return 0;
  DWORD length = static_cast<DWORD>(capacity);
  // The call fails when the name does not fit (length then says what it needs): no profile, rather than a cut
  // name that might be another file.
  if (!GetICMProfileA(static_cast<HDC>(App.DeviceContext), &length, path)) return 0;
  path[capacity - 1] = '\0';
  return path[0] ? 1 : 0;
}
