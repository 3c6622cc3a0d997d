#pragma once
// The ActiveX control host: a child window class named "AtlAxWin90" whose windows each carry one OLE
// container site. A control is created in such a window by its class-identifier string through the
// window's host interface, and the site keeps it in-place active and sized to the window.
//
//   RegisterControlHostClasses();                       // once per process; later calls do nothing
//   HWND host = CreateWindowExW(WS_EX_CLIENTEDGE, L"AtlAxWin90", nullptr, WS_CHILD | WS_VISIBLE, ...);
//   ComPtr<IAxWinHostWindow> site;  GetControlHost(host, site.put());
//   site->CreateControl(clsid_string, host, nullptr);
//   site->QueryControl(IID_IWMPPlayer, ...);
//
// Destroying the window deactivates and closes the control and releases the site's references.
#include <windows.h>
#include <ole2.h>

// The host interface of an "AtlAxWin90" window, in the published layout of its methods.
// {B6EA2050-048A-11D1-82B9-00C04FB9942E}
DEFINE_GUID(IID_IAxWinHostWindow, 0xb6ea2050, 0x048a, 0x11d1, 0x82, 0xb9, 0x00, 0xc0, 0x4f, 0xb9, 0x94, 0x2e);

struct IAxWinHostWindow : public IUnknown {
  // Creates the control named by `control_name` (a class-identifier string such as "{6BF5...}", or a
  // ProgID) in `window`, which must be this host's window; `stream` is an optional saved state.
  virtual HRESULT STDMETHODCALLTYPE CreateControl(LPCOLESTR control_name, HWND window, IStream* stream) = 0;
  // As CreateControl, and also returns the control's IUnknown. Advising an event sink through this call
  // is not supported (`advise_sink` must be null).
  virtual HRESULT STDMETHODCALLTYPE CreateControlEx(LPCOLESTR control_name, HWND window, IStream* stream,
                                                    IUnknown** control, REFIID advise_iid,
                                                    IUnknown* advise_sink) = 0;
  // Not supported: E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE AttachControl(IUnknown* control, HWND window) = 0;
  // Queries the hosted control for `iid`; E_NOINTERFACE (and a null result) when there is no control.
  virtual HRESULT STDMETHODCALLTYPE QueryControl(REFIID iid, void** out) = 0;
  // Not supported: E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE SetExternalDispatch(IDispatch* external) = 0;
  // Not supported: E_NOTIMPL. (The parameter is a UI-handler dispatch interface.)
  virtual HRESULT STDMETHODCALLTYPE SetExternalUIHandler(IDispatch* handler) = 0;
};

constexpr wchar_t ControlHostClassName[] = L"AtlAxWin90";
constexpr wchar_t LicensedControlHostClassName[] = L"AtlAxWinLic90";

// Registers "AtlAxWin90" and "AtlAxWinLic90" (the same host; licensed creation is not needed here) and
// the window messages "WM_ATLGETHOST" and "WM_ATLGETCONTROL". Runs once per process; returns false when
// a class could not be registered.
bool RegisterControlHostClasses();

// The host interface of an "AtlAxWin90" window, with one reference for the caller.
HRESULT GetControlHost(HWND host_window, IAxWinHostWindow** out);

// The IUnknown of the control hosted in an "AtlAxWin90" window, with one reference for the caller.
HRESULT GetHostedControl(HWND host_window, IUnknown** out);
