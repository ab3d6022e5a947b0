/*
 * Turns bar date texts into instants and back, and stores bars column by column. parse_bar_time
 * accepts three forms: "YYYY-MM-DD" (a calendar day at midnight UTC), "YYYY-MM-DD hh:mm:ss"
 * (offset zero), or that form followed by "+hh:mm" or "-hh:mm". format_bar_time writes the same
 * forms from the stored instant and offset. BarTable keeps an index and five columns, and append
 * grows all of them together.
 */
#include "vantrel/bar_table.hpp"

#include <date/date.h>

#include <charconv>
#include <cstdio>

namespace vantrel {

namespace {

// Fixed-width decimal field; the date texts are produced by a formatter, so a
// field of the wrong width is a text we do not understand.
bool read_digits(std::string_view text, std::size_t at, std::size_t width, int& out) {
  // The bounds test comes before the digit loop, so the loop never reads past the text.
  if (at + width > text.size()) return false;
  for (std::size_t i = at; i < at + width; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return std::from_chars(text.data() + at, text.data() + at + width, out).ec == std::errc{};
}

[[noreturn]] void unreadable(std::string_view text) {
  throw BarTimeError("unreadable bar date '" + std::string(text) + "'");
}

}  // namespace

BarTime parse_bar_time(std::string_view text) {
  int y = 0, mo = 0, d = 0;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !read_digits(text, 0, 4, y) ||
      !read_digits(text, 5, 2, mo) || !read_digits(text, 8, 2, d))
    unreadable(text);
  const date::year_month_day day{date::year{y}, date::month{static_cast<unsigned>(mo)},
                                 date::day{static_cast<unsigned>(d)}};
  // Rejects fields that are in range but name no real day, such as "2023-02-30".
  if (!day.ok()) unreadable(text);
  const auto midnight = std::chrono::sys_days{date::sys_days{day}.time_since_epoch()};
  if (text.size() == 10) return BarTime{Instant{midnight}, std::chrono::minutes{0}, true};

  int hh = 0, mm = 0, ss = 0;
  // A seconds value of 60 is let through, for a leap second.
  if (text.size() < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':' ||
      !read_digits(text, 11, 2, hh) || !read_digits(text, 14, 2, mm) || !read_digits(text, 17, 2, ss) ||
      hh > 23 || mm > 59 || ss > 60)
    unreadable(text);
  std::chrono::minutes offset{0};
  if (text.size() != 19) {
    int oh = 0, om = 0;
    // The 25 characters are the 19 of the local time, one sign, two hour digits, a colon and two
    // minute digits.
    if (text.size() != 25 || (text[19] != '+' && text[19] != '-') || text[22] != ':' ||
        !read_digits(text, 20, 2, oh) || !read_digits(text, 23, 2, om) || oh > 23 || om > 59)
      unreadable(text);
    offset = std::chrono::minutes{oh * 60 + om};
    if (text[19] == '-') offset = -offset;
  }
  const auto local = midnight + std::chrono::hours{hh} + std::chrono::minutes{mm} + std::chrono::seconds{ss};
  // Subtracting the offset turns local time into UTC. For "2024-01-02 09:30:00-05:00" the offset
  // is -300 minutes, so the instant is 14:30 UTC.
  return BarTime{Instant{local - offset}, offset, false};
}

std::string format_bar_time(const BarTime& time) {
  // Adding the offset back gives the wall-clock time the text was written in, so the date and hour
  // printed match what was parsed.
  const auto local = time.instant + time.utc_offset;
  const auto day = std::chrono::floor<std::chrono::days>(local);
  const date::year_month_day ymd{date::sys_days{day.time_since_epoch()}};
  char buffer[96];
  if (time.calendar_day) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
  }
  // Seconds since local midnight. For example, 34200 prints as 09:30:00.
  const auto seconds = (local - day).count();
  const auto offset = time.utc_offset.count();
  // The sign is printed separately, so an offset of -300 minutes prints as "-05:00".
  const long magnitude = offset < 0 ? -offset : offset;
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02ld:%02ld:%02ld%c%02ld:%02ld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long>(seconds / 3600), static_cast<long>(seconds / 60 % 60),
                static_cast<long>(seconds % 60), offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return buffer;
}

std::chrono::sys_days local_day(const BarTime& time) {
  return std::chrono::floor<std::chrono::days>(time.instant + time.utc_offset);
}

void BarTable::reserve(std::size_t rows) {
  index.reserve(rows);
  for (auto* column : {&open, &high, &low, &close, &volume}) column->reserve(rows);
}

void BarTable::append(const BarTime& time, double o, double h, double l, double c, double v) {
  // The labels are set only on the first append, while the table is still empty.
  if (index.empty()) {
    index_name = "date";
    columns = {"open", "high", "low", "close", "volume"};
  }
  index.push_back(time);
  open.push_back(o);
  high.push_back(h);
  low.push_back(l);
  close.push_back(c);
  volume.push_back(v);
}

}  // namespace vantrel
