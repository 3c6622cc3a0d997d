// The media control's interface identifiers are declared in <wmp.h> but not defined in libuuid; this is
// the one file that instantiates them (and the host interface's identifier declared in control_host.h).
#include <windows.h>
#include <ole2.h>
#include <initguid.h>
#include <wmp.h>

#include "player/win32/control_host.h"
