// The player window in this process with the real media control: creation, the host child, the event
// connection, playback to the end, replay through the message loop, destruction and the failure path.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <wmp.h>
#include <wmpids.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "player/play_state_latch.h"
#include "player/win32/com_holders.h"
#include "player/win32/control_host.h"
#include "player/win32/event_dispatch.h"
#include "player/win32/player_run.h"
#include "player/win32/wmp_host.h"

namespace {

constexpr wchar_t Title[] = L"Kelvo video and audio player";
// Generous: under a user-mode emulator Wine and GStreamer run many times slower than natively.
constexpr DWORD PatienceMs = 150000;

struct ErrorBox {
  std::wstring text;
  std::wstring caption;
};
std::vector<ErrorBox> ErrorBoxes;
void RecordErrorBox(const wchar_t* text, const wchar_t* caption) { ErrorBoxes.push_back({text, caption}); }

// The boxes' texts in ASCII for a failure message (an error code is all a box says).
std::string BoxTexts() {
  std::string texts;
  for (const ErrorBox& box : ErrorBoxes) {
    for (const wchar_t c : box.text) texts += c < 0x80 ? static_cast<char>(c) : '?';
    texts += "; ";
  }
  return texts;
}

// Dispatches messages until `done` holds or the patience runs out; returns the final value of `done`.
template <typename Predicate>
bool PumpUntil(Predicate done, DWORD timeout_ms = PatienceMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;   // the tests look for quits themselves
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// Removes pending messages and reports whether a quit message with code 0 was among them.
bool DrainFindingQuit() {
  bool quit = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT && message.wParam == 0) quit = true;
    else DispatchMessageW(&message);
  }
  return quit;
}

// A short PCM WAV (8 kHz mono 16-bit, 0.4 s tone) in the temporary folder, with a space in its name.
std::wstring WriteTestTone() {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + L"kelvo test tone.wav";
  const uint32_t rate = 8000, samples = 3200, data_bytes = samples * 2;
  std::vector<unsigned char> file;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) file.push_back((v >> (8 * i)) & 0xFF); };
  auto put16 = [&](uint16_t v) { file.push_back(v & 0xFF); file.push_back(v >> 8); };
  auto tag = [&](const char* t) { file.insert(file.end(), t, t + 4); };
  tag("RIFF"); put32(36 + data_bytes); tag("WAVE");
  tag("fmt "); put32(16); put16(1); put16(1); put32(rate); put32(rate * 2); put16(2); put16(16);
  tag("data"); put32(data_bytes);
  for (uint32_t i = 0; i < samples; ++i) put16(static_cast<uint16_t>((i / 10) % 2 ? 6000 : -6000));
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (out == nullptr) return L"";
  fwrite(file.data(), 1, file.size(), out);
  fclose(out);
  return path;
}

// Counts the control's end-of-media reports, advised beside the player's own sink. It does not call the
// base handler, so the shared latch is left to the player.
class EndCounter : public CWMPEventDispatch {
 public:
  int ends = 0;
  void STDMETHODCALLTYPE PlayStateChange(LONG state) override {
    if (state == PlayStateMediaEnded) ++ends;
  }
};

// What the replay test's timer watches.
ComObject<EndCounter>* Watched = nullptr;
DWORD LoopStart = 0;
int EndsWanted = 0;
void CALLBACK EndLoopWhenReplayedOrLate(HWND, UINT, UINT_PTR, DWORD) {
  if (Watched->ends >= EndsWanted || GetTickCount() - LoopStart > 2 * PatienceMs) PostQuitMessage(0);
}

// Under a user-mode emulator (32-bit programs run through qemu-user on a kernel without 32-bit support)
// Wine's media pipeline crashes the whole process as soon as real playback starts, so the playback test
// can only run where 32-bit Wine runs natively. The check is the bench's: a qemu handler for i386
// programs that is registered and enabled (its file's first line), read on the Linux side (drive Z:). A
// handler registered but disabled runs nothing.
bool RunningUnderEmulation() {
  // A 64-bit test program runs natively whatever the kernel does with 32-bit programs.
  if (sizeof(void*) == 8) return false;
  HANDLE handler = CreateFileW(L"Z:\\proc\\sys\\fs\\binfmt_misc\\qemu-i386", GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (handler == INVALID_HANDLE_VALUE) return false;
  char first[8] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(handler, first, sizeof first - 1, &read, nullptr);
  CloseHandle(handler);
  return ok && read >= 7 && std::strncmp(first, "enabled", 7) == 0;
}

// One single-threaded apartment on the main thread for the whole program. Uninitialising COM between
// tests would let Wine unload the media control's libraries while its media threads may still run; the
// apartment is left to the end of the process.
class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
};
::testing::Environment* const Com = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ErrorBoxes.clear();
    LatchedPlayState = 0;
    SetErrorBoxFunction(RecordErrorBox);
  }
  void TearDown() override {
    if (host.handle() != nullptr) DestroyWindow(host.handle());
    DrainFindingQuit();
    SetErrorBoxFunction(nullptr);
    LatchedPlayState = 0;
  }
  HWND create() {
    const RECT default_place = {static_cast<LONG>(CW_USEDEFAULT), 0, 0, 0};
    return host.create(GetDesktopWindow(), default_place, Title, 0, 0, nullptr);
  }

  CWMPHost host;
};

