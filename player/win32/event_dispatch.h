#pragma once
// The media control's event sink, and the small reference-counted wrapper every COM object of the
// player is created through.
//
// The control reports its events through one of two connection points: the vtable interface
// IWMPEvents (Windows offers it) or the dispatch interface _WMPOCXEvents (the only one Wine offers; the
// events then arrive through IDispatch::Invoke). The sink serves both faces of one object.
#include <windows.h>
#include <ole2.h>
#include <wmp.h>

#include <new>

// COM object wrapper: supplies QueryInterface, AddRef and Release for `Base` (which provides
// internalQueryInterface) and deletes the object once, when its count drops to 0. The count is a plain
// integer: every caller lives on the player's one thread (single-threaded apartment).
template <typename Base>
class ComObject final : public Base {
 public:
  // Creates an object with count 0; the caller takes the first reference. Fails only for lack of memory.
  static HRESULT CreateInstance(ComObject** out) {
    if (out == nullptr) return E_POINTER;
    *out = new (std::nothrow) ComObject();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return this->internalQueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++referenceCount); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG remaining = --referenceCount;
    if (remaining == 0) delete this;
    return static_cast<ULONG>(remaining);
  }

 private:
  ComObject() = default;
  ~ComObject() override = default;
  LONG referenceCount = 0;
};

class CWMPEventDispatch : public IWMPEvents, public _WMPOCXEvents {
 public:
  // IWMPEvents, in the interface's published order. Only PlayStateChange does anything: it latches the
  // end of the media for the message loop's replay check.
  void STDMETHODCALLTYPE OpenStateChange(LONG state) override;
  void STDMETHODCALLTYPE PlayStateChange(LONG state) override;
  void STDMETHODCALLTYPE AudioLanguageChange(LONG lang) override;
  void STDMETHODCALLTYPE StatusChange() override;
  void STDMETHODCALLTYPE ScriptCommand(BSTR type, BSTR param) override;
  void STDMETHODCALLTYPE NewStream() override;
  void STDMETHODCALLTYPE Disconnect(LONG result) override;
  void STDMETHODCALLTYPE Buffering(VARIANT_BOOL start) override;
  void STDMETHODCALLTYPE Error() override;
  void STDMETHODCALLTYPE Warning(LONG warning, LONG param, BSTR description) override;
  void STDMETHODCALLTYPE EndOfStream(LONG result) override;
  void STDMETHODCALLTYPE PositionChange(double old_position, double new_position) override;
  void STDMETHODCALLTYPE MarkerHit(LONG marker) override;
  void STDMETHODCALLTYPE DurationUnitChange(LONG duration) override;
  void STDMETHODCALLTYPE CdromMediaChange(LONG num) override;
  void STDMETHODCALLTYPE PlaylistChange(IDispatch* playlist, WMPPlaylistChangeEventType change) override;
  void STDMETHODCALLTYPE CurrentPlaylistChange(WMPPlaylistChangeEventType change) override;
  void STDMETHODCALLTYPE CurrentPlaylistItemAvailable(BSTR item) override;
  void STDMETHODCALLTYPE MediaChange(IDispatch* item) override;
  void STDMETHODCALLTYPE CurrentMediaItemAvailable(BSTR name) override;
  void STDMETHODCALLTYPE CurrentItemChange(IDispatch* media) override;
  void STDMETHODCALLTYPE MediaCollectionChange() override;
  void STDMETHODCALLTYPE MediaCollectionAttributeStringAdded(BSTR name, BSTR val) override;
  void STDMETHODCALLTYPE MediaCollectionAttributeStringRemoved(BSTR name, BSTR val) override;
  void STDMETHODCALLTYPE MediaCollectionAttributeStringChanged(BSTR name, BSTR old_val, BSTR new_val) override;
  void STDMETHODCALLTYPE PlaylistCollectionChange() override;
  void STDMETHODCALLTYPE PlaylistCollectionPlaylistAdded(BSTR name) override;
  void STDMETHODCALLTYPE PlaylistCollectionPlaylistRemoved(BSTR name) override;
  void STDMETHODCALLTYPE PlaylistCollectionPlaylistSetAsDeleted(BSTR name, VARIANT_BOOL deleted) override;
  void STDMETHODCALLTYPE ModeChange(BSTR mode_name, VARIANT_BOOL value) override;
  void STDMETHODCALLTYPE MediaError(IDispatch* media) override;
  void STDMETHODCALLTYPE OpenPlaylistSwitch(IDispatch* item) override;
  void STDMETHODCALLTYPE DomainChange(BSTR domain) override;
  void STDMETHODCALLTYPE SwitchedToPlayerApplication() override;
  void STDMETHODCALLTYPE SwitchedToControl() override;
  void STDMETHODCALLTYPE PlayerDockedStateChange() override;
  void STDMETHODCALLTYPE PlayerReconnect() override;
  void STDMETHODCALLTYPE Click(short button, short shift_state, LONG x, LONG y) override;
  void STDMETHODCALLTYPE DoubleClick(short button, short shift_state, LONG x, LONG y) override;
  void STDMETHODCALLTYPE KeyDown(short keycode, short shift_state) override;
  void STDMETHODCALLTYPE KeyPress(short ascii) override;
  void STDMETHODCALLTYPE KeyUp(short keycode, short shift_state) override;
  void STDMETHODCALLTYPE MouseDown(short button, short shift_state, LONG x, LONG y) override;
  void STDMETHODCALLTYPE MouseMove(short button, short shift_state, LONG x, LONG y) override;
  void STDMETHODCALLTYPE MouseUp(short button, short shift_state, LONG x, LONG y) override;

  // IDispatch (the _WMPOCXEvents face). No type information: the control calls Invoke with the
  // event's DISPID directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT name_count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

 protected:
  CWMPEventDispatch() = default;
  virtual ~CWMPEventDispatch() = default;

  // The interface map, in lookup order: _WMPOCXEvents -> dispatch face, IWMPEvents -> event face,
  // IDispatch -> dispatch face, IUnknown -> dispatch face (the first entry's). A found face is returned
  // with one added reference.
  HRESULT internalQueryInterface(REFIID iid, void** out);
};

using CWMPEventSink = ComObject<CWMPEventDispatch>;
