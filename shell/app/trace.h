#pragma once
// A diagnostic log of what the shell took and did, frame by frame: the input it applied, the clicks it
// acted on with what lay under the cursor, every change of the selection, and each frame it presented.
//
// Off unless the environment names a file in VARNHOLT_TRACE when the shell starts; while off, each call
// site costs one test of a flag. Every line is written through at once, so a shell that is killed still
// leaves everything it logged.
#include <cstdarg>

// Opens the file that VARNHOLT_TRACE names (truncating it); does nothing when the variable is unset or
// empty, or when the file cannot be opened.
void StartTrace();
void StopTrace();

namespace trace_detail {
extern bool enabled;
void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace trace_detail

inline bool TraceOn() { return trace_detail::enabled; }

// One line: milliseconds since StartTrace, the frame counter, then the formatted text.
#define TRACE(...)                                     \
  do {                                                 \
    if (trace_detail::enabled) trace_detail::Write(__VA_ARGS__); \
  } while (0)
