// Bar date texts read back to instants, and written again the same way.
#include <gtest/gtest.h>

#include "vantrel/bar_table.hpp"

namespace {

// unix_seconds is the instant the text names, offset_minutes the UTC offset written in it, and
// calendar_day is true only for a text with no time of day.
struct BarTimeCase {
  const char* text;
  long long unix_seconds;
  int offset_minutes;
  bool calendar_day;
};

class ReadsBarTime : public testing::TestWithParam<BarTimeCase> {};

// The round trip requires format_bar_time to write back exactly the text it read: a date alone
// stays a date, and the offset keeps its sign and its two-digit hours and minutes.
TEST_P(ReadsBarTime, ToTheInstantAndBack) {
  const auto time = vantrel::parse_bar_time(GetParam().text);
  EXPECT_EQ(time.instant.time_since_epoch().count(), GetParam().unix_seconds);
  EXPECT_EQ(time.utc_offset.count(), GetParam().offset_minutes);
  EXPECT_EQ(time.calendar_day, GetParam().calendar_day);
  EXPECT_EQ(vantrel::format_bar_time(time), GetParam().text);
}

// Worked numbers: 2024-01-02 at midnight UTC is 1704153600; 09:30 at -05:00 is 14:30 UTC, 52200 s
// later, giving 1704205800, the same instant the +01:00 and +05:30 rows name.
const BarTimeCase bar_times[] = {
    {"2024-01-02", 1704153600, 0, true},
    {"2024-02-29", 1709164800, 0, true},
    {"2024-01-02 09:30:00-05:00", 1704205800, -300, false},
    {"2024-07-01 09:30:00-04:00", 1719840600, -240, false},
    {"2024-01-02 15:30:00+01:00", 1704205800, 60, false},
    {"2024-01-02 20:00:00+05:30", 1704205800, 330, false},
    {"1999-12-31 23:59:59+00:00", 946684799, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Texts, ReadsBarTime, testing::ValuesIn(bar_times));

TEST(BarTime, TimeWithoutOffsetIsUtc) {
  EXPECT_EQ(vantrel::parse_bar_time("2024-01-02 14:30:00").instant,
            vantrel::parse_bar_time("2024-01-02 09:30:00-05:00").instant);
}

TEST(BarTime, OffsetsAcrossDaylightSavingKeepOrder) {
  // The Friday before and the Monday after the US clock change: one hour less
  // than three days apart in UTC.
  const auto friday = vantrel::parse_bar_time("2024-03-08 09:30:00-05:00");
  const auto monday = vantrel::parse_bar_time("2024-03-11 09:30:00-04:00");
  // Three days are 72 hours, but the offset moved from -05:00 to -04:00, so the Monday open comes
  // one hour sooner in UTC.
  EXPECT_EQ(monday.instant - friday.instant, std::chrono::hours(71));
  // local_day counts days on the wall clock, where the two opens are still three calendar days
  // apart.
  EXPECT_EQ(vantrel::local_day(monday).time_since_epoch().count() -
                vantrel::local_day(friday).time_since_epoch().count(),
            3);
}

class RefusesBarTime : public testing::TestWithParam<const char*> {};

TEST_P(RefusesBarTime, Throws) {
  EXPECT_THROW(vantrel::parse_bar_time(GetParam()), vantrel::BarTimeError);
}

// Only YYYY-MM-DD, optionally followed by a space, HH:MM:SS and a ±HH:MM offset, is read; dates
// that do not exist, hour 24, a named zone, a one-digit offset hour, missing seconds and trailing
// text are all refused.
INSTANTIATE_TEST_SUITE_P(Texts, RefusesBarTime,
                         testing::Values("", "2024-13-01", "2023-02-29", "20240102", "2024-01-02T09:30:00",
                                         "2024-01-02 09:30:00 US/Eastern", "2024-01-02 24:00:00",
                                         "2024-01-02 09:30:00+5:00", "2024-01-02 09:30", "2024-1-02",
                                         "2024-01-02 09:30:00-05:00Z", "2024-01-0a"));

}  // namespace
