// The media-control event sink: its interface map, Invoke's routing and results, the end-of-media latch
// and its lifetime.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <wmp.h>
#include <wmpids.h>

#include "player/play_state_latch.h"
#include "player/win32/com_holders.h"
#include "player/win32/event_dispatch.h"

namespace {

// Records which event methods ran, and counts deletions.
class RecordingDispatch : public CWMPEventDispatch {
 public:
  // Static, so it can still be read after the object it counts has deleted itself; SetUp zeroes it
  // before each test.
  static int deletions;
  int playStateCalls = 0;
  LONG lastPlayState = -1;
  int statusCalls = 0;
  double oldPosition = 0;
  double newPosition = 0;
  int positionCalls = 0;

  // Records the state, then hands it to the base handler, which sets the latch. Without that call
  // the tests that expect LatchedPlayState to become 8 would fail. The two overrides below only
  // record.
  void STDMETHODCALLTYPE PlayStateChange(LONG state) override {
    ++playStateCalls;
    lastPlayState = state;
    CWMPEventDispatch::PlayStateChange(state);
  }
  void STDMETHODCALLTYPE StatusChange() override { ++statusCalls; }
  void STDMETHODCALLTYPE PositionChange(double old_position, double new_position) override {
    ++positionCalls;
    oldPosition = old_position;
    newPosition = new_position;
  }
  int calls() const { return playStateCalls + statusCalls + positionCalls; }

 protected:
  // Protected, so a test cannot delete the object directly; it has to end through its reference
  // count.
  ~RecordingDispatch() override { ++deletions; }
};
int RecordingDispatch::deletions = 0;

using RecordingSink = ComObject<RecordingDispatch>;

// Each test starts with a fresh sink, a cleared latch and one reference held by the fixture. The
// dispatch pointer is another view of the same object and holds no reference of its own.
class EventSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LatchedPlayState = 0;
    RecordingDispatch::deletions = 0;
    ASSERT_EQ(RecordingSink::CreateInstance(&sink), S_OK);
    // CreateInstance hands the object over with a count of zero, so this makes the fixture's
    // reference the first one.
    sink->AddRef();
    dispatch = static_cast<_WMPOCXEvents*>(sink);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, so the sink can be null here as well
    // as after the last-release test.
    if (sink != nullptr) static_cast<_WMPOCXEvents*>(sink)->Release();
    LatchedPlayState = 0;
  }
  HRESULT invoke(DISPID id, DISPPARAMS* params) {
    // The result, exception and argument-error outputs are all null, so Invoke has to manage
    // without them.
    return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
  }

  RecordingSink* sink = nullptr;
  IDispatch* dispatch = nullptr;
};

TEST_F(EventSinkTest, InterfaceMapGivesTwoFacesOfOneObject) {
  // Each successful query adds a reference; the holders give them back at the end of the test,
  // before TearDown releases the fixture's own.
  ComPtr<IUnknown> ocx_face, event_face, dispatch_face, unknown_face;
  ASSERT_EQ(dispatch->QueryInterface(IID__WMPOCXEvents, ocx_face.putVoid()), S_OK);
  ASSERT_EQ(dispatch->QueryInterface(IID_IWMPEvents, event_face.putVoid()), S_OK);
  ASSERT_EQ(dispatch->QueryInterface(IID_IDispatch, dispatch_face.putVoid()), S_OK);
  ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, unknown_face.putVoid()), S_OK);

  EXPECT_NE(ocx_face.get(), event_face.get());
  // Both event interfaces bring their own IUnknown base, so a direct cast would be ambiguous; the
  // inner cast picks the face.
  EXPECT_EQ(ocx_face.get(), static_cast<IUnknown*>(static_cast<_WMPOCXEvents*>(sink)));
  EXPECT_EQ(event_face.get(), static_cast<IUnknown*>(static_cast<IWMPEvents*>(sink)));
  EXPECT_EQ(dispatch_face.get(), ocx_face.get());
  // COM identity: asking for IUnknown must give one fixed pointer per object, and here that is the
  // dispatch face.
  EXPECT_EQ(unknown_face.get(), ocx_face.get());

  // The event face leads back to the same object.
  ComPtr<IUnknown> back;
  ASSERT_EQ(event_face->QueryInterface(IID__WMPOCXEvents, back.putVoid()), S_OK);
  EXPECT_EQ(back.get(), ocx_face.get());
}

