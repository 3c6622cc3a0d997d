#include "player/win32/control_host.h"

#include <ocidl.h>

#include <initializer_list>
#include <new>

#include "player/win32/com_holders.h"

namespace {

UINT GetHostMessage = 0;      // "WM_ATLGETHOST": returns the site's host interface (no added reference)
UINT GetControlMessage = 0;   // "WM_ATLGETCONTROL": returns the control's IUnknown (no added reference)

// The container side of one hosted control: client site, in-place site (with the extended form, which
// Wine's media control requires before it activates in place), in-place frame and host interface, all
// served by one object with one reference count. IOleWindow is reached through both the site and the
// frame; both answer with the host window.
class ControlSite final : public IOleClientSite,
                          public IOleInPlaceSiteEx,
                          public IOleInPlaceFrame,
                          public IAxWinHostWindow {
 public:
  explicit ControlSite(HWND window) : hostWindow(window) {}

  // Sizes the control to `rect` (host client coordinates).
  void resize(const RECT& rect) {
    if (inPlaceObject) inPlaceObject->SetObjectRects(&rect, &rect);
  }

  // Deactivates, closes and releases the control. The site stays usable for another CreateControl.
  void destroyControl() {
    if (inPlaceObject) {
      inPlaceObject->InPlaceDeactivate();
      inPlaceObject.reset();
    }
    if (oleObject) {
      oleObject->Close(OLECLOSE_NOSAVE);
      oleObject->SetClientSite(nullptr);
      oleObject.reset();
    }
    control.reset();
  }

  IUnknown* hostedControl() const { return control.get(); }

  // --- IUnknown ---
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    IUnknown* face = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
      face = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite) ||
               IsEqualIID(iid, IID_IOleInPlaceSiteEx)) {
      face = static_cast<IOleInPlaceSiteEx*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
      face = static_cast<IOleInPlaceFrame*>(this);
    } else if (IsEqualIID(iid, IID_IAxWinHostWindow)) {
      face = static_cast<IAxWinHostWindow*>(this);
    }
    *out = face;
    if (face == nullptr) return E_NOINTERFACE;
    face->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++referenceCount); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG remaining = --referenceCount;
    if (remaining == 0) delete this;
    return static_cast<ULONG>(remaining);
  }

  // --- IOleClientSite --- (no document behind the site: nothing to save, no moniker, no container)
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // --- IOleWindow ---
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (out == nullptr) return E_POINTER;
    *out = hostWindow;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // --- IOleInPlaceSite ---
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             LPRECT position, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO frame_info) override {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        frame_info == nullptr) {
      return E_POINTER;
    }
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;
    GetClientRect(hostWindow, position);
    *clip = *position;
    frame_info->cb = sizeof(OLEINPLACEFRAMEINFO);
    frame_info->fMDIApp = FALSE;
    frame_info->hwndFrame = GetAncestor(hostWindow, GA_ROOT);
    frame_info->haccel = nullptr;
    frame_info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT rect) override {
    if (rect == nullptr) return E_POINTER;
    resize(*rect);
    return S_OK;
  }

  // --- IOleInPlaceSiteEx ---
  HRESULT STDMETHODCALLTYPE OnInPlaceActivateEx(BOOL* no_redraw, DWORD) override {
    if (no_redraw != nullptr) *no_redraw = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivateEx(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestUIActivate() override { return S_OK; }

  // --- IOleInPlaceUIWindow --- (no toolbars or borders to negotiate)
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

  // --- IOleInPlaceFrame --- (the frame's own menu stays; the control merges nothing into it)
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // --- IAxWinHostWindow ---
  HRESULT STDMETHODCALLTYPE CreateControl(LPCOLESTR control_name, HWND window, IStream* stream) override {
    return CreateControlEx(control_name, window, stream, nullptr, IID_NULL, nullptr);
  }
  HRESULT STDMETHODCALLTYPE CreateControlEx(LPCOLESTR control_name, HWND window, IStream* stream,
                                            IUnknown** out, REFIID, IUnknown* advise_sink) override;
  HRESULT STDMETHODCALLTYPE AttachControl(IUnknown*, HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryControl(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!control) return E_NOINTERFACE;
    return control->QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE SetExternalDispatch(IDispatch*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExternalUIHandler(IDispatch*) override { return E_NOTIMPL; }

 private:
  ~ControlSite() { destroyControl(); }

  LONG referenceCount = 1;   // the host window's reference
  HWND hostWindow;
  ComPtr<IUnknown> control;
  ComPtr<IOleObject> oleObject;
  ComPtr<IOleInPlaceObject> inPlaceObject;
};

HRESULT ControlSite::CreateControlEx(LPCOLESTR control_name, HWND window, IStream* stream, IUnknown** out,
                                     REFIID, IUnknown* advise_sink) {
  if (out != nullptr) *out = nullptr;
  if (control_name == nullptr) return E_POINTER;
  if (window != hostWindow) return E_INVALIDARG;   // the site serves its own window only
  if (advise_sink != nullptr) return E_NOTIMPL;

  // 1. the class: a "{...}" identifier string, else a ProgID
  CLSID class_id;
  HRESULT hr = CLSIDFromString(control_name, &class_id);
  if (FAILED(hr)) hr = CLSIDFromProgID(control_name, &class_id);
  if (FAILED(hr)) return hr;

  // 2. one control per site: a new one replaces the old
  destroyControl();
  ComPtr<IOleObject> object;
  hr = CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object.putVoid());
  if (FAILED(hr)) return hr;

  // 3. site and initial state, in the order the control asks for
  DWORD misc_status = 0;
  object->GetMiscStatus(DVASPECT_CONTENT, &misc_status);
  const bool site_first = (misc_status & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (site_first) {
    hr = object->SetClientSite(this);
    if (FAILED(hr)) return hr;
  }
  ComPtr<IPersistStreamInit> persist;
  if (SUCCEEDED(object->QueryInterface(IID_IPersistStreamInit, persist.putVoid()))) {
    hr = stream != nullptr ? persist->Load(stream) : persist->InitNew();
  } else if (stream != nullptr) {
    hr = E_NOINTERFACE;   // a saved state was given but the control cannot read one
  }
  if (SUCCEEDED(hr) && !site_first) hr = object->SetClientSite(this);
  if (FAILED(hr)) {
    object->SetClientSite(nullptr);
    object->Close(OLECLOSE_NOSAVE);
    return hr;
  }

  // 4. activate in place over the whole host window
  RECT client;
  GetClientRect(hostWindow, &client);
  hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, hostWindow, &client);
  if (FAILED(hr)) {
    object->SetClientSite(nullptr);
    object->Close(OLECLOSE_NOSAVE);
    return hr;
  }

  // 5. keep what the host needs later: the control, its OLE object and its in-place sizing interface
  object->QueryInterface(IID_IUnknown, control.putVoid());
  object->QueryInterface(IID_IOleInPlaceObject, inPlaceObject.putVoid());
  oleObject.attach(object.get());
  oleObject->AddRef();
  resize(client);
  if (out != nullptr && control) {
    *out = control.get();
    (*out)->AddRef();
  }
  return S_OK;
}

ControlSite* SiteOf(HWND window) {
  return reinterpret_cast<ControlSite*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK ControlHostProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ControlSite* site = SiteOf(window);
  if (message == GetHostMessage && GetHostMessage != 0) {
    return reinterpret_cast<LRESULT>(site != nullptr ? static_cast<IAxWinHostWindow*>(site) : nullptr);
  }
  if (message == GetControlMessage && GetControlMessage != 0) {
    return reinterpret_cast<LRESULT>(site != nullptr ? site->hostedControl() : nullptr);
  }
  switch (message) {
    case WM_CREATE: {
      ControlSite* created = new (std::nothrow) ControlSite(window);
      if (created == nullptr) return -1;   // creation fails: CreateWindowEx returns null
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      return 0;
    }
    case WM_SIZE:
      if (site != nullptr) {
        RECT client;
        GetClientRect(window, &client);
        site->resize(client);
      }
      return 0;
    case WM_ERASEBKGND:
      // The control paints the whole client area while it is active; before that, the default erase.
      if (site != nullptr && site->hostedControl() != nullptr) return 1;
      break;
    case WM_DESTROY:
      if (site != nullptr) {
        // The control goes while its window still exists, since it may use it while closing.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        site->destroyControl();
        site->Release();
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Only our own host windows answer the two registered messages with pointers; another window could
// answer anything.
bool IsControlHostWindow(HWND window) {
  return IsWindow(window) &&
         GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(ControlHostProcedure);
}

}  // namespace

bool RegisterControlHostClasses() {
  static bool registered = false;
  if (registered) return true;

  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_DBLCLKS;
  window_class.lpfnWndProc = ControlHostProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));   // IDC_ARROW
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  for (const wchar_t* name : {ControlHostClassName, LicensedControlHostClassName}) {
    window_class.lpszClassName = name;
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  GetHostMessage = RegisterWindowMessageW(L"WM_ATLGETHOST");
  GetControlMessage = RegisterWindowMessageW(L"WM_ATLGETCONTROL");
  registered = GetHostMessage != 0 && GetControlMessage != 0;
  return registered;
}

HRESULT GetControlHost(HWND host_window, IAxWinHostWindow** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (GetHostMessage == 0 || !IsControlHostWindow(host_window)) return E_INVALIDARG;
  auto* host = reinterpret_cast<IAxWinHostWindow*>(SendMessageW(host_window, GetHostMessage, 0, 0));
  if (host == nullptr) return E_FAIL;
  host->AddRef();
  *out = host;
  return S_OK;
}

HRESULT GetHostedControl(HWND host_window, IUnknown** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (GetControlMessage == 0 || !IsControlHostWindow(host_window)) return E_INVALIDARG;
  auto* control = reinterpret_cast<IUnknown*>(SendMessageW(host_window, GetControlMessage, 0, 0));
  if (control == nullptr) return E_FAIL;
  control->AddRef();
  *out = control;
  return S_OK;
}
