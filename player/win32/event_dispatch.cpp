/*
 * Receives the media control's events and turns them into calls on one set of handler methods. A
 * source that holds the IWMPEvents face calls the handlers directly; one that holds the dispatch
 * face calls Invoke, which unpacks the argument array and calls the same handlers, so both paths
 * end in the same place. PlayStateChange is the one handler with an effect: it passes the state on
 * to LatchPlayState, and the rest have empty bodies. The object keeps no event data of its own,
 * and internalQueryInterface decides which face a caller gets.
 */
#include "player/win32/event_dispatch.h"

#include <wmpids.h>

#include "player/play_state_latch.h"

// --- interface map -------------------------------------------------------------------------------

HRESULT CWMPEventDispatch::internalQueryInterface(REFIID iid, void** out) {
  // Checked before anything else because *out is written on success and on failure alike.
  if (out == nullptr) return E_POINTER;
  IUnknown* face = nullptr;
  if (IsEqualIID(iid, IID__WMPOCXEvents)) {
    // The cast picks one of two base subobjects, each with its own vtable and its own IUnknown. A
    // direct cast from this to IUnknown* would be ambiguous, so each branch names the face it goes
    // through.
    face = static_cast<_WMPOCXEvents*>(this);
  } else if (IsEqualIID(iid, IID_IWMPEvents)) {
    // This pointer differs from the dispatch face's pointer, though both belong to the same object
    // and share one reference count.
    face = static_cast<IWMPEvents*>(this);
  } else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IUnknown)) {
    // IUnknown has to give the same pointer on every query, since COM callers compare IUnknown
    // pointers to tell whether two interfaces belong to one object. Changing the face used here
    // for only some queries would break that identity.
    face = static_cast<_WMPOCXEvents*>(this);
  }
  *out = face;
  // By now *out is already null, so a caller that asked for an unknown interface never sees a
  // stale pointer.
  if (face == nullptr) return E_NOINTERFACE;
  // The call is virtual and reaches the counter in ComObject. On a newly created object, whose
  // count is 0, a successful query therefore takes the first reference and makes it 1.
  face->AddRef();
  return S_OK;
}

// --- IWMPEvents ----------------------------------------------------------------------------------

void CWMPEventDispatch::PlayStateChange(LONG state) { LatchPlayState(static_cast<int32_t>(state)); }

// The other events have no effect on the player.
void CWMPEventDispatch::OpenStateChange(LONG) {}
// These bodies stay even though they are empty: the interface declares the methods pure virtual,
// so dropping one would leave the class abstract and ComObject could not create it.
void CWMPEventDispatch::AudioLanguageChange(LONG) {}
void CWMPEventDispatch::StatusChange() {}
void CWMPEventDispatch::ScriptCommand(BSTR, BSTR) {}
void CWMPEventDispatch::NewStream() {}
void CWMPEventDispatch::Disconnect(LONG) {}
void CWMPEventDispatch::Buffering(VARIANT_BOOL) {}
void CWMPEventDispatch::Error() {}
void CWMPEventDispatch::Warning(LONG, LONG, BSTR) {}
void CWMPEventDispatch::EndOfStream(LONG) {}
void CWMPEventDispatch::PositionChange(double, double) {}
void CWMPEventDispatch::MarkerHit(LONG) {}
void CWMPEventDispatch::DurationUnitChange(LONG) {}
void CWMPEventDispatch::CdromMediaChange(LONG) {}
void CWMPEventDispatch::PlaylistChange(IDispatch*, WMPPlaylistChangeEventType) {}
void CWMPEventDispatch::CurrentPlaylistChange(WMPPlaylistChangeEventType) {}
void CWMPEventDispatch::CurrentPlaylistItemAvailable(BSTR) {}
void CWMPEventDispatch::MediaChange(IDispatch*) {}
void CWMPEventDispatch::CurrentMediaItemAvailable(BSTR) {}
void CWMPEventDispatch::CurrentItemChange(IDispatch*) {}
void CWMPEventDispatch::MediaCollectionChange() {}
void CWMPEventDispatch::MediaCollectionAttributeStringAdded(BSTR, BSTR) {}
void CWMPEventDispatch::MediaCollectionAttributeStringRemoved(BSTR, BSTR) {}
void CWMPEventDispatch::MediaCollectionAttributeStringChanged(BSTR, BSTR, BSTR) {}
void CWMPEventDispatch::PlaylistCollectionChange() {}
void CWMPEventDispatch::PlaylistCollectionPlaylistAdded(BSTR) {}
void CWMPEventDispatch::PlaylistCollectionPlaylistRemoved(BSTR) {}
void CWMPEventDispatch::PlaylistCollectionPlaylistSetAsDeleted(BSTR, VARIANT_BOOL) {}
void CWMPEventDispatch::ModeChange(BSTR, VARIANT_BOOL) {}
void CWMPEventDispatch::MediaError(IDispatch*) {}
void CWMPEventDispatch::OpenPlaylistSwitch(IDispatch*) {}
void CWMPEventDispatch::DomainChange(BSTR) {}
void CWMPEventDispatch::SwitchedToPlayerApplication() {}
void CWMPEventDispatch::SwitchedToControl() {}
void CWMPEventDispatch::PlayerDockedStateChange() {}
void CWMPEventDispatch::PlayerReconnect() {}
void CWMPEventDispatch::Click(short, short, LONG, LONG) {}
void CWMPEventDispatch::DoubleClick(short, short, LONG, LONG) {}
void CWMPEventDispatch::KeyDown(short, short) {}
void CWMPEventDispatch::KeyPress(short) {}
void CWMPEventDispatch::KeyUp(short, short) {}
void CWMPEventDispatch::MouseDown(short, short, LONG, LONG) {}
void CWMPEventDispatch::MouseMove(short, short, LONG, LONG) {}
void CWMPEventDispatch::MouseUp(short, short, LONG, LONG) {}

