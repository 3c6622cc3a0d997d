#include "player/win32/wmp_host.h"

#include <cwchar>

#include "player/win32/control_host.h"
#include "player/win32/event_dispatch.h"
#include "player/win32/player_module.h"
#include "player/win32/resource_ids.h"

namespace {

constexpr wchar_t MediaControlClassId[] = L"{6BF52A52-394A-11d3-B153-00C04F79FAA6}";

WindowClassInfo HostClassInfo = {
    0,                                   // class style
    nullptr,                             // the arrow cursor
    reinterpret_cast<HBRUSH>(COLOR_SCROLLBAR + 1),  // value 1; never painted (WM_ERASEBKGND returns 1)
    nullptr,                             // icon, set by the entry point
    0,
    {},
};

void ShowErrorBox(const wchar_t* text, const wchar_t* caption) {
  MessageBoxW(nullptr, text, caption, MB_ICONERROR);
}

ErrorBoxFunction CurrentErrorBox = ShowErrorBox;

}  // namespace

const wchar_t PlayerCreditsText[] =
    L"Media playback by the Windows Media Player control.\r"
    L"The control, its decoders and its display are the work of its maker.\r"
    L"\r"
    L"Kelvo video and audio player\r"
    L"by The Kelvo developers";

ErrorBoxFunction SetErrorBoxFunction(ErrorBoxFunction show) {
  const ErrorBoxFunction previous = CurrentErrorBox;
  CurrentErrorBox = show != nullptr ? show : ShowErrorBox;
  return previous;
}

bool ReportIfFailed(HRESULT hr) {
  if (hr >= 0) return false;
  wchar_t text[1024];
  const int written = _snwprintf(text, 1024, L"Error code = %08X", static_cast<unsigned>(hr));
  if (written < 0 || written >= 1024) text[0] = L'\0';   // cannot happen for one number; never unterminated
  CurrentErrorBox(text, L"Error");
  return true;
}

CWMPHost::CWMPHost() {
  mediaPath[0] = L'\0';
  RegisterControlHostClasses();
}

CWMPHost::~CWMPHost() {
  if (handle() != nullptr) DestroyWindow(handle());
  releaseControl();
}

void CWMPHost::setClassIcon(HICON icon) { HostClassInfo.icon = icon; }

HWND CWMPHost::create(HWND parent, const RECT& rect, const wchar_t* title, DWORD style, DWORD ex_style,
                      HMENU menu) {
  return createWindow(HostClassInfo, parent, rect, title, style != 0 ? style : DefaultStyle,
                      ex_style != 0 ? ex_style : DefaultExStyle, menu);
}

int CWMPHost::OpenMedia() {
  if (!player) return 0;
  BstrHolder url(mediaPath);
  // An empty path is a valid URL value (it plays nothing); only a failed allocation has no BSTR.
  ReportIfFailed(url.ok() ? player->put_URL(url.get()) : E_OUTOFMEMORY);
  return 0;
}

bool CWMPHost::processWindowMessage(HWND, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_CREATE:
      result = onCreate();
      return true;
    case WM_DESTROY:
      onDestroy();
      return false;   // the default processing follows
    case WM_SIZE:
      onSize();
      return true;
    case WM_ERASEBKGND:
      result = 1;     // the control covers the client area; erasing would only flicker
      return true;
    case WM_CONTEXTMENU:
      result = onContextMenu(message, wparam, lparam);
      return true;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ID_PLAYER_EXIT:
          DestroyWindow(handle());
          return true;
        case ID_PLAYER_ABOUT:
          onAbout();
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

void CWMPHost::onFinalMessage(HWND) { PostQuitMessage(0); }

LRESULT CWMPHost::onCreate() {
  // Locals released at either end, in reverse order of their declaration.
  ComPtr<IAxWinHostWindow> host;
  ComPtr<IUnknown> sink;
  ComPtr<IConnectionPointContainer> container;

  // 1.-3.
  RegisterControlHostClasses();
  adviseCookie = 0;
  RECT client;
  GetClientRect(handle(), &client);

  // 4. the host child over the client area; without it there is nothing to show (no box)
  hostWindow = CreateWindowExW(WS_EX_CLIENTEDGE, ControlHostClassName, nullptr, 0x52000000, client.left,
                               client.top, client.right - client.left, client.bottom - client.top, handle(),
                               nullptr, PlayerModule.instance(), nullptr);
  bool failed = hostWindow == nullptr;

  // 5. the start position; the resulting WM_SIZE fits the host child
  if (!failed) MoveWindow(handle(), 100, 100, 400, 400, TRUE);

  // 6. the host interface
  if (!failed) failed = ReportIfFailed(GetControlHost(hostWindow, host.put()));

  // 7. the control, by its class identifier
  if (!failed) {
    BstrHolder class_id(MediaControlClassId);
    failed = ReportIfFailed(class_id.ok() ? host->CreateControl(class_id.get(), hostWindow, nullptr)
                                          : E_OUTOFMEMORY);
  }

  // 8. its player interface
  if (!failed) failed = ReportIfFailed(host->QueryControl(IID_IWMPPlayer, player.putVoid()));

  // 9. the event sink, with one reference held here
  if (!failed) {
    CWMPEventSink* created = nullptr;
    failed = ReportIfFailed(CWMPEventSink::CreateInstance(&created));
    if (!failed) {
      created->AddRef();
      sink.attach(static_cast<_WMPOCXEvents*>(created));
    }
  }

  // 10. the control's connection points
  if (!failed) failed = ReportIfFailed(player->QueryInterface(IID_IConnectionPointContainer, container.putVoid()));

  // 11. the vtable events if offered (Windows), else the dispatch events (the only ones under Wine);
  //     only the second failure is worth a box
  if (!failed && FAILED(container->FindConnectionPoint(IID_IWMPEvents, connectionPoint.put()))) {
    failed = ReportIfFailed(container->FindConnectionPoint(IID__WMPOCXEvents, connectionPoint.put()));
  }

  // 12. connect; from here on the control holds the sink
  if (!failed) failed = ReportIfFailed(connectionPoint->Advise(sink.get(), &adviseCookie));

  // 13. either end returns 0 so that the window exists; a failure also ends the message loop
  if (failed) PostQuitMessage(0);
  return 0;
}

void CWMPHost::onDestroy() { releaseControl(); }

void CWMPHost::releaseControl() {
  // 1. disconnect the sink (the control's release of it deletes it)
  if (connectionPoint) {
    if (adviseCookie != 0) connectionPoint->Unadvise(adviseCookie);
    adviseCookie = 0;
    connectionPoint.reset();
  }
  // 2. stop the media and let the control go
  if (player) {
    player->close();
    player.reset();
  }
}

void CWMPHost::onSize() {
  if (hostWindow == nullptr) return;
  RECT client;
  GetClientRect(handle(), &client);
  MoveWindow(hostWindow, client.left, client.top, client.right, client.bottom, TRUE);
}

LRESULT CWMPHost::onContextMenu(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT forwarded_result = 0;
  if (!player) return forwarded_result;
  ComPtr<IOleInPlaceObjectWindowless> windowless;
  if (SUCCEEDED(player->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless.putVoid()))) {
    windowless->OnWindowMessage(message, wparam, lparam, &forwarded_result);
  }
  return forwarded_result;
}

void CWMPHost::onAbout() { MessageBoxW(handle(), PlayerCreditsText, L"Copyright", MB_OK); }
