#include "shell/app/clock.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr size_t TokenBytes = 16;
constexpr int ClockFields = 3;

// Splits text at any of `separators` into up to three fields, each cut to 15 characters. Runs of
// separators count as one, as with strtok, but nothing global is kept between calls.
void SplitClockFields(const char* text, const char* separators, char fields[ClockFields][TokenBytes]) {
  for (int f = 0; f < ClockFields; f++) fields[f][0] = '\0';
  if (text == nullptr) return;
  int field = 0;
  size_t length = 0;
  bool in_token = false;
  for (const char* c = text; *c != '\0' && field < ClockFields; c++) {
    if (std::strchr(separators, *c) != nullptr) {
      if (in_token) field++;
      in_token = false;
      length = 0;
      continue;
    }
    in_token = true;
    if (length + 1 < TokenBytes) {
      fields[field][length++] = *c;
      fields[field][length] = '\0';
    }
  }
}

// A field's leading decimal digits; the fields are at most 15 characters, so cap the value well inside int.
int FieldNumber(const char* field) {
  int value = 0;
  for (const char* c = field; *c >= '0' && *c <= '9'; c++) {
    if (value < 100000000) value = value * 10 + (*c - '0');
  }
  return value;
}
}  // namespace

void TwelveHourTime(const char* time_string, char* out, size_t out_bytes) {
  if (out == nullptr || out_bytes == 0) return;
  // The time's separators; a slash is not one of them (it only separates the date).
  const char separators[] = ": -,\t\n";
  char fields[ClockFields][TokenBytes];
  SplitClockFields(time_string, separators, fields);
  int hours = FieldNumber(fields[0]);
  int minutes = FieldNumber(fields[1]);
  int seconds = FieldNumber(fields[2]);
  if (hours >= 12) hours -= 12;
  if (hours == 0) hours = 12;
  std::snprintf(out, out_bytes, "%02d:%02d:%02d", hours, minutes, seconds);
}

void DayFirstDate(const char* date_string, char* out, size_t out_bytes) {
  if (out == nullptr || out_bytes == 0) return;
  const char separators[] = ":/ -,\t\n";
  char fields[ClockFields][TokenBytes];
  SplitClockFields(date_string, separators, fields);
  const char* month = fields[0];
  const char* day = fields[1];
  const char* year = fields[2];
  std::snprintf(out, out_bytes, "%s/%s/%s", day, month, year);
}

void FormatShownClock(int mode, char* out, size_t out_bytes) {
  if (!out || out_bytes == 0) return;
  out[0] = 0;
  char raw[9] = {};
  if (mode == 1) {
    ReadClockTime(raw);
    TwelveHourTime(raw, out, out_bytes);
  } else if (mode == 2) {
    ReadClockDate(raw);
    DayFirstDate(raw, out, out_bytes);
  }
}
