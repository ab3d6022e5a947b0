// Bar times as TWS writes them, and the texts the agent answers with. Offsets
// come from the system's tzdata, so daylight saving time is where the law put it.
#include <gtest/gtest.h>

#include "twsclient/client/historical/bar_dates.hpp"

namespace tws::historical {
namespace {

struct DateCase {
  const char* tws;
  const char* agent;
};

class BarDateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(BarDateText, BecomesTheAgentsText) { EXPECT_EQ(bar_date_text(GetParam().tws), GetParam().agent); }

INSTANTIATE_TEST_SUITE_P(
    Forms, BarDateText,
    ::testing::Values(
        DateCase{"20240105", "2024-01-05"},                                            // daily bar
        DateCase{"20240229", "2024-02-29"},                                            // leap day
        DateCase{"20240105 09:30:00 US/Eastern", "2024-01-05 09:30:00-05:00"},         // New York, winter
        DateCase{"20240715 09:30:00 US/Eastern", "2024-07-15 09:30:00-04:00"},         // New York, summer
        DateCase{"20240310 03:00:00 America/New_York", "2024-03-10 03:00:00-04:00"},   // first hour of summer time
        DateCase{"20241103 01:30:00 US/Eastern", "2024-11-03 01:30:00-04:00"},         // repeated hour: the first
        DateCase{"20240105 08:00:00 Europe/London", "2024-01-05 08:00:00+00:00"},      // London, winter
        DateCase{"20240715 08:00:00 Europe/London", "2024-07-15 08:00:00+01:00"},      // London, summer
        DateCase{"20240715 09:00:00 Asia/Kolkata", "2024-07-15 09:00:00+05:30"},       // half-hour offset
        DateCase{"20240105  09:30:00", "2024-01-05 09:30:00"},                         // no zone named
        DateCase{"1704465000", "2024-01-05 14:30:00+00:00"},                           // epoch seconds
        DateCase{"0", "1970-01-01 00:00:00+00:00"}));

class UnreadableBarDate : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreadableBarDate, FailsInsteadOfGuessing) { EXPECT_THROW(bar_date_text(GetParam()), std::runtime_error); }

INSTANTIATE_TEST_SUITE_P(Forms, UnreadableBarDate,
                         ::testing::Values("", "2024-01-05", "20241305", "20240230", "20240105 9:30",
                                           "20240105 25:00:00", "20240105 09:30:00 Mars/Olympus", "yesterday"));

}  // namespace
}  // namespace tws::historical
