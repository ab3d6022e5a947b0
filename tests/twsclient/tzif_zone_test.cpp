// The zone-file reader that the Windows agent dates intraday bars with, checked
// against the date library reading the same files on this system: every zone of
// the installed database, at every transition from 1900 to 2100 and at the wall-clock
// times around it (the skipped and the repeated hours included).
#include <date/tz.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "twsclient/client/historical/tzif_zone.hpp"

namespace tws::historical {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

const fs::path zone_folder = "/usr/share/zoneinfo";

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TzifZone zone_file(const std::string& name) { return TzifZone::parse(file_bytes(zone_folder / name)); }

date::local_seconds wall(date::year_month_day day, seconds time_of_day) {
  return date::local_days{day} + time_of_day;
}

// The date library's answer for a wall-clock time, read as the bar dates read it.
seconds date_library_offset(const date::time_zone* zone, date::local_seconds local) {
  return date::zoned_seconds{zone, local, date::choose::earliest}.get_info().offset;
}

TEST(TzifZone, AgreesWithTheDateLibraryOnEveryInstalledZone) {
  const auto& database = date::get_tzdb();
  const date::sys_seconds from = date::sys_days{date::year{1900} / 1 / 1};
  const date::sys_seconds to = date::sys_days{date::year{2100} / 1 / 1};
  int zones = 0;
  long long checks = 0;
  for (const auto& zone : database.zones) {
    const fs::path path = zone_folder / zone.name();
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(zone.name());
    const TzifZone mine = TzifZone::parse(file_bytes(path));
    ++zones;
    date::sys_seconds t = from;
    while (t < to) {
      const date::sys_info info = zone.get_info(t);
      // The instant itself, just before the next change, and the wall-clock times
      // on both sides of the change as clocks before and after it show them.
      for (const auto at : {t, info.end - seconds{1}}) {
        if (at >= to) continue;
        ASSERT_EQ(mine.offset_at(at), zone.get_info(at).offset) << date::format("%F %T UTC", at);
        ++checks;
      }
      const auto end = info.end < to ? info.end : to;
      for (const seconds shift : {seconds{-3600}, seconds{-1}, seconds{0}, seconds{1}, seconds{1800}, seconds{3600}}) {
        for (const seconds offset : {info.offset, zone.get_info(end).offset}) {
          const date::local_seconds local{(end + offset + shift).time_since_epoch()};
          ASSERT_EQ(mine.offset_at(local), date_library_offset(&zone, local)) << date::format("%F %T local", local);
          ++checks;
        }
      }
      if (info.end <= t) break;
      t = info.end;
    }
  }
  // The whole database, not a few zones that happened to be there.
  EXPECT_GT(zones, 300);
  EXPECT_GT(checks, 100000);
}

struct WallCase {
  const char* zone;
  date::year_month_day day;
  int hour, minute;
  int expected_minutes;
};

class TzifWallClock : public ::testing::TestWithParam<WallCase> {};

TEST_P(TzifWallClock, GivesTheOffsetThatBarDatesShow) {
  const auto& c = GetParam();
  const auto local = wall(c.day, std::chrono::hours{c.hour} + std::chrono::minutes{c.minute});
  EXPECT_EQ(zone_file(c.zone).offset_at(local), std::chrono::minutes{c.expected_minutes});
}

using namespace date::literals;
INSTANTIATE_TEST_SUITE_P(
    Cases, TzifWallClock,
    ::testing::Values(WallCase{"US/Eastern", 2024_y / 1 / 5, 9, 30, -300},        // winter
                      WallCase{"US/Eastern", 2024_y / 7 / 15, 9, 30, -240},       // summer
                      WallCase{"US/Eastern", 2024_y / 3 / 10, 2, 30, -240},       // skipped: the offset after
                      WallCase{"US/Eastern", 2024_y / 11 / 3, 1, 30, -240},       // repeated: the first
                      WallCase{"US/Eastern", 2006_y / 4 / 2, 12, 0, -240},        // the rules before 2007
                      WallCase{"US/Eastern", 2006_y / 3 / 20, 12, 0, -300},
                      WallCase{"Europe/London", 1971_y / 1 / 5, 9, 0, 60},        // British Standard Time
                      WallCase{"Asia/Kolkata", 2024_y / 7 / 15, 9, 0, 330},       // half an hour
                      WallCase{"Australia/Lord_Howe", 2024_y / 1 / 5, 9, 0, 660}, // half-hour summer time
                      WallCase{"UTC", 2024_y / 1 / 5, 9, 0, 0}));                 // no transitions

TEST(TzifZone, RefusesWhatIsNotAZoneFile) {
  const std::string good = file_bytes(zone_folder / "Europe/Paris");
  ASSERT_NO_THROW(TzifZone::parse(good));
  std::string version_one = good;
  version_one[4] = '\0';
  for (const std::string& bad : {std::string(), std::string("TZif"), std::string("not a zone file at all"),
                                 good.substr(0, 44), good.substr(0, good.size() / 2), version_one}) {
    EXPECT_THROW(TzifZone::parse(bad), std::runtime_error) << bad.size() << " bytes";
  }
}

}  // namespace
}  // namespace tws::historical
