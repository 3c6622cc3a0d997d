/*
 * Ties a C++ object to a window through the window procedure. createWindow registers the class if
 * needed and passes the object as the creation parameter; windowProcedure stores it in the
 * window's user data at WM_NCCREATE and from then on offers messages to the object's
 * processWindowMessage, with DefWindowProcW for the rest. WM_NCDESTROY breaks the tie and then
 * calls onFinalMessage.
 */
#include "player/win32/window_impl.h"

#include <cstdio>

#include "player/win32/player_module.h"

WindowImpl::~WindowImpl() = default;

void WindowImpl::onFinalMessage(HWND) {}

ATOM WindowImpl::registerClass(WindowClassInfo& info) {
  // A failed registration leaves atom at 0, so the next creation tries again; after a success,
  // later changes to info no longer reach the class.
  if (info.atom != 0) return info.atom;

  // 1. the generated name; ASCII, so it is formatted narrow and widened character by character
  constexpr int name_capacity = static_cast<int>(sizeof(info.name) / sizeof(info.name[0]));
  char narrow[name_capacity];
  const int written = std::snprintf(narrow, sizeof(narrow), "ATL:%p", static_cast<void*>(&info));
  if (written <= 0 || written >= name_capacity) return 0;
  // Running up to and including index written copies the terminator too; the check above keeps
  // that index at 31 or less.
  for (int i = 0; i <= written; ++i) info.name[i] = static_cast<wchar_t>(narrow[i]);

  // 2. the class
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.style = info.style;
  window_class.lpfnWndProc = windowProcedure;
  window_class.hInstance = PlayerModule.instance();
  window_class.hIcon = info.icon;
  window_class.hCursor = info.cursor != nullptr ? info.cursor : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  window_class.hbrBackground = info.background;
  window_class.lpszClassName = info.name;
  info.atom = RegisterClassExW(&window_class);
  return info.atom;
}

HWND WindowImpl::createWindow(WindowClassInfo& info, HWND parent, const RECT& rect, const wchar_t* title,
                              DWORD style, DWORD ex_style, HMENU menu) {
  if (windowHandle != nullptr) return nullptr;   // one window per object
  const ATOM atom = registerClass(info);
  if (atom == 0) return nullptr;
  // With the default position the size is the default too (right - left would overflow).
  const bool default_place = rect.left == static_cast<LONG>(CW_USEDEFAULT);
  // Left 100 and right 500 give a width of 400; with a default width, Windows ignores the height.
  const int width = default_place ? static_cast<int>(CW_USEDEFAULT) : static_cast<int>(rect.right - rect.left);
  const int height = default_place ? 0 : static_cast<int>(rect.bottom - rect.top);
  return CreateWindowExW(ex_style, MAKEINTATOM(atom), title, style, rect.left, rect.top, width, height, parent,
                         menu, PlayerModule.instance(), this);
}

LRESULT CALLBACK WindowImpl::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* creating = static_cast<WindowImpl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    // Set before CreateWindowExW returns, so that handlers running during creation can already use
    // handle().
    creating->windowHandle = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
  }
  auto* self = reinterpret_cast<WindowImpl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);

  LRESULT result = 0;
  // WM_NCDESTROY bypasses the message map, so a derived class cannot stop the detaching below.
  if (message != WM_NCDESTROY && self->processWindowMessage(window, message, wparam, lparam, result)) {
    return result;
  }
  result = DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // The window is gone: detach the object before its final hook, which may end the program.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->windowHandle = nullptr;
    self->onFinalMessage(window);
  }
  return result;
}
