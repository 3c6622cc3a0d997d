#pragma once
// A small window-class wrapper: a C++ object behind one top-level window, with a virtual message map
// and a hook that runs after the window's last message.
//
// Each derived class owns one WindowClassInfo (a static); the class is registered on the first create()
// under a generated name "ATL:<address of the info>", so every wrapper class gets its own window class.
// The object pointer travels to the window procedure through the creation parameter and is kept in the
// window's user data from WM_NCCREATE on; messages sent before that (WM_GETMINMAXINFO) get the default.
#include <windows.h>

struct WindowClassInfo {
  UINT style;
  HCURSOR cursor;      // null: the arrow
  HBRUSH background;
  HICON icon;          // may be set until the first create()
  ATOM atom;           // 0 until registered
  wchar_t name[32];
};

class WindowImpl {
 public:
  WindowImpl() = default;
  WindowImpl(const WindowImpl&) = delete;
  WindowImpl& operator=(const WindowImpl&) = delete;

  // The message map: returns true when the message was handled, with its result in `result`; anything
  // not handled goes to the default window procedure.
  virtual bool processWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    LRESULT& result) = 0;
  virtual ~WindowImpl();
  // Called after WM_NCDESTROY, when the handle is already cleared.
  virtual void onFinalMessage(HWND window);

  HWND handle() const { return windowHandle; }

 protected:
  // Registers `info`'s class on first use and creates the window. A rectangle whose left is
  // CW_USEDEFAULT asks for the default position and size.
  HWND createWindow(WindowClassInfo& info, HWND parent, const RECT& rect, const wchar_t* title, DWORD style,
                    DWORD ex_style, HMENU menu);

 private:
  static ATOM registerClass(WindowClassInfo& info);
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND windowHandle = nullptr;
};
