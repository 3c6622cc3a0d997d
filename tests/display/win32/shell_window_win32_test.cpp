// The shell window for real under Wine: its class, styles and size, the window procedure's answers, its
// removal, the GL state it sets and the presentation of a frame buffer.
#include <windows.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/display/display.h"
#include "shell/display/win32/display_win32.h"

namespace {

class ShellWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAppState(); }
  void TearDown() override {
    // Only a window that is still there is taken apart: a second destruction would report "Could Not
    // Unregister Class." in a message box.
    if (App.MainWindow) DestroyShellWindow();
    ResetAppState();
  }
  HWND Create(int width, int height, int scale) {
    App.LogicalWidth = width;
    App.LogicalHeight = height;
    App.WindowScale = scale;
    EXPECT_EQ(CreateShellWindow(), 1);
    return static_cast<HWND>(App.MainWindow);
  }
};

// Most cases share one window: under a user-mode emulator every window shown is slow and a chance for the
// emulator's fault loop, so the suite creates as few as it can.
class SharedShellWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetAppState();
    App.LogicalWidth = 320;
    App.LogicalHeight = 240;
    App.WindowScale = 1;
    created_ = CreateShellWindow();
    SaveHandles();
  }
  static void TearDownTestSuite() {
    RestoreHandles();
    if (App.MainWindow) DestroyShellWindow();
    ResetAppState();
  }
  void SetUp() override {
    ASSERT_EQ(created_, 1);
    ResetAppState();
    RestoreHandles();
    App.LogicalWidth = 320;
    App.LogicalHeight = 240;
    App.WindowScale = 1;
  }
  void TearDown() override { SaveHandles(); }
  static void SaveHandles() {
    handles_[0] = App.MainWindow;
    handles_[1] = App.DeviceContext;
    handles_[2] = App.RenderContext;
    handles_[3] = App.ModuleInstance;
  }
  static void RestoreHandles() {
    App.MainWindow = handles_[0];
    App.DeviceContext = handles_[1];
    App.RenderContext = handles_[2];
    App.ModuleInstance = handles_[3];
  }
  static HWND Window() { return static_cast<HWND>(App.MainWindow); }
  static int created_;
  static void* handles_[4];
};
int SharedShellWindowTest::created_ = 0;
void* SharedShellWindowTest::handles_[4] = {};

TEST_F(ShellWindowTest, WindowIsTheLogicalSizeTimesTheScaleAtTheOrigin) {
  struct Case { int width, height, scale; };
  const Case cases[] = {{960, 540, 2}, {300, 200, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at scale " << c.scale);
    HWND window = Create(c.width, c.height, c.scale);
    ASSERT_NE(window, nullptr);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, c.width * c.scale);
    EXPECT_EQ(rect.bottom, c.height * c.scale);
    DestroyShellWindow();
  }
}

TEST_F(SharedShellWindowTest, WindowHasItsTitleClassStylesAndContexts) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  EXPECT_STREQ(text, "GAME");
  GetClassNameA(window, text, sizeof text);
  EXPECT_STREQ(text, "OpenGL");

  const LONG style = GetWindowLongA(window, GWL_STYLE);
  const LONG wanted = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  WNDCLASSA window_class = {};
  ASSERT_TRUE(GetClassInfoA(static_cast<HINSTANCE>(App.ModuleInstance), "OpenGL", &window_class));
  EXPECT_EQ(window_class.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_OWNDC));
  EXPECT_EQ(App.ModuleInstance, static_cast<void*>(GetModuleHandleA(nullptr)));

  ASSERT_NE(App.DeviceContext, nullptr);
  ASSERT_NE(App.RenderContext, nullptr);
  EXPECT_EQ(static_cast<void*>(wglGetCurrentContext()), App.RenderContext);
  EXPECT_EQ(static_cast<void*>(wglGetCurrentDC()), App.DeviceContext);
}

TEST_F(SharedShellWindowTest, CloseRequestEndsTheLoopButKeepsTheWindow) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(App.QuitRequested, 1);
  EXPECT_TRUE(IsWindow(window));
}