TEST_F(HostWindowTest, ReportIfFailedShowsOnlyNegativeResults) {
  EXPECT_FALSE(ReportIfFailed(S_OK));
  EXPECT_FALSE(ReportIfFailed(S_FALSE));
  EXPECT_TRUE(ErrorBoxes.empty());
  EXPECT_TRUE(ReportIfFailed(static_cast<HRESULT>(0x80040200)));
  ASSERT_EQ(ErrorBoxes.size(), 1u);
  EXPECT_EQ(ErrorBoxes[0].text, L"Error code = 80040200");
  EXPECT_EQ(ErrorBoxes[0].caption, L"Error");
}

TEST_F(HostWindowTest, WindowHostsTheControlAndConnectsTheSinkWithoutABox) {
  const HWND frame = create();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(ErrorBoxes.empty()) << "box shown: " << BoxTexts();
  EXPECT_FALSE(DrainFindingQuit());   // no failure end

  // The control, its player interface and the connected sink.
  ASSERT_TRUE(host.player);
  ASSERT_TRUE(host.connectionPoint);
  EXPECT_NE(host.adviseCookie, 0u);
  IID events_iid = IID_NULL;
  ASSERT_EQ(host.connectionPoint->GetConnectionInterface(&events_iid), S_OK);
  // Windows offers the vtable events; Wine only the dispatch events, reached through the fallback.
  EXPECT_TRUE(IsEqualIID(events_iid, IID_IWMPEvents) || IsEqualIID(events_iid, IID__WMPOCXEvents));

  // The frame: title, styles, class and start position.
  wchar_t text[64] = {};
  GetWindowTextW(frame, text, 64);
  EXPECT_EQ(std::wstring(text), Title);
  // WS_VISIBLE (0x10000000) is in the creation style, but a console test program's first shown window
  // follows its start-up show state, which may hide it; kelvo.exe shows its window itself afterwards.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(frame, GWL_STYLE)) & ~0x10000000u, 0x06CF0000u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(frame, GWL_EXSTYLE)) & 0x00040100u, 0x00040100u);
  wchar_t class_name[64] = {};
  GetClassNameW(frame, class_name, 64);
  EXPECT_EQ(std::wstring(class_name).rfind(L"ATL:", 0), 0u) << class_name;
  EXPECT_EQ(GetClassLongPtrW(frame, GCL_STYLE), 0u);
  EXPECT_EQ(GetClassLongPtrW(frame, GCLP_HBRBACKGROUND), 1u);
  RECT frame_rect;
  GetWindowRect(frame, &frame_rect);
  EXPECT_EQ(frame_rect.left, 100);
  EXPECT_EQ(frame_rect.top, 100);
  EXPECT_EQ(frame_rect.right - frame_rect.left, 400);
  EXPECT_EQ(frame_rect.bottom - frame_rect.top, 400);

  // The host child: class, styles, identifier, and it fills the client area, also after a resize.
  ASSERT_NE(host.hostWindow, nullptr);
  EXPECT_EQ(GetParent(host.hostWindow), frame);
  GetClassNameW(host.hostWindow, class_name, 64);
  EXPECT_EQ(std::wstring(class_name), L"AtlAxWin90");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(host.hostWindow, GWL_STYLE)) & 0xFFFF0000u, 0x52000000u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(host.hostWindow, GWL_EXSTYLE)) & 0x200u, 0x200u);
  EXPECT_EQ(GetDlgCtrlID(host.hostWindow), 0);
  for (const SIZE& size : {SIZE{400, 400}, SIZE{600, 600}, SIZE{321, 250}}) {
    MoveWindow(frame, 30, 40, size.cx, size.cy, TRUE);
    RECT client, child;
    GetClientRect(frame, &client);
    GetWindowRect(host.hostWindow, &child);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&child), 2);
    EXPECT_EQ(child.left, client.left) << size.cx;
    EXPECT_EQ(child.top, client.top) << size.cx;
    EXPECT_EQ(child.right, client.right) << size.cx;
    EXPECT_EQ(child.bottom, client.bottom) << size.cx;
  }

  // The context menu goes to the control when it offers its windowless interface, else it is swallowed.
  EXPECT_EQ(SendMessageW(frame, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame), MAKELPARAM(150, 150)), 0);
}

