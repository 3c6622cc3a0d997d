// The status bar's 12-hour clock and day-first date, from the runtime's strings.
#include <cstring>

#include "shell/app/clock.h"
#include "shell/app/fake/fake_clock.h"
#include <gtest/gtest.h>

namespace {
TEST(ClockText, TwelveHourDialWithoutMorningOrAfternoonMark) {
  struct Case {
    const char* runtime;
    const char* shown;
  };
  // Hours 0 and 12 both show as 12, and 13 to 23 lose 12. In "14 - 07,08" the space, hyphen and
  // space are one run, so the fields are 14, 07 and 08, and 14 - 12 gives 02.
  const Case cases[] = {
      {"00:05:09", "12:05:09"}, {"12:30:00", "12:30:00"}, {"13:45:00", "01:45:00"},
      {"11:59:59", "11:59:59"}, {"23:00:01", "11:00:01"}, {"01:02:03", "01:02:03"},
      // Any listed separator splits, and runs of them count once.
      {"14 - 07,08", "02:07:08"}, {"09\t10\n11", "09:10:11"},
      // Missing fields read as 0 rather than as stale text.
      {"15", "03:00:00"}, {"", "12:00:00"},
  };
  for (const Case& c : cases) {
    char shown[ClockTextBytes];
    TwelveHourTime(c.runtime, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown) << c.runtime;
  }
}

TEST(ClockText, DateShowsDayMonthYear) {
  struct Case {
    const char* runtime;
    const char* shown;
  };
  // The first two fields change places. A missing year stays empty after its slash, where a
  // missing time field reads 00.
  const Case cases[] = {
      {"12/25/24", "25/12/24"}, {"01/02/03", "02/01/03"}, {"07-04 99", "04/07/99"}, {"05/06", "06/05/"},
  };
  for (const Case& c : cases) {
    char shown[ClockTextBytes];
    DayFirstDate(c.runtime, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown) << c.runtime;
  }
}

TEST(ClockText, OutputIsBoundedToTheGivenBuffer) {
  char small[6];
  // Filled with non-zero bytes, so that a missing terminator cannot pass unnoticed. Six bytes hold
  // five characters and the terminator: "01:45:00" ends as "01:45".
  std::memset(small, 'z', sizeof small);
  TwelveHourTime("13:45:00", small, sizeof small);
  EXPECT_STREQ(small, "01:45");
  DayFirstDate("12/25/24", small, sizeof small);
  EXPECT_STREQ(small, "25/12");
}

TEST(FakeClock, HandsBackWhatTheTestSetCutToTheRuntimesEightCharacters) {
  SetFakeClockTime("21:09:30");
  SetFakeClockDate("12/25/2024");
  // Ten characters, two more than fit beside the terminator in the nine-byte buffers, so the final
  // "24" is lost.
  char time_string[9], date_string[9];
  ReadClockTime(time_string);
  ReadClockDate(date_string);
  EXPECT_STREQ(time_string, "21:09:30");
  EXPECT_STREQ(date_string, "12/25/20");
  // Reached even when a check above fails, as EXPECT does not leave the test.
  ResetFakeClock();
}
}  // namespace
