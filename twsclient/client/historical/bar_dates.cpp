/*
 * Turns the bar time texts TWS sends into the agent's forms. bar_date_text splits the text on
 * spaces and picks a form by how many words there are and their shape. The helpers check each
 * part's digits and ranges, and any failure goes through unreadable, which throws. Zone offsets
 * come from utc_offset, so the zone lookup depends on the system the code is built for.
 */
#include "twsclient/client/historical/bar_dates.hpp"

#include <date/date.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "twsclient/client/historical/zone_offset.hpp"

namespace tws::historical {

namespace {

// An empty part is not taken as digits, so an empty word can never pass as a number.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// from_chars leaves value at 0 when it reads nothing, so callers check the digits first.
int digits_at(std::string_view s, std::size_t pos, std::size_t len) {
  int value = 0;
  std::from_chars(s.data() + pos, s.data() + pos + len, value);
  return value;
}

[[noreturn]] void unreadable(std::string_view text) {
  throw std::runtime_error("TWS sent a bar date that cannot be read: '" + std::string(text) + "'");
}

// Eight digits alone are not enough: "20240230" passes the digit check but fails day.ok() and
// throws.
date::year_month_day calendar_day(std::string_view yyyymmdd, std::string_view whole) {
  if (yyyymmdd.size() != 8 || !all_digits(yyyymmdd)) unreadable(whole);
  const date::year_month_day day{date::year{digits_at(yyyymmdd, 0, 4)},
                                 date::month{static_cast<unsigned>(digits_at(yyyymmdd, 4, 2))},
                                 date::day{static_cast<unsigned>(digits_at(yyyymmdd, 6, 2))}};
  if (!day.ok()) unreadable(whole);
  return day;
}

std::chrono::seconds time_of_day(std::string_view hhmmss, std::string_view whole) {
  if (hhmmss.size() != 8 || hhmmss[2] != ':' || hhmmss[5] != ':') unreadable(whole);
  const auto h = hhmmss.substr(0, 2), m = hhmmss.substr(3, 2), s = hhmmss.substr(6, 2);
  if (!all_digits(h) || !all_digits(m) || !all_digits(s)) unreadable(whole);
  const int hours = digits_at(h, 0, 2), minutes = digits_at(m, 0, 2), seconds = digits_at(s, 0, 2);
  // Sixty seconds is accepted to allow for a leap second.
  if (hours > 23 || minutes > 59 || seconds > 60) unreadable(whole);
  return std::chrono::hours{hours} + std::chrono::minutes{minutes} + std::chrono::seconds{seconds};
}

std::string offset_text(std::chrono::seconds offset) {
  const long long total = offset.count();
  const long long magnitude = total < 0 ? -total : total;
  char buf[48];
  // An offset of -18000 s gives magnitude 18000, so 5 hours and 0 minutes, which prints as
  // "-05:00"; leftover seconds are dropped.
  std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", total < 0 ? '-' : '+', magnitude / 3600, (magnitude % 3600) / 60);
  return buf;
}

// A run of spaces counts as one separator, so "20240105  09:30:00" with two spaces still gives two
// words.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const auto start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string bar_date_text(std::string_view tws_date) {
  const auto parts = words(tws_date);
  // This form is checked before the epoch form, so any single 8-character word is read as a
  // calendar date.
  if (parts.size() == 1 && parts[0].size() == 8) {
    return date::format("%F", date::sys_days{calendar_day(parts[0], tws_date)});
  }
  if (parts.size() == 1 && all_digits(parts[0])) {
    long long epoch = 0;
    const auto [ptr, ec] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), epoch);
    // A run of digits too large for long long fails here rather than wrapping.
    if (ec != std::errc{}) unreadable(tws_date);
    return date::format("%F %T", date::sys_seconds{std::chrono::seconds{epoch}}) + "+00:00";
  }
  // "20240105 09:30:00 US/Eastern" gives three words; with only two, no offset is appended.
  if (parts.size() == 2 || parts.size() == 3) {
    const auto local = date::local_days{calendar_day(parts[0], tws_date)} + time_of_day(parts[1], tws_date);
    std::string text = date::format("%F %T", local);
    if (parts.size() == 3) {
      // A time repeated when clocks go back is read as its first occurrence.
      text += offset_text(utc_offset(std::string(parts[2]), local));
    }
    return text;
  }
  unreadable(tws_date);
}

}  // namespace tws::historical
