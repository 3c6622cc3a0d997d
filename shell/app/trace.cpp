#include "shell/app/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/app/app_state.h"

namespace trace_detail {
bool enabled = false;
}

namespace {

std::FILE* trace_file = nullptr;
std::chrono::steady_clock::time_point trace_start;

}  // namespace

void StartTrace() {
  StopTrace();
  const char* path = std::getenv("VARNHOLT_TRACE");
  if (!path || !path[0]) return;
  trace_file = std::fopen(path, "w");
  if (!trace_file) return;
  trace_start = std::chrono::steady_clock::now();
  trace_detail::enabled = true;
  // The clock's own reading, so that a log of the driving side (taken on the same clock) can be laid beside.
  const long long since_boot =
      std::chrono::duration_cast<std::chrono::milliseconds>(trace_start.time_since_epoch()).count();
  TRACE("trace started at %lld ms of the monotonic clock", since_boot);
}

void StopTrace() {
  trace_detail::enabled = false;
  if (trace_file) std::fclose(trace_file);
  trace_file = nullptr;
}

void trace_detail::Write(const char* format, ...) {
  if (!trace_file) return;
  const auto elapsed = std::chrono::steady_clock::now() - trace_start;
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  char line[512];
  int used = std::snprintf(line, sizeof line, "%8lld ms  frame %6d  ", ms, static_cast<int>(App.FrameCounter));
  if (used < 0) return;
  if (static_cast<size_t>(used) >= sizeof line) used = static_cast<int>(sizeof line) - 1;
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + used, sizeof line - static_cast<size_t>(used), format, args);
  va_end(args);
  std::fputs(line, trace_file);
  std::fputc('\n', trace_file);
  std::fflush(trace_file);
}
