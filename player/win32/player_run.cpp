#include "player/win32/player_run.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <new>

#include "common/launch_keyword.h"
#include "player/launch_protocol.h"
#include "player/play_state_latch.h"
#include "player/win32/com_holders.h"
#include "player/win32/player_module.h"
#include "player/win32/resource_ids.h"
#include "player/win32/wmp_host.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is shared between wchar_t and char16_t");

void RunMessageLoop(CWMPHost& host, int32_t loop_flag) {
  MSG message;
  // GetMessageW returns -1 on an error (for instance an invalid window filter); that ends the loop too,
  // where looping on would spin forever.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (TakeReplayRequest(loop_flag)) host.OpenMedia();
  }
}

int RunPlayer(HINSTANCE instance, const wchar_t* command_line) {
  // 1.-4. the launch protocol; without the keyword nothing else runs (no COM, no window)
  std::unique_ptr<TokenTable> tokens(new (std::nothrow) TokenTable);
  if (!tokens) return 0;
  const char16_t* arguments = ArgumentsAfterProgramName(reinterpret_cast<const char16_t*>(command_line));
  const LaunchArguments launch = ReadLaunchArguments(arguments, *tokens);
  if (!launch.accepted) return 0;

  // 5.-8. COM, the module, the common controls and the resources (results deliberately ignored: the
  // window works without the menu, and icon 204 does not exist, so the class gets the default icon)
  ComApartment apartment;
  PlayerModule.init(instance, PlayerLibraryId);
  InitCommonControls();
  HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_PLAYER_MENU));
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PLAYER_ICON));

  {
    // 9.-11. the window object, its path and the replay flag
    CWMPHost host;
    std::memcpy(host.mediaPath, tokens->slot[1], sizeof(host.mediaPath));
    static_assert(sizeof(host.mediaPath) == sizeof(tokens->slot[1]), "path slot and mediaPath match");

    // 12.-13. the window; its creation handler builds the control and connects the sink
    CWMPHost::setClassIcon(icon);
    const RECT default_place = {static_cast<LONG>(CW_USEDEFAULT), 0, 0, 0};
    const HWND window = host.create(GetDesktopWindow(), default_place,
                                    reinterpret_cast<const wchar_t*>(PlayerWindowTitleUtf16), 0, 0, menu);
    if (window != nullptr) {
      // 14.-15. show, play, and run until the window is gone (or the control's set-up failed)
      ShowWindow(window, SW_SHOWNORMAL);
      host.OpenMedia();
      RunMessageLoop(host, launch.loopFlag);
    } else if (menu != nullptr) {
      DestroyMenu(menu);   // never attached to a window, so still ours
    }
    // Leaving the scope destroys the window if the loop ended while it still stood (a failed control
    // set-up) and releases every interface: all of it while COM is still initialised.
  }

  // Teardown: the module, then COM (the apartment holder's destructor).
  PlayerModule.term();
  return 0;
}