// --- IDispatch -----------------------------------------------------------------------------------

HRESULT CWMPEventDispatch::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT CWMPEventDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
// Nothing is written to ids, so a caller must go by the return code and already know the event's
// DISPID.
HRESULT CWMPEventDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

namespace {

// Reads an event's arguments out of DISPPARAMS. The array holds them in reverse: argument 0 (the
// method's first parameter) is the LAST element. Values are read from the variant's value field as the
// parameter's type, without looking at vt: Wine, for one, sends the play state as VT_UI4, whose bits
// are those of the LONG field.
class EventArguments {
 public:
  // Keeps a reference to the caller's structure, not a copy, so the reader must not outlive the
  // Invoke call that it serves.
  explicit EventArguments(const DISPPARAMS& params) : params(params) {}

  // An event is called only when all its arguments are there; a call with fewer must not read past
  // the array.
  bool has(UINT count) const { return count == 0 || (params.rgvarg != nullptr && params.cArgs >= count); }

  // None of these readers checks k. Call has(n) first with n greater than the highest k to be
  // read.
  LONG longAt(UINT k) const { return at(k).lVal; }
  // Reads only 16 bits of the value field. On little-endian Windows a small number stored as a
  // 32-bit integer still reads correctly: 5 in lVal gives 5 in iVal.
  short shortAt(UINT k) const { return at(k).iVal; }
  // Takes all eight bytes as a floating-point number, so unlike the integer readers it gives a
  // meaningful result only if the sender really stored a double.
  double doubleAt(UINT k) const { return at(k).dblVal; }
  // The string is borrowed: the sender of the event still owns it, so a handler that wants to keep
  // it must copy it and must not free it.
  BSTR bstrAt(UINT k) const { return at(k).bstrVal; }
  VARIANT_BOOL boolAt(UINT k) const { return at(k).boolVal; }
  // No reference is added; a handler that keeps the pointer past the call needs its own AddRef.
  IDispatch* dispatchAt(UINT k) const { return at(k).pdispVal; }
  // The number is cast without a range check, so a handler may receive a value that matches no
  // named enumerator.
  WMPPlaylistChangeEventType changeAt(UINT k) const {
    return static_cast<WMPPlaylistChangeEventType>(at(k).lVal);
  }

 private:
  // With cArgs = 3, k = 0 reads rgvarg[2] and k = 2 reads rgvarg[0]. The arithmetic is unsigned:
  // cArgs = 1 with k = 1 would wrap to a huge index instead of going negative, which is why has()
  // must come first.
  const VARIANT& at(UINT k) const { return params.rgvarg[params.cArgs - 1 - k]; }
  const DISPPARAMS& params;
};

}  // namespace

