#pragma once
// The player's top-level window: hosts the media control in an "AtlAxWin90" child that fills its client
// area, connects the event sink to the control, hands the media path to the control, and offers the
// "E&xit" and "About" commands. Destroying the window disconnects the sink and closes the control; its
// final message ends the message loop.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <wmp.h>

#include "player/win32/com_holders.h"
#include "player/win32/window_impl.h"

constexpr int MediaPathLength = 260;   // 259 characters and the terminator

class CWMPHost : public WindowImpl {
 public:
  static constexpr DWORD DefaultStyle = 0x16CF0000;    // overlapped window, clip children/siblings, visible
  static constexpr DWORD DefaultExStyle = 0x00040100;  // app window, window edge

  CWMPHost();
  // Destroys the window if it still exists (its WM_DESTROY releases the control) and releases whatever
  // is still held, so that nothing outlives the object.
  ~CWMPHost() override;

  // The window class's icon; set before the first create().
  static void setClassIcon(HICON icon);

  // Creates the window; styles 0 mean the defaults above. The creation handler builds the control and
  // moves the window to 100, 100, 400 x 400.
  HWND create(HWND parent, const RECT& rect, const wchar_t* title, DWORD style, DWORD ex_style, HMENU menu);

  // Gives mediaPath to the control as its URL (the control opens and plays it). Nothing without a
  // control. Returns 0.
  int OpenMedia();

  HWND hostWindow = nullptr;             // the "AtlAxWin90" child
  ComPtr<IWMPPlayer> player;
  ComPtr<IConnectionPoint> connectionPoint;
  DWORD adviseCookie = 0;                // 0: not advised
  wchar_t mediaPath[MediaPathLength];

 protected:
  bool processWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  void onFinalMessage(HWND window) override;

 private:
  LRESULT onCreate();
  void onDestroy();
  void onSize();
  LRESULT onContextMenu(UINT message, WPARAM wparam, LPARAM lparam);
  void onAbout();
  void releaseControl();
};

// For a negative HRESULT: shows "Error code = XXXXXXXX" in a box captioned "Error" with the error icon
// and no owner, and returns true after the box is closed. Otherwise returns false and shows nothing.
bool ReportIfFailed(HRESULT hr);

// Where ReportIfFailed's box goes. The default shows the message box; the Windows-side tests put a
// recorder here so that a failure is counted instead of blocking the test on a modal box.
using ErrorBoxFunction = void (*)(const wchar_t* text, const wchar_t* caption);
// Installs `show` (null restores the message box) and returns the previous function.
ErrorBoxFunction SetErrorBoxFunction(ErrorBoxFunction show);

// The credits text of the "About" box: two paragraphs of two lines, lines ended by "\r" alone and the
// paragraphs separated by an empty line.
extern const wchar_t PlayerCreditsText[];