TEST_F(EventSinkTest, UnknownInterfacesAndNullOutputsAreRefused) {
  for (const IID* iid : {&IID_IWMPPlayer, &IID_IConnectionPoint, &IID_IOleObject, &IID_NULL}) {
    // A non-null start value shows that a refused query really writes null to the output.
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(dispatch->QueryInterface(*iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  // The interface is a supported one, so the refusal can only come from the null output pointer.
  EXPECT_EQ(dispatch->QueryInterface(IID_IWMPEvents, nullptr), E_POINTER);
}

TEST_F(EventSinkTest, TypeInformationIsNotImplementedAndOutputsAreUntouched) {
  // Recognisable start values, compared again below, would reveal a write by a method that reports
  // E_NOTIMPL.
  UINT count = 77;
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1234);
  DISPID id = 77;
  OLECHAR name[] = L"PlayStateChange";
  LPOLESTR names[] = {name};
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_NOTIMPL);
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(info, reinterpret_cast<ITypeInfo*>(0x1234));
  EXPECT_EQ(id, 77);
}

TEST_F(EventSinkTest, InvokeRoutesPlayStateEightToTheLatch) {
  // Wine sends the play state as VT_UI4; the value is read without looking at the tag.
  VARIANT state;
  VariantInit(&state);
  state.vt = VT_UI4;
  state.ulVal = 8;
  DISPPARAMS params = {&state, nullptr, 1, 0};
  // Invoke returns this code even when the handler ran, so the call counter and the latch are what
  // prove the routing.
  EXPECT_EQ(invoke(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, &params), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(sink->playStateCalls, 1);
  EXPECT_EQ(LatchedPlayState, 8);
}

TEST_F(EventSinkTest, InvokeTakesArgumentsInReverse) {
  // DISPPARAMS holds the last argument first: PositionChange(old, new) arrives as {new, old}.
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = args[1].vt = VT_R8;
  args[0].dblVal = 2.5;   // new position
  args[1].dblVal = 1.0;   // old position
  DISPPARAMS params = {args, nullptr, 2, 0};
  EXPECT_EQ(invoke(DISPID_WMPCOREEVENT_POSITIONCHANGE, &params), DISP_E_MEMBERNOTFOUND);
  ASSERT_EQ(sink->positionCalls, 1);
  EXPECT_EQ(sink->oldPosition, 1.0);
  EXPECT_EQ(sink->newPosition, 2.5);
}

TEST_F(EventSinkTest, InvokeRefusalsAndUnknownIdsCallNothing) {
  VARIANT state;
  VariantInit(&state);
  state.vt = VT_I4;
  state.lVal = 8;
  DISPID named = 0;
  // Differs from the plain parameters only in carrying one named argument, so that alone causes
  // the refusal.
  DISPPARAMS with_named = {&state, &named, 1, 1};
  DISPPARAMS plain = {&state, nullptr, 1, 0};
  DISPPARAMS too_few = {nullptr, nullptr, 0, 0};
  VARIANT two[2];
  VariantInit(&two[0]);
  VariantInit(&two[1]);
  // The array really has two elements but the count says one. An Invoke that ignored the count
  // would call PositionChange and show up in calls().
  DISPPARAMS one_of_two = {two, nullptr, 1, 0};

  EXPECT_EQ(invoke(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, nullptr), E_POINTER);
  EXPECT_EQ(invoke(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, &with_named), DISP_E_NONAMEDARGS);
  EXPECT_EQ(invoke(1, &plain), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(5100, &plain), DISP_E_MEMBERNOTFOUND);
  // Too few arguments for the event: not called, and nothing past the array is read.
  EXPECT_EQ(invoke(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, &too_few), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(DISPID_WMPCOREEVENT_POSITIONCHANGE, &one_of_two), DISP_E_MEMBERNOTFOUND);
  // Several of these results equal that of a delivered event, so only the counters show that
  // nothing ran.
  EXPECT_EQ(sink->calls(), 0);
  EXPECT_EQ(LatchedPlayState, 0);

  // An event without arguments needs none.
  EXPECT_EQ(invoke(DISPID_WMPCOREEVENT_STATUSCHANGE, &too_few), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(sink->statusCalls, 1);
}

TEST_F(EventSinkTest, EventFaceLatchesOnlyTheEndAndLaterStatesKeepIt) {
  IWMPEvents* events = sink;
  // Calls the handler through the vtable interface, without Invoke or packed arguments; both
  // routes must end at the same latch.
  for (LONG state : {1L, 3L, 9L, 10L, 0L}) events->PlayStateChange(state);
  EXPECT_EQ(LatchedPlayState, 0);
  events->PlayStateChange(8);
  EXPECT_EQ(LatchedPlayState, 8);
  for (LONG state : {9L, 3L, 1L, 0L}) events->PlayStateChange(state);
  EXPECT_EQ(LatchedPlayState, 8);
}

TEST_F(EventSinkTest, LastReleaseDeletesExactlyOnce) {
  IWMPEvents* events = sink;
  // The fixture's reference makes one, this makes two; the release through the other face leaves
  // one, and the next leaves zero and deletes the object.
  EXPECT_EQ(events->AddRef(), 2u);       // one count shared by both faces
  EXPECT_EQ(dispatch->Release(), 1u);
  EXPECT_EQ(RecordingDispatch::deletions, 0);
  EXPECT_EQ(events->Release(), 0u);
  EXPECT_EQ(RecordingDispatch::deletions, 1);
  sink = nullptr;   // gone; TearDown must not release it again
}

}  // namespace