// The handler runs synchronously, before Invoke returns. The interface id, locale, flags and the
// three output parameters are ignored, and nothing is stored through the outputs.
HRESULT CWMPEventDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                  UINT*) {
  // 1. and 2. the only checked preconditions
  if (params == nullptr) return E_POINTER;
  // Named arguments come first in rgvarg and get their meaning from a separate id array, so the
  // purely positional indexing of EventArguments holds only when there are none.
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;

  // 3. route the event to the same method of the event face
  IWMPEvents* events = this;
  // Must follow the null check, since it dereferences params.
  const EventArguments a(*params);
  // Each case asks has() for exactly as many arguments as its handler takes. With too few the
  // event is dropped silently; the return value is the same either way, so the sender cannot tell
  // the difference.
  switch (id) {
    case DISPID_WMPCOREEVENT_OPENSTATECHANGE:
      if (a.has(1)) events->OpenStateChange(a.longAt(0));
      break;
    // Handlers without parameters need no has() test, and any arguments sent along are ignored.
    case DISPID_WMPCOREEVENT_STATUSCHANGE:
      events->StatusChange();
      break;
    // A play state of 3 sent as the single argument sits in rgvarg[0]; longAt(0) computes index 1
    // - 1 - 0 = 0 and PlayStateChange(3) follows.
    case DISPID_WMPCOREEVENT_PLAYSTATECHANGE:
      if (a.has(1)) events->PlayStateChange(a.longAt(0));
      break;
    case DISPID_WMPCOREEVENT_AUDIOLANGUAGECHANGE:
      if (a.has(1)) events->AudioLanguageChange(a.longAt(0));
      break;
    case DISPID_WMPCOREEVENT_ENDOFSTREAM:
      if (a.has(1)) events->EndOfStream(a.longAt(0));
      break;
    // The old position is argument 0 and so comes from rgvarg[1]; the new one comes from
    // rgvarg[0].
    case DISPID_WMPCOREEVENT_POSITIONCHANGE:
      if (a.has(2)) events->PositionChange(a.doubleAt(0), a.doubleAt(1));
      break;
    case DISPID_WMPCOREEVENT_MARKERHIT:
      if (a.has(1)) events->MarkerHit(a.longAt(0));
      break;
    case DISPID_WMPCOREEVENT_DURATIONUNITCHANGE:
      if (a.has(1)) events->DurationUnitChange(a.longAt(0));
      break;
    case DISPID_WMPCOREEVENT_SCRIPTCOMMAND:
      if (a.has(2)) events->ScriptCommand(a.bstrAt(0), a.bstrAt(1));
      break;
    case DISPID_WMPCOREEVENT_DISCONNECT:
      if (a.has(1)) events->Disconnect(a.longAt(0));
      break;
    case DISPID_WMPCOREEVENT_BUFFERING:
      if (a.has(1)) events->Buffering(a.boolAt(0));
      break;
    case DISPID_WMPCOREEVENT_NEWSTREAM:
      events->NewStream();
      break;
    case DISPID_WMPCOREEVENT_ERROR:
      events->Error();
      break;
    case DISPID_WMPCOREEVENT_WARNING:
      if (a.has(3)) events->Warning(a.longAt(0), a.longAt(1), a.bstrAt(2));
      break;
    case DISPID_WMPCOREEVENT_CDROMMEDIACHANGE:
      if (a.has(1)) events->CdromMediaChange(a.longAt(0));
      break;
    case DISPID_WMPCOREEVENT_PLAYLISTCHANGE:
      if (a.has(2)) events->PlaylistChange(a.dispatchAt(0), a.changeAt(1));
      break;
    case DISPID_WMPCOREEVENT_MEDIACHANGE:
      if (a.has(1)) events->MediaChange(a.dispatchAt(0));
      break;
    case DISPID_WMPCOREEVENT_CURRENTMEDIAITEMAVAILABLE:
      if (a.has(1)) events->CurrentMediaItemAvailable(a.bstrAt(0));
      break;
    case DISPID_WMPCOREEVENT_CURRENTPLAYLISTCHANGE:
      if (a.has(1)) events->CurrentPlaylistChange(a.changeAt(0));
      break;
    case DISPID_WMPCOREEVENT_CURRENTPLAYLISTITEMAVAILABLE:
      if (a.has(1)) events->CurrentPlaylistItemAvailable(a.bstrAt(0));
      break;
    case DISPID_WMPCOREEVENT_CURRENTITEMCHANGE:
      if (a.has(1)) events->CurrentItemChange(a.dispatchAt(0));
      break;
    case DISPID_WMPCOREEVENT_MEDIACOLLECTIONCHANGE:
      events->MediaCollectionChange();
      break;
    case DISPID_WMPCOREEVENT_MEDIACOLLECTIONATTRIBUTESTRINGADDED:
      if (a.has(2)) events->MediaCollectionAttributeStringAdded(a.bstrAt(0), a.bstrAt(1));
      break;
    case DISPID_WMPCOREEVENT_MEDIACOLLECTIONATTRIBUTESTRINGREMOVED:
      if (a.has(2)) events->MediaCollectionAttributeStringRemoved(a.bstrAt(0), a.bstrAt(1));
      break;
    case DISPID_WMPCOREEVENT_PLAYLISTCOLLECTIONCHANGE:
      events->PlaylistCollectionChange();
      break;
    case DISPID_WMPCOREEVENT_PLAYLISTCOLLECTIONPLAYLISTADDED:
      if (a.has(1)) events->PlaylistCollectionPlaylistAdded(a.bstrAt(0));
      break;
    case DISPID_WMPCOREEVENT_PLAYLISTCOLLECTIONPLAYLISTREMOVED:
      if (a.has(1)) events->PlaylistCollectionPlaylistRemoved(a.bstrAt(0));
      break;
    case DISPID_WMPCOREEVENT_PLAYLISTCOLLECTIONPLAYLISTSETASDELETED:
      if (a.has(2)) events->PlaylistCollectionPlaylistSetAsDeleted(a.bstrAt(0), a.boolAt(1));
      break;
    case DISPID_WMPCOREEVENT_MODECHANGE:
      if (a.has(2)) events->ModeChange(a.bstrAt(0), a.boolAt(1));
      break;
    // Name, old value and new value are read from rgvarg[2], rgvarg[1] and rgvarg[0] in that
    // order.
    case DISPID_WMPCOREEVENT_MEDIACOLLECTIONATTRIBUTESTRINGCHANGED:
      if (a.has(3)) events->MediaCollectionAttributeStringChanged(a.bstrAt(0), a.bstrAt(1), a.bstrAt(2));
      break;
    case DISPID_WMPCOREEVENT_MEDIAERROR:
      if (a.has(1)) events->MediaError(a.dispatchAt(0));
      break;
    case DISPID_WMPCOREEVENT_DOMAINCHANGE:
      if (a.has(1)) events->DomainChange(a.bstrAt(0));
      break;
    case DISPID_WMPCOREEVENT_OPENPLAYLISTSWITCH:
      if (a.has(1)) events->OpenPlaylistSwitch(a.dispatchAt(0));
      break;
    case DISPID_WMPOCXEVENT_SWITCHEDTOPLAYERAPPLICATION:
      events->SwitchedToPlayerApplication();
      break;
    case DISPID_WMPOCXEVENT_SWITCHEDTOCONTROL:
      events->SwitchedToControl();
      break;
    case DISPID_WMPOCXEVENT_PLAYERDOCKEDSTATECHANGE:
      events->PlayerDockedStateChange();
      break;
    case DISPID_WMPOCXEVENT_PLAYERRECONNECT:
      events->PlayerReconnect();
      break;
    // With four arguments, button is in rgvarg[3], the shift state in rgvarg[2], x in rgvarg[1]
    // and y in rgvarg[0]. The first two are read as short and the coordinates as LONG, matching
    // the handler's parameters.
    case DISPID_WMPOCXEVENT_CLICK:
      if (a.has(4)) events->Click(a.shortAt(0), a.shortAt(1), a.longAt(2), a.longAt(3));
      break;
    case DISPID_WMPOCXEVENT_DOUBLECLICK:
      if (a.has(4)) events->DoubleClick(a.shortAt(0), a.shortAt(1), a.longAt(2), a.longAt(3));
      break;
    case DISPID_WMPOCXEVENT_KEYDOWN:
      if (a.has(2)) events->KeyDown(a.shortAt(0), a.shortAt(1));
      break;
    case DISPID_WMPOCXEVENT_KEYPRESS:
      if (a.has(1)) events->KeyPress(a.shortAt(0));
      break;
    case DISPID_WMPOCXEVENT_KEYUP:
      if (a.has(2)) events->KeyUp(a.shortAt(0), a.shortAt(1));
      break;
    case DISPID_WMPOCXEVENT_MOUSEDOWN:
      if (a.has(4)) events->MouseDown(a.shortAt(0), a.shortAt(1), a.longAt(2), a.longAt(3));
      break;
    case DISPID_WMPOCXEVENT_MOUSEMOVE:
      if (a.has(4)) events->MouseMove(a.shortAt(0), a.shortAt(1), a.longAt(2), a.longAt(3));
      break;
    case DISPID_WMPOCXEVENT_MOUSEUP:
      if (a.has(4)) events->MouseUp(a.shortAt(0), a.shortAt(1), a.longAt(2), a.longAt(3));
      break;
    // An unknown DISPID reaches no handler and gets the same result as a delivered event.
    default:
      break;
  }
  // 4. every call that got this far, handled or not
  return DISP_E_MEMBERNOTFOUND;
}
