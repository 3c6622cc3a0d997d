// The code-page conversions through the system ANSI code page (CP_ACP).
#include "player/ansi_code_page.h"

#include <windows.h>

bool WideToAnsi(const char16_t* wide, char* out, int capacity) {
  if (capacity <= 0) return false;
  // -1: the source is NUL-terminated and the terminator is converted too. Unrepresentable characters
  // become the code page's default character. A result longer than `capacity` fails as a whole
  // (ERROR_INSUFFICIENT_BUFFER) rather than being cut.
  const int written = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wide), -1, out, capacity,
                                          nullptr, nullptr);
  if (written <= 0) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool AnsiToWide(const char* ansi, char16_t* out, int capacity) {
  if (capacity <= 0) return false;
  const int written = MultiByteToWideChar(CP_ACP, 0, ansi, -1, reinterpret_cast<wchar_t*>(out), capacity);
  if (written <= 0) {
    out[0] = u'\0';
    return false;
  }
  return true;
}