TEST_F(HostWindowTest, DestroyingTheWindowReleasesTheControlAndEndsTheLoop) {
  ASSERT_NE(create(), nullptr);
  ASSERT_TRUE(host.player);
  DrainFindingQuit();
  DestroyWindow(host.handle());
  EXPECT_EQ(host.handle(), nullptr);
  EXPECT_FALSE(host.player);
  EXPECT_FALSE(host.connectionPoint);
  EXPECT_EQ(host.adviseCookie, 0u);
  EXPECT_TRUE(DrainFindingQuit());   // the final message posted the quit message with code 0
  EXPECT_EQ(host.OpenMedia(), 0);    // without a control: nothing, and no box
  EXPECT_TRUE(ErrorBoxes.empty());
}

TEST_F(HostWindowTest, MediaPlaysToTheEndAndReplaysWithTheLoopFlag) {
  if (RunningUnderEmulation()) GTEST_SKIP() << "media playback crashes Wine under qemu-user";
  const std::wstring tone = WriteTestTone();
  ASSERT_FALSE(tone.empty());
  ASSERT_LT(tone.size(), static_cast<size_t>(MediaPathLength));
  wcscpy(host.mediaPath, tone.c_str());
  ASSERT_NE(create(), nullptr);
  ASSERT_TRUE(host.connectionPoint);

  // An independent counter of the control's end-of-media reports.
  ComObject<EndCounter>* counter = nullptr;
  ASSERT_EQ(ComObject<EndCounter>::CreateInstance(&counter), S_OK);
  counter->AddRef();
  DWORD counter_cookie = 0;
  ASSERT_EQ(host.connectionPoint->Advise(static_cast<_WMPOCXEvents*>(counter), &counter_cookie), S_OK);

  // 1. played once: the sink latches 8 (no replay without the loop flag)
  host.OpenMedia();
  EXPECT_TRUE(PumpUntil([] { return LatchedPlayState == PlayStateMediaEnded; })) << "no end of media";
  EXPECT_TRUE(ErrorBoxes.empty());

  // 2. the real loop with replay on: after the next dispatched message it clears the latch and opens
  //    the media again, which ends again. A thread timer keeps messages coming and ends the loop when
  //    two more ends were counted or the patience ran out.
  Watched = counter;
  LoopStart = GetTickCount();
  EndsWanted = counter->ends + 2;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, EndLoopWhenReplayedOrLate);
  ASSERT_NE(timer, 0u);
  RunMessageLoop(host, 1);
  KillTimer(nullptr, timer);
  EXPECT_GE(counter->ends, EndsWanted) << "the media was not replayed to its end twice";
  EXPECT_TRUE(ErrorBoxes.empty());

  host.connectionPoint->Unadvise(counter_cookie);
  static_cast<_WMPOCXEvents*>(counter)->Release();
  DeleteFileW(tone.c_str());
}

TEST_F(HostWindowTest, LoopReopensTheMediaAfterADispatchedMessageOnlyWithFlagOne) {
  // The latch set as the sink sets it at the end of the media; the path stays empty, so reopening gives
  // the control an empty URL and nothing plays.
  ASSERT_NE(create(), nullptr);
  ASSERT_TRUE(host.player);
  DrainFindingQuit();
  for (int32_t loop_flag : {0, 2, -1, 1}) {
    LatchedPlayState = PlayStateMediaEnded;
    PostMessageW(host.handle(), WM_NULL, 0, 0);
    PostQuitMessage(0);   // the loop returns once the posted message was dispatched
    RunMessageLoop(host, loop_flag);
    EXPECT_EQ(LatchedPlayState, loop_flag == 1 ? 0 : PlayStateMediaEnded) << loop_flag;
  }
  EXPECT_TRUE(ErrorBoxes.empty());   // the control accepted the reopening
}

// What the failure test's thread saw.
struct FailureRun {
  bool windowCreated = false;
  bool windowStillThere = false;
  bool playerObtained = false;
  bool quitPosted = false;
};

// Runs on a thread that never joined a COM apartment, so the control cannot be created there.
DWORD WINAPI CreateWithoutCom(void* parameter) {
  FailureRun& run = *static_cast<FailureRun*>(parameter);
  CWMPHost host;
  const RECT default_place = {static_cast<LONG>(CW_USEDEFAULT), 0, 0, 0};
  const HWND frame = host.create(GetDesktopWindow(), default_place, Title, 0, 0, nullptr);
  run.windowCreated = frame != nullptr;
  run.windowStillThere = IsWindow(frame) != FALSE;
  run.playerObtained = static_cast<bool>(host.player);
  run.quitPosted = DrainFindingQuit();
  return 0;   // the host's destructor destroys the window
}

TEST_F(HostWindowTest, ControlSetUpFailureShowsOneBoxAndEndsTheLoopButKeepsTheWindow) {
  FailureRun run;
  HANDLE thread = CreateThread(nullptr, 0, CreateWithoutCom, &run, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, PatienceMs), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_TRUE(run.windowCreated);
  EXPECT_TRUE(run.windowStillThere);
  EXPECT_FALSE(run.playerObtained);
  EXPECT_TRUE(run.quitPosted);
  ASSERT_EQ(ErrorBoxes.size(), 1u);
  EXPECT_EQ(ErrorBoxes[0].caption, L"Error");
}

}  // namespace
