#pragma once
// UTF-8 as the shell reads its names: letters, not bytes.
//
// Both programs run with UTF-8 as their ANSI code page, so every name the file calls return is UTF-8. A
// letter is one well-formed sequence of one to four bytes (the Unicode standard's table of well-formed byte
// sequences: no overlong forms, no surrogates, nothing above U+10FFFF). Any other byte stands alone: it is
// not part of a letter, and whoever shows it shows one placeholder for it.
//
// Header-only and portable: the text drawing decodes every letter of every frame with it.
#include <cstddef>
#include <cstdint>

// Reads the letter at text[0], looking at no byte at or past `end`. Returns how many bytes it spans (1 to 4)
// and its code point in *code_point; returns 0 when text[0] begins no well-formed sequence (a stray byte),
// *code_point then holding that byte. The caller ensures text < end.
inline int DecodeUtf8(const char* text, const char* end, uint32_t* code_point) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = p[0];
  *code_point = lead;
  if (lead < 0x80) return 1;
  const std::ptrdiff_t room = end - text;
  // The length a lead byte announces, and the range its first continuation byte must fall in (narrower
  // than 80..BF after E0, ED, F0 and F4: that is what rules out overlong forms, surrogates and code
  // points above U+10FFFF).
  int length;
  unsigned char low = 0x80, high = 0xBF;
  uint32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;  // a continuation byte on its own, C0, C1 or F5..FF
  }
  if (room < length) return 0;
  for (int i = 1; i < length; i++) {
    const unsigned char next = p[i];
    if (next < low || next > high) return 0;
    low = 0x80, high = 0xBF;
    value = (value << 6) | (next & 0x3Fu);
  }
  *code_point = value;
  return length;
}

// The length to keep of text[0 .. length) when a longer text was cut there: `length` itself, or less by
// the bytes of a letter the cut went through (a lead byte and the continuation bytes that fitted before the
// cut), so that a cut text never ends in part of a letter. Bytes that begin no letter are kept: they were
// stray before the cut too.
inline size_t Utf8KeepWhole(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // A letter is at most 4 bytes, so a lead byte cut off from its end lies among the last 3.
  for (size_t back = 1; back <= 3 && back <= length; back++) {
    const size_t start = length - back;
    const unsigned char byte = p[start];
    if (byte >= 0x80 && byte <= 0xBF) continue;  // a continuation byte: its lead lies further back
    // A lead byte: the letter it begins was cut when it announces more bytes than fitted and the ones
    // that fitted are its well-formed beginning. DecodeUtf8 over the kept bytes alone cannot tell a cut
    // letter from a malformed one, so the check is made on a copy completed with continuation bytes.
    unsigned char probe[4] = {0x80, 0x80, 0x80, 0x80};
    for (size_t i = 0; i < back; i++) probe[i] = p[start + i];
    // The smallest valid continuation after E0 is A0 and after F0 is 90: completing with them keeps a cut
    // well-formed beginning well-formed.
    if (back == 1 && probe[0] == 0xE0) probe[1] = 0xA0;
    if (back == 1 && probe[0] == 0xF0) probe[1] = 0x90;
    uint32_t ignored;
    const char* begin = reinterpret_cast<const char*>(probe);
    const int whole = DecodeUtf8(begin, begin + 4, &ignored);
    if (whole > static_cast<int>(back)) return start;
    return length;
  }
  return length;
}
