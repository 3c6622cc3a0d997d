// The runtime's clock strings as the status bar reads them, on the real C runtime under Wine.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ctime>

#include "shell/app/clock.h"

namespace {
// Checks a text against a shape where '9' stands for any digit and every other character for itself.
bool HasShape(const char* text, const char* shape) {
  if (std::strlen(text) != std::strlen(shape)) return false;
  for (size_t i = 0; shape[i] != '\0'; i++) {
    if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

TEST(RuntimeClock, TimeIsTwentyFourHourWithColonsAndAgreesWithLocalTime) {
  char time_string[9] = {};
  std::time_t before = std::time(nullptr);
  ReadClockTime(time_string);
  std::time_t after = std::time(nullptr);
  ASSERT_TRUE(HasShape(time_string, "99:99:99")) << time_string;

  int hours = (time_string[0] - '0') * 10 + (time_string[1] - '0');
  EXPECT_LT(hours, 24);
  // The hour matches localtime's at one end of the read (a read across an hour boundary matches one of them).
  int hour_before = std::localtime(&before)->tm_hour;
  int hour_after = std::localtime(&after)->tm_hour;
  EXPECT_TRUE(hours == hour_before || hours == hour_after) << time_string;

  char shown[ClockTextBytes];
  TwelveHourTime(time_string, shown, sizeof shown);
  ASSERT_TRUE(HasShape(shown, "99:99:99")) << shown;
  int shown_hours = (shown[0] - '0') * 10 + (shown[1] - '0');
  EXPECT_GE(shown_hours, 1);
  EXPECT_LE(shown_hours, 12);
  EXPECT_EQ(std::strcmp(shown + 2, time_string + 2), 0);  // minutes and seconds unchanged
}

TEST(RuntimeClock, DateIsMonthDayYearWithSlashesAndShownDayFirst) {
  char date_string[9] = {};
  std::time_t now = std::time(nullptr);
  ReadClockDate(date_string);
  ASSERT_TRUE(HasShape(date_string, "99/99/99")) << date_string;
  std::tm* local = std::localtime(&now);
  int month = (date_string[0] - '0') * 10 + (date_string[1] - '0');
  int year = (date_string[6] - '0') * 10 + (date_string[7] - '0');
  EXPECT_EQ(month, local->tm_mon + 1);
  EXPECT_EQ(year, local->tm_year % 100);

  char shown[ClockTextBytes];
  DayFirstDate(date_string, shown, sizeof shown);
  char expected[9] = {date_string[3], date_string[4], '/', date_string[0], date_string[1], '/',
                      date_string[6], date_string[7], '\0'};
  EXPECT_STREQ(shown, expected);
}
}  // namespace