// DefWindowProc announces every system command it carries out to the thread's CBT hook
// (HCBT_SYSCOMMAND) before acting; the hook records it and cancels it, so nothing else happens. A command
// that reaches the record went to default processing; one that does not was answered by the window.
std::vector<WPARAM> g_default_commands;

LRESULT CALLBACK RecordSystemCommands(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_SYSCOMMAND) {
    g_default_commands.push_back(wParam);
    return 1;  // cancel: no screen saver, no About box, no power change
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(SharedShellWindowTest, OnlyExactScreenSaverAndMonitorPowerCommandsAreRefused) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  HHOOK hook = SetWindowsHookExA(WH_CBT, RecordSystemCommands, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  g_default_commands.clear();

  struct Case { WPARAM command; bool refused; };
  const Case cases[] = {{0xF140, true}, {0xF170, true}, {0xF141, false}, {0xF171, false}, {0xF14F, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.command);
    const size_t before = g_default_commands.size();
    LRESULT result = SendMessageA(window, WM_SYSCOMMAND, c.command, 0);
    if (c.refused) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(g_default_commands.size(), before);
    } else {
      ASSERT_EQ(g_default_commands.size(), before + 1);
      EXPECT_EQ(g_default_commands.back(), c.command);
    }
  }
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(IsWindow(window));
}

// The loop may be idle, drawing nothing, when the window is shown, uncovered, resized or activated: those
// messages ask it for a frame that puts the screen back; others do not.
TEST_F(SharedShellWindowTest, ShowingUncoveringResizingAndActivatingAskForAFrame) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int32_t asks;
  };
  const Case cases[] = {
      {"WM_ACTIVATE", WM_ACTIVATE, WA_ACTIVE, 0, 1},
      {"WM_PAINT", WM_PAINT, 0, 0, 1},
      {"WM_SIZE", WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240), 1},
      {"WM_SHOWWINDOW", WM_SHOWWINDOW, TRUE, 0, 1},
      {"WM_DISPLAYCHANGE", WM_DISPLAYCHANGE, 16, MAKELPARAM(1920, 1080), 1},
      {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0},
      {"WM_KEYDOWN", WM_KEYDOWN, 'T', 0, 0},
      {"WM_TIMER", WM_TIMER, 1, 0, 0},
      {"WM_NULL", WM_NULL, 0, 0, 0},
  };
  for (const Case& c : cases) {
    App.WindowNeedsFrame = 0;
    SendMessageA(window, c.message, c.wParam, c.lParam);
    EXPECT_EQ(App.WindowNeedsFrame, c.asks) << c.name;
  }
}

// A display change is when the desktop's size is read again: what the screens place by it follows at once.
TEST_F(SharedShellWindowTest, DisplayChangeReadsTheDesktopSizeAgain) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  App.ScreenWidth = App.ScreenHeight = -1;
  SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_EQ(App.ScreenWidth, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(App.ScreenHeight, GetSystemMetrics(SM_CYSCREEN));
}

// Painting itself is the default procedure's: the uncovered area is validated, or the system would send
// WM_PAINT again and again.
TEST_F(SharedShellWindowTest, PaintValidatesTheUncoveredArea) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(InvalidateRect(window, nullptr, FALSE));
  App.WindowNeedsFrame = 0;
  ASSERT_TRUE(UpdateWindow(window));  // sends WM_PAINT now
  EXPECT_EQ(App.WindowNeedsFrame, 1);
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

// The default procedure would give an activated window the keyboard focus; the shell's answers without it.
TEST_F(SharedShellWindowTest, ActivationGetsNoDefaultProcessing) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  SetFocus(nullptr);
  ASSERT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(ShellWindowProc(window, WM_ACTIVATE, WA_ACTIVE, 0), 0);
  EXPECT_EQ(GetFocus(), nullptr);
  // What default processing would have done, as a check that the probe can see it.
  DefWindowProcA(window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), window);
}

