#include "tws-sim/market/bar_history.hpp"
#include "tws-sim/market/price_math.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "tws-sim/market/live_market.hpp"

namespace sim {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr const char* kZoneName = "US/Eastern";
// Bars beyond this many in one answer are refused, as TWS refuses spans too long
// for the bar size; a year of one-minute bars outside regular hours still fits.
constexpr long kMaxBars = 300000;

const date::time_zone* eastern() {
  static const date::time_zone* zone = date::locate_zone("America/New_York");
  return zone;
}

[[noreturn]] void invalid(const std::string& cause) {
  throw BarRequestError(321, "Error validating request.-'bP' : cause - " + cause);
}

struct Span {
  long count = 0;
  char unit = 0;
};

Span parse_duration(const std::string& text) {
  std::istringstream in(text);
  Span s;
  std::string unit, rest;
  if (!(in >> s.count >> unit) || (in >> rest) || s.count <= 0 || unit.size() != 1 ||
      std::string("SDWMY").find(unit[0]) == std::string::npos)
    invalid("Historical data request duration format is invalid: '" + text + "'");
  s.unit = unit[0];
  return s;
}

enum class BarKind { Intraday, Day, Week, Month };

struct BarSize {
  long seconds = 0;
  BarKind kind = BarKind::Intraday;
};

BarSize parse_bar_size(const std::string& text) {
  std::istringstream in(text);
  long n = 0;
  std::string unit, rest;
  if (!(in >> n >> unit) || (in >> rest) || n <= 0)
    invalid("Invalid bar size: '" + text + "'");
  if (unit == "sec" || unit == "secs") return {n, BarKind::Intraday};
  if (unit == "min" || unit == "mins") return {n * 60, BarKind::Intraday};
  if (unit == "hour" || unit == "hours") return {n * 3600, BarKind::Intraday};
  if (n == 1 && (unit == "day" || unit == "days")) return {86400, BarKind::Day};
  if (n == 1 && (unit == "week" || unit == "weeks")) return {86400 * 7, BarKind::Week};
  if (n == 1 && (unit == "month" || unit == "months")) return {86400 * 30, BarKind::Month};
  invalid("Invalid bar size: '" + text + "'");
}

// "YYYYMMDD?HH:MM:SS" with any one separator; nullopt when the text is not that.
std::optional<date::local_seconds> parse_day_time(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  char separator = 0;
  int used = 0;
  if (text.size() < 17 ||
      std::sscanf(text.c_str(), "%4d%2d%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &separator, &h, &mi, &sec, &used) != 7 ||
      used != 17)
    return std::nullopt;
  const date::year_month_day day{date::year{y}, date::month{static_cast<unsigned>(mo)},
                                 date::day{static_cast<unsigned>(d)}};
  if (!day.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return date::local_days{day} + std::chrono::hours(h) + std::chrono::minutes(mi) + seconds(sec);
}

sys_seconds parse_end(const std::string& text, sys_seconds now) {
  if (text.empty()) return now;
  // "YYYYMMDD-HH:MM:SS" is UTC; "YYYYMMDD HH:MM:SS [zone]" is the named zone,
  // US/Eastern when none is named.
  const auto local = parse_day_time(text);
  if (!local) invalid("End date/time is invalid: '" + text + "'");
  if (text[8] == '-') return sys_seconds{local->time_since_epoch()};
  std::string zoneName = text.substr(17);
  while (!zoneName.empty() && zoneName.front() == ' ') zoneName.erase(0, 1);
  const date::time_zone* zone = eastern();
  if (!zoneName.empty()) {
    try {
      zone = date::locate_zone(zoneName);
    } catch (const std::exception&) {
      invalid("Unknown time zone: '" + zoneName + "'");
    }
  }
  return zone->to_sys(*local, date::choose::earliest);
}

struct Octave {
  double period;  // seconds between lattice points
  double amplitude;
};

// From slow trends down to second-by-second wiggles.
constexpr Octave kOctaves[] = {{86400.0 * 90, 0.16}, {86400.0 * 15, 0.07}, {86400.0 * 2, 0.03}, {14400.0, 0.012},
                               {1800.0, 0.005},      {180.0, 0.002},       {20.0, 0.0008}};

struct Day {
  date::local_days local;
  sys_seconds open;
  sys_seconds close;
};

std::string day_text(date::local_days day) {
  return date::format("%Y%m%d", day);
}

// The span's start and end, in the exchange's zone.
std::string instant_text(sys_seconds at) {
  const auto local = eastern()->to_local(at);
  return date::format("%Y%m%d %H:%M:%S ", local) + kZoneName;
}

// The instrument's price path: its base price moved by smooth noise at several
// time scales, each keyed by the seed and the instrument.
class PricePath {
 public:
  PricePath(std::uint64_t seed, const Instrument& instrument) : base_(instrument.basePrice) {
    std::uint64_t octave = 0;
    for (auto& key : keys_) key = mix(seed ^ mix(static_cast<std::uint64_t>(instrument.conId) ^ (++octave << 56)));
  }

  double at(std::int64_t t) const {
    double exponent = 0.0;
    for (std::size_t k = 0; k < std::size(kOctaves); ++k) {
      const double x = static_cast<double>(t) / kOctaves[k].period;
      const double cell = std::floor(x);
      const double f = x - cell;
      const auto i = static_cast<std::int64_t>(cell);
      const double a = lattice(keys_[k], i), b = lattice(keys_[k], i + 1);
      exponent += kOctaves[k].amplitude * (a + (b - a) * f * f * (3.0 - 2.0 * f));
    }
    return base_ * std::exp(exponent);
  }

 private:
  static double lattice(std::uint64_t key, std::int64_t i) {
    return static_cast<double>(mix(key ^ static_cast<std::uint64_t>(i)) >> 11) * 0x1.0p-53 * 2.0 - 1.0;
  }

  double base_;
  std::uint64_t keys_[std::size(kOctaves)];
};

// "YYYYMMDD HH:MM:SS US/Eastern" for an instant of a session day, whose local
// time is the session's open plus the seconds since it (no clock change falls
// within a session).
std::string session_time_text(const std::string& dayText, std::int64_t localSecondsOfDay) {
  char text[40];
  std::snprintf(text, sizeof text, "%s %02d:%02d:%02d %s", dayText.c_str(),
                static_cast<int>(localSecondsOfDay / 3600), static_cast<int>(localSecondsOfDay / 60 % 60),
                static_cast<int>(localSecondsOfDay % 60), kZoneName);
  return text;
}

}  // namespace

double BarHistory::price_at(const Instrument& instrument, std::int64_t t) const {
  return PricePath(seed_, instrument).at(t);
}

BarSeries BarHistory::bars(const Instrument& instrument, const BarRequest& request, sys_seconds now) const {
  static const char* kShown[] = {"TRADES", "MIDPOINT", "BID", "ASK", "BID_ASK", "ADJUSTED_LAST"};
  if (std::find(std::begin(kShown), std::end(kShown), request.whatToShow) == std::end(kShown))
    invalid("Invalid what to show: '" + request.whatToShow + "'");
  const Span span = parse_duration(request.durationStr);
  const BarSize size = parse_bar_size(request.barSizeSetting);
  const sys_seconds end = std::min(parse_end(request.endDateTime, now), now);
  const auto* zone = eastern();
  const auto endDay = date::floor<date::days>(zone->to_local(end));
  const auto sessionOpen = request.useRTH ? std::chrono::hours(9) + std::chrono::minutes(30) : std::chrono::minutes(4 * 60);
  const auto sessionClose = request.useRTH ? std::chrono::minutes(16 * 60) : std::chrono::minutes(20 * 60);

  auto trading_day = [&](date::local_days d) -> std::optional<Day> {
    const date::weekday wd{d};
    if (wd == date::Saturday || wd == date::Sunday) return std::nullopt;
    return Day{d, zone->to_sys(d + sessionOpen), zone->to_sys(d + sessionClose)};
  };

  // The first instant and the first calendar day that the span covers.
  sys_seconds start{};
  date::local_days firstDay{};
  if (span.unit == 'D') {
    long found = 0;
    firstDay = endDay;
    for (auto d = endDay; found < span.count; d -= date::days(1)) {
      if (auto day = trading_day(d); day && day->open < end) {
        ++found;
        firstDay = d;
      }
      if (endDay - d > date::days(span.count * 2 + 10)) break;
    }
    start = zone->to_sys(firstDay + sessionOpen);
  } else if (span.unit == 'S') {
    start = end - seconds(span.count);
    firstDay = date::floor<date::days>(zone->to_local(start));
  } else {
    const auto localEnd = zone->to_local(end);
    const auto timeOfDay = localEnd - endDay;
    date::year_month_day ymd{endDay};
    if (span.unit == 'W') ymd = date::year_month_day{endDay - date::days(7 * span.count)};
    if (span.unit == 'M') ymd = ymd - date::months(span.count);
    if (span.unit == 'Y') ymd = ymd - date::years(span.count);
    if (!ymd.ok()) ymd = ymd.year() / ymd.month() / date::last;
    firstDay = date::local_days{ymd} + date::days(1);
    start = zone->to_sys(date::local_days{ymd} + timeOfDay, date::choose::earliest);
  }

  std::vector<Day> days;
  for (auto d = firstDay; d <= endDay; d += date::days(1))
    if (auto day = trading_day(d); day && day->open < end) days.push_back(*day);

  const long sessionSeconds = std::chrono::duration_cast<seconds>(sessionClose - sessionOpen).count();
  if (size.kind == BarKind::Intraday &&
      static_cast<long>(days.size()) * (sessionSeconds / size.seconds + 1) > kMaxBars)
    throw BarRequestError(162, "Historical Market Data Service error message:Time length exceed max.");

  const double tick = min_tick(instrument);
  const PricePath path(seed_, instrument);
  const double volumePerSecond = instrument.avgVolume / 23400.0;
  BarSeries out;
  out.start = instant_text(start);
  out.end = instant_text(end);

  // One bar over [from, to): open and close at its ends, high and low from a
  // few samples in between.
  auto make_bar = [&](std::string date, sys_seconds from, sys_seconds to) {
    const auto a = from.time_since_epoch().count();
    const auto b = std::max(a + 1, std::min(to, end).time_since_epoch().count());
    Bar bar;
    bar.date = std::move(date);
    bar.open = round_to(path.at(a), tick);
    bar.close = round_to(path.at(b), tick);
    bar.high = std::max(bar.open, bar.close);
    bar.low = std::min(bar.open, bar.close);
    const auto step = std::max<std::int64_t>(1, (b - a) / 6);
    for (auto t = a + step; t < b; t += step) {
      const double p = round_to(path.at(t), tick);
      bar.high = std::max(bar.high, p);
      bar.low = std::min(bar.low, p);
    }
    const double jitter = static_cast<double>(mix(seed_ ^ static_cast<std::uint64_t>(a) ^
                                                  static_cast<std::uint64_t>(instrument.conId)) >> 11) * 0x1.0p-53;
    bar.volume = std::round(volumePerSecond * static_cast<double>(b - a) * (0.6 + 0.8 * jitter));
    bar.wap = std::round((bar.high + bar.low + bar.close) / 3.0 * 10000.0) / 10000.0;
    bar.count = static_cast<int>(std::max(1.0, std::round(bar.volume / 150.0)));
    out.bars.push_back(std::move(bar));
  };

  if (size.kind == BarKind::Intraday) {
    const auto barLength = seconds(size.seconds);
    const auto openSeconds = std::chrono::duration_cast<seconds>(sessionOpen).count();
    for (const auto& day : days) {
      const std::string dayText = day_text(day.local);
      // Bars sit on multiples of their length from midnight, cut at the session's ends.
      const auto midnight = zone->to_sys(day.local);
      auto slot = midnight + ((day.open - midnight) / barLength) * barLength;
      for (; slot < day.close && slot < end; slot += barLength) {
        const auto from = std::max(slot, day.open);
        if (from < start) continue;
        std::string date = request.formatDate == 2
                               ? std::to_string(from.time_since_epoch().count())
                               : session_time_text(dayText, openSeconds + (from - day.open).count());
        make_bar(std::move(date), from, std::min(slot + barLength, day.close));
      }
    }
    return out;
  }

  // Daily, weekly and monthly bars are named by their first trading day.
  auto group_key = [&](const Day& day) -> long {
    if (size.kind == BarKind::Day) return day.local.time_since_epoch().count();
    if (size.kind == BarKind::Week)
      return (day.local - (date::weekday{day.local} - date::Monday)).time_since_epoch().count();
    const date::year_month_day ymd{day.local};
    return static_cast<long>(static_cast<int>(ymd.year()) * 12 + static_cast<int>(static_cast<unsigned>(ymd.month())));
  };
  for (std::size_t i = 0; i < days.size();) {
    std::size_t j = i;
    while (j < days.size() && group_key(days[j]) == group_key(days[i])) ++j;
    const std::string date = request.formatDate == 2 ? std::to_string(days[i].open.time_since_epoch().count())
                                                     : day_text(days[i].local);
    // A daily bar is the whole session; its volume is the day's.
    make_bar(date, days[i].open, days[j - 1].close);
    if (j - i > 1) {
      // Longer bars take high and low over their days.
      Bar merged = out.bars.back();
      for (std::size_t k = i; k < j; ++k) {
        out.bars.pop_back();
        make_bar("", days[k].open, days[k].close);
        merged.high = std::max(merged.high, out.bars.back().high);
        merged.low = std::min(merged.low, out.bars.back().low);
      }
      out.bars.back() = merged;
    }
    i = j;
  }
  return out;
}

}  // namespace sim
