#pragma once
// Conversions between UTF-16 and the system ANSI code page.
// (Implemented per platform: win32/ uses the Windows code page; fake/ a Latin-1 stand-in for the tests.)

// Converts NUL-terminated `wide` into `out` (capacity bytes, terminator included). Characters the code
// page cannot represent become its default character. Returns false, with `out` empty, when the result
// does not fit or the conversion fails.
bool WideToAnsi(const char16_t* wide, char* out, int capacity);

// Converts NUL-terminated `ansi` into `out` (capacity UTF-16 units, terminator included). Returns false,
// with `out` empty, when the result does not fit or the conversion fails.
bool AnsiToWide(const char* ansi, char16_t* out, int capacity);
