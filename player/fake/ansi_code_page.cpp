// Test double of the code-page conversions: Latin-1, with '?' standing in for what it cannot represent,
// as the Windows conversion uses the code page's default character.
#include "player/ansi_code_page.h"

bool WideToAnsi(const char16_t* wide, char* out, int capacity) {
  if (capacity <= 0) return false;
  int i = 0;
  for (; wide[i] != u'\0'; ++i) {
    if (i + 1 >= capacity) {
      out[0] = '\0';
      return false;
    }
    out[i] = wide[i] < 0x100 ? static_cast<char>(wide[i]) : '?';
  }
  out[i] = '\0';
  return true;
}

bool AnsiToWide(const char* ansi, char16_t* out, int capacity) {
  if (capacity <= 0) return false;
  int i = 0;
  for (; ansi[i] != '\0'; ++i) {
    if (i + 1 >= capacity) {
      out[0] = u'\0';
      return false;
    }
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(ansi[i]));
  }
  out[i] = u'\0';
  return true;
}
