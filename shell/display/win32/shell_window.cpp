// The shell's borderless OpenGL window: creation with its pixel format and GL state, destruction, and the
// window procedure.
#include <GL/gl.h>
#include <GL/glu.h>

#include "shell/app/app_state.h"
#include "shell/display/display.h"
#include "shell/display/win32/display_win32.h"

namespace {

constexpr DWORD ShellExStyle = WS_EX_APPWINDOW;
constexpr DWORD ShellStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr BYTE ShellColorBits = 16;
// Screen-saver and monitor power-off requests are refused only when wParam is exactly these values; the
// same commands with low bits set go to default processing (Windows keeps those bits for itself).
constexpr WPARAM ScreenSaveCommand = 0xF140;    // SC_SCREENSAVE
constexpr WPARAM MonitorPowerCommand = 0xF170;  // SC_MONITORPOWER

void CreationError(const char* text) { MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONEXCLAMATION); }
void ShutdownError(const char* text) { MessageBoxA(nullptr, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION); }

PIXELFORMATDESCRIPTOR ShellPixelFormat() {
  PIXELFORMATDESCRIPTOR pfd = {};  // every bit count, shift and mask not named here stays 0
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);  // 40
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = ShellColorBits;
  pfd.cDepthBits = 16;
  pfd.cStencilBits = 0;
  pfd.cAuxBuffers = 0;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// The GL state the shell keeps for its whole run, set once per context, in this order. Only the pixel zoom,
// 2D texturing and the depth test change afterwards, once, at the context's first frame (PresentFrame).
void SetInitialGlState() {
  glViewport(0, 0, 320, 240);  // fixed; it does not follow the window size (pixel rectangles ignore it)
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.3333334f, 0.1f, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glClearColor(1.0f, 0.0f, 0.9f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // blending itself stays disabled
}

// WGL_EXT_swap_control, when the driver offers it: SwapBuffers then waits for the display's refresh.
void RequestSwapInterval(int interval) {
  typedef BOOL(WINAPI * SwapIntervalProc)(int);
  PROC address = wglGetProcAddress("wglSwapIntervalEXT");
  if (!address) return;
  SwapIntervalProc set_interval = reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(address));
  set_interval(interval);
}

// Steps 3 to 9 of the creation: the window, its device context, its pixel format and its rendering context,
// made current. Each handle goes into App as soon as it exists, so that DestroyShellWindow finds whatever was
// made. Null when every step succeeded, else the text that reports the step that failed.
const char* MakeWindowAndContext(HINSTANCE instance) {
  // 3. For this popup style the adjusted rectangle is the client size itself.
  RECT rect = {0, 0, App.LogicalWidth * App.WindowScale, App.LogicalHeight * App.WindowScale};
  AdjustWindowRectEx(&rect, ShellStyle, FALSE, ShellExStyle);

  // 4. The window, at 0,0.
  HWND window = CreateWindowExA(ShellExStyle, ShellWindowClass, ShellWindowTitle, ShellStyle, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance,
                                nullptr);
  App.MainWindow = window;
  if (!window) return "Window Creation Error.";

  // 5. CS_OWNDC: the device context stays the window's for its whole life.
  HDC device = GetDC(window);
  App.DeviceContext = device;
  if (!device) return "Can't Create A GL Device Context.";

  // 6.-7. The pixel format.
  PIXELFORMATDESCRIPTOR pfd = ShellPixelFormat();
  const int format = ChoosePixelFormat(device, &pfd);
  if (!format) return "Can't Find A Suitable PixelFormat.";
  if (!SetPixelFormat(device, format, &pfd)) return "Can't Set The PixelFormat.";

  // 8.-9. The rendering context, made current on this (the only) thread.
  HGLRC context = wglCreateContext(device);
  App.RenderContext = context;
  if (!context) return "Can't Create A GL Rendering Context.";
  if (!wglMakeCurrent(device, context)) return "Can't Activate The GL Rendering Context.";
  return nullptr;
}

}  // namespace

int CreateShellWindow() {
  // 1. The program's own module.
  HINSTANCE instance = GetModuleHandleA(nullptr);
  App.ModuleInstance = instance;

  // 2. The class is registered anew at each creation (DestroyShellWindow unregisters it). Nothing is made
  //    yet, so nothing is taken apart.
  WNDCLASSA window_class = {};
  window_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  window_class.lpfnWndProc = ShellWindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WINLOGO));
  window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
  window_class.lpszClassName = ShellWindowClass;
  if (!RegisterClassA(&window_class)) {
    CreationError("Failed To Register The Window Class.");
    return 0;
  }

  // 3.-9. A failure from here on takes apart what was made before it is reported.
  if (const char* failure = MakeWindowAndContext(instance)) {
    DestroyShellWindow();
    CreationError(failure);
    return 0;
  }
  HWND window = static_cast<HWND>(App.MainWindow);

  // 10. Shown, in front, with the keyboard focus.
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);

  // 11. The GL state, and one swap per display refresh where the driver can hold the swap to it. The
  //     first frame turns off what the pixel rectangle must not go through (PresentFrame).
  SetInitialGlState();
  ForgetPresentationState();
  RequestSwapInterval(1);

  // 12. The shell draws its own crosshair at the cursor.
  ShowCursor(FALSE);
  return 1;
}

void DestroyShellWindow() {
  // Each step reports its own failure and the sequence goes on, so a half-made window is taken apart too.
  if (App.RenderContext) {
    if (!wglMakeCurrent(nullptr, nullptr)) ShutdownError("Release Of DC And RC Failed.");
    if (!wglDeleteContext(static_cast<HGLRC>(App.RenderContext))) ShutdownError("Release Rendering Context Failed.");
    App.RenderContext = nullptr;
  }
  if (App.DeviceContext) {
    if (!ReleaseDC(static_cast<HWND>(App.MainWindow), static_cast<HDC>(App.DeviceContext))) {
      ShutdownError("Release Device Context Failed.");
    }
    App.DeviceContext = nullptr;
  }
  if (App.MainWindow) {
    if (!DestroyWindow(static_cast<HWND>(App.MainWindow))) ShutdownError("Could Not Release hWnd.");
    App.MainWindow = nullptr;
  }
  if (!UnregisterClassA(ShellWindowClass, static_cast<HINSTANCE>(App.ModuleInstance))) {
    ShutdownError("Could Not Unregister Class.");
  }
}

LRESULT CALLBACK ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      App.WindowNeedsFrame = 1;
      return 0;
    case WM_SIZE:
      // The client size, for presentation's test of whether a frame covers the whole window.
      if (window == static_cast<HWND>(App.MainWindow)) NoteClientSize(LOWORD(lParam), HIWORD(lParam));
      App.WindowNeedsFrame = 1;
      break;
    case WM_DISPLAYCHANGE:
      // The desktop has a new size: what the screens place by it (the list's usable height at width 1280,
      // the large preview's middle, the credit lines, the player's window) follows from the next frame.
      ReadDesktopSize();
      App.WindowNeedsFrame = 1;
      break;
    case WM_PAINT:
    case WM_SHOWWINDOW:
      // Shown or uncovered: the loop may be waiting with nothing else to draw, so the next frame puts the
      // screen back. Painting itself (validating the area) is left to the default procedure.
      App.WindowNeedsFrame = 1;
      break;
    case WM_CLOSE:
      // Closing only ends the main loop; the window stays until the process ends.
      App.QuitRequested = 1;
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == ScreenSaveCommand || wParam == MonitorPowerCommand) return 0;
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