TEST_F(ShellWindowTest, DestructionLeavesNoWindowContextOrClass) {
  HWND window = Create(320, 240, 2);
  ASSERT_NE(window, nullptr);
  DestroyShellWindow();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(App.MainWindow, nullptr);
  EXPECT_EQ(App.DeviceContext, nullptr);
  EXPECT_EQ(App.RenderContext, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  WNDCLASSA window_class;
  EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "OpenGL", &window_class));
  EXPECT_EQ(FindWindowA("OpenGL", nullptr), nullptr);
}

TEST_F(SharedShellWindowTest, MoveAndMinimiseActOnTheShellWindow) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  MoveShellWindow(40, 30, 640, 480);
  RECT rect;
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 480);
  int left = 0, top = 0, right = 0, bottom = 0;
  ReadWindowRect(window, &left, &top, &right, &bottom);
  EXPECT_EQ(left, 40);
  EXPECT_EQ(bottom, 510);
  MinimiseShellWindow();
  EXPECT_TRUE(IsIconic(window));
  ShowWindow(window, SW_RESTORE);
  MoveShellWindow(0, 0, 320, 240);
}

TEST_F(SharedShellWindowTest, InitialGlStateIsTheShellsFixedState) {
  // Runs before any case that presents (declaration order), so the state is still the initial one.
  ASSERT_NE(Window(), nullptr);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 240);

  struct Flag { GLenum cap; GLboolean on; };
  const Flag flags[] = {{GL_TEXTURE_2D, GL_TRUE}, {GL_DEPTH_TEST, GL_TRUE}, {GL_CULL_FACE, GL_FALSE},
                        {GL_LIGHTING, GL_FALSE}, {GL_BLEND, GL_FALSE}};
  for (const Flag& f : flags) EXPECT_EQ(glIsEnabled(f.cap), f.on) << std::hex << f.cap;

  struct Value { GLenum name; GLint value; };
  const Value values[] = {{GL_DEPTH_FUNC, GL_LEQUAL}, {GL_SHADE_MODEL, GL_SMOOTH},
                          {GL_MATRIX_MODE, GL_MODELVIEW}, {GL_BLEND_SRC, GL_SRC_ALPHA},
                          {GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
                          {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST}};
  for (const Value& v : values) {
    GLint got = 0;
    glGetIntegerv(v.name, &got);
    EXPECT_EQ(got, v.value) << std::hex << v.name;
  }

  GLfloat clear[4], colour[4], depth = 0;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  const GLfloat want_clear[4] = {1.0f, 0.0f, 0.9f, 0.0f}, want_colour[4] = {1.0f, 1.0f, 1.0f, 0.5f};
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(clear[i], want_clear[i], 1e-6) << i;
    EXPECT_NEAR(colour[i], want_colour[i], 1e-6) << i;
  }
  EXPECT_FLOAT_EQ(depth, 1.0f);

  // A 45-degree perspective, aspect 4/3, near 0.1, far 100; the model-view matrix is the identity.
  GLfloat projection[16], model_view[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, model_view);
  const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
  EXPECT_NEAR(projection[0], f / 1.3333334f, 1e-4);
  EXPECT_NEAR(projection[5], f, 1e-4);
  EXPECT_NEAR(projection[10], -100.1f / 99.9f, 1e-4);
  EXPECT_NEAR(projection[11], -1.0f, 1e-6);
  EXPECT_NEAR(projection[14], -20.0f / 99.9f, 1e-4);
  for (int i = 0; i < 16; i++) EXPECT_EQ(model_view[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

// Eight colours with every channel 0 or 255, exact in any colour depth; neighbours differ in both
// directions, so a shifted, flipped or unzoomed picture shows.
void PatternColour(int x, int y, uint8_t* rgba) {
  const int index = (x + 3 * y) % 8;
  rgba[0] = (index & 1) ? 255 : 0;
  rgba[1] = (index & 2) ? 255 : 0;
  rgba[2] = (index & 4) ? 255 : 0;
  rgba[3] = 255;
}

TEST_F(SharedShellWindowTest, PresentedFrameCoversTwoByTwoWindowPixelsPerLogicalPixel) {
  // The frame is drawn from the window's lower-left corner whatever the window's size; what it leaves
  // uncovered is cleared. Grey frames covering the whole window come first, so that both buffers hold
  // something other than the clear colour.
  ResizeBuffers(320, 240);
  ASSERT_NE(App.ScreenBuffer, nullptr);
  std::memset(App.ScreenBuffer, 128, 320 * 240 * 4);
  for (int frame = 0; frame < 2; frame++) {
    ClearGlFrame();
    PresentFrame();
  }
  const int width = 64, height = 48, scale = 2;
  ResizeBuffers(width, height);
  ASSERT_NE(App.ScreenBuffer, nullptr);
  App.WindowScale = scale;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) PatternColour(x, y, App.ScreenBuffer + (y * width + x) * 4);
  }
  ClearGlFrame();
  PresentFrame();
  // What the draw needs was set once for this context and stays: nothing else draws through it.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  GLfloat zoom_x = 0, zoom_y = 0;
  glGetFloatv(GL_ZOOM_X, &zoom_x);
  glGetFloatv(GL_ZOOM_Y, &zoom_y);
  EXPECT_EQ(zoom_x, 2.0f);
  EXPECT_EQ(zoom_y, 2.0f);

  // Read the whole window back as the desktop shows it, through GDI (the front buffer's read-back is not
  // reliable on every GL driver), into a bottom-up DIB: its rows count from the bottom like the buffer's.
  glFinish();
  HWND window = static_cast<HWND>(App.MainWindow);
  RECT client = {};
  GetClientRect(window, &client);
  const int window_width = client.right, window_height = client.bottom;
  HDC window_dc = GetDC(window);
  HDC memory_dc = CreateCompatibleDC(window_dc);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = window_width;
  info.bmiHeader.biHeight = window_height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(memory_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HGDIOBJ previous = SelectObject(memory_dc, dib);
  BitBlt(memory_dc, 0, 0, window_width, window_height, window_dc, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<uint8_t> shown(static_cast<size_t>(window_width) * window_height * 4);
  const uint8_t* bgra = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < shown.size(); i += 4) {
    shown[i] = bgra[i + 2];
    shown[i + 1] = bgra[i + 1];
    shown[i + 2] = bgra[i];
  }
  SelectObject(memory_dc, previous);
  DeleteObject(dib);
  DeleteDC(memory_dc);
  ReleaseDC(window, window_dc);
  // The picture sits at the window's lower-left corner; the rest of the window (320 x 240) shows the
  // clear colour, 1.0, 0.0, 0.9.
  ASSERT_GT(window_width, width * scale);
  ASSERT_GT(window_height, height * scale);
  int wrong = 0;
  for (int wy = 0; wy < window_height; wy++) {
    for (int wx = 0; wx < window_width; wx++) {
      uint8_t want[4] = {255, 0, 230, 255};
      const bool in_frame = wx < width * scale && wy < height * scale;
      if (in_frame) PatternColour(wx / scale, wy / scale, want);
      const uint8_t* got = &shown[(static_cast<size_t>(wy) * window_width + wx) * 4];
      const bool blue_ok = in_frame ? got[2] == want[2] : got[2] >= 229 && got[2] <= 230;
      if (got[0] != want[0] || got[1] != want[1] || !blue_ok) {
        if (wrong++ < 5) ADD_FAILURE() << "window pixel " << wx << "," << wy << " is " << int(got[0]) << ","
                                       << int(got[1]) << "," << int(got[2]);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SharedShellWindowTest, ScaleOutsideOneToFiveKeepsThePreviousZoom) {
  ResizeBuffers(16, 16);
  App.WindowScale = 3;
  PresentFrame();
  const int others[] = {0, 6, -1};
  for (int scale : others) {
    App.WindowScale = scale;
    PresentFrame();
    GLfloat zoom_x = 0, zoom_y = 0;
    glGetFloatv(GL_ZOOM_X, &zoom_x);
    glGetFloatv(GL_ZOOM_Y, &zoom_y);
    EXPECT_EQ(zoom_x, 3.0f) << scale;
    EXPECT_EQ(zoom_y, 3.0f) << scale;
  }
}

}  // namespace
