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
constexpr Octave kOctaves[] = {{86400.0 * 90, 0.16}, {86400.0 * 15, 0.07}, {86400.0 * 2, 0.03},
                               {14400.0, 0.012},      {1800.0, 0.005},      {180.0, 0.002},
                               {20.0, 0.0008},        {2.0, 0.0003}};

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

  double at(double t) const {
    double exponent = 0.0;
    for (std::size_t k = 0; k < std::size(kOctaves); ++k) {
      const double x = t / kOctaves[k].period;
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

struct SessionHours {
  std::chrono::minutes open;
  std::chrono::minutes close;
};

SessionHours session_hours(bool useRth) {
  using std::chrono::minutes;
  return useRth ? SessionHours{minutes(9 * 60 + 30), minutes(16 * 60)} : SessionHours{minutes(4 * 60), minutes(20 * 60)};
}

std::optional<Day> trading_day(date::local_days d, const SessionHours& hours) {
  const date::weekday wd{d};
  if (wd == date::Saturday || wd == date::Sunday) return std::nullopt;
  return Day{d, eastern()->to_sys(d + hours.open), eastern()->to_sys(d + hours.close)};
}

void check_what_to_show(const std::string& whatToShow) {
  static const char* kShown[] = {"TRADES", "MIDPOINT", "BID", "ASK", "BID_ASK", "ADJUSTED_LAST"};
  if (std::find(std::begin(kShown), std::end(kShown), whatToShow) == std::end(kShown))
    invalid("Invalid what to show: '" + whatToShow + "'");
}

// What a request covers: its first instant and its trading days.
struct Window {
  sys_seconds start{};
  std::vector<Day> days;
};

Window covered_window(const Span& span, sys_seconds end, const SessionHours& hours) {
  const auto* zone = eastern();
  const auto endDay = date::floor<date::days>(zone->to_local(end));
  Window w;
  date::local_days firstDay{};
  if (span.unit == 'D') {
    // N D counts trading days back from the end.
    long found = 0;
    firstDay = endDay;
    for (auto d = endDay; found < span.count; d -= date::days(1)) {
      if (auto day = trading_day(d, hours); day && day->open < end) {
        ++found;
        firstDay = d;
      }
      if (endDay - d > date::days(span.count * 2 + 10)) break;
    }
    w.start = zone->to_sys(firstDay + hours.open);
  } else if (span.unit == 'S') {
    w.start = end - seconds(span.count);
    firstDay = date::floor<date::days>(zone->to_local(w.start));
  } else {
    const auto timeOfDay = zone->to_local(end) - endDay;
    date::year_month_day ymd{endDay};
    if (span.unit == 'W') ymd = date::year_month_day{endDay - date::days(7 * span.count)};
    if (span.unit == 'M') ymd = ymd - date::months(span.count);
    if (span.unit == 'Y') ymd = ymd - date::years(span.count);
    if (!ymd.ok()) ymd = ymd.year() / ymd.month() / date::last;
    firstDay = date::local_days{ymd} + date::days(1);
    w.start = zone->to_sys(date::local_days{ymd} + timeOfDay, date::choose::earliest);
  }
  for (auto d = firstDay; d <= endDay; d += date::days(1))
    if (auto day = trading_day(d, hours); day && day->open < end) w.days.push_back(*day);
  return w;
}

void refuse_oversized(const Window& window, const BarSize& size, const SessionHours& hours) {
  const long sessionSeconds = std::chrono::duration_cast<seconds>(hours.close - hours.open).count();
  if (size.kind == BarKind::Intraday &&
      static_cast<long>(window.days.size()) * (sessionSeconds / size.seconds + 1) > kMaxBars)
    throw BarRequestError(162, "Historical Market Data Service error message:Time length exceed max.");
}

// Makes bars from the price path. A bar over [from, to) opens and closes at its
// ends; its high and low are the extremes of the path at its ends and at every
// whole minute between, so bars of every size, and today's quote, agree on them.
class BarMaker {
 public:
  BarMaker(std::uint64_t seed, const Instrument& instrument, sys_seconds end)
      : seed_(seed), instrument_(instrument), path_(seed, instrument), tick_(min_tick(instrument)), end_(end) {}

  double price(std::int64_t t) const { return round_to(path_.at(static_cast<double>(t)), tick_); }

  Bar make(std::string date, sys_seconds from, sys_seconds to) const {
    const auto a = from.time_since_epoch().count();
    const auto b = std::max(a + 1, std::min(to, end_).time_since_epoch().count());
    Bar bar;
    bar.date = std::move(date);
    bar.open = price(a);
    bar.close = price(b);
    bar.high = std::max(bar.open, bar.close);
    bar.low = std::min(bar.open, bar.close);
    for (auto t = (a / 60 + 1) * 60; t < b; t += 60) {
      const double p = price(t);
      bar.high = std::max(bar.high, p);
      bar.low = std::min(bar.low, p);
    }
    const double volumePerSecond = instrument_.avgVolume / 23400.0;
    const double jitter = static_cast<double>(mix(seed_ ^ static_cast<std::uint64_t>(a) ^
                                                  static_cast<std::uint64_t>(instrument_.conId)) >> 11) * 0x1.0p-53;
    bar.volume = std::round(volumePerSecond * static_cast<double>(b - a) * (0.6 + 0.8 * jitter));
    bar.wap = std::round((bar.high + bar.low + bar.close) / 3.0 * 10000.0) / 10000.0;
    bar.count = static_cast<int>(std::max(1.0, std::round(bar.volume / 150.0)));
    return bar;
  }

 private:
  std::uint64_t seed_;
  const Instrument& instrument_;
  PricePath path_;
  double tick_;
  sys_seconds end_;
};

// Intraday bars sit on multiples of their length from midnight, cut at the
// session's ends.
std::vector<Bar> intraday_bars(const BarMaker& maker, const Window& window, const BarSize& size,
                               const SessionHours& hours, sys_seconds end, int formatDate) {
  const auto barLength = seconds(size.seconds);
  const auto openSeconds = std::chrono::duration_cast<seconds>(hours.open).count();
  std::vector<Bar> out;
  for (const auto& day : window.days) {
    const std::string dayText = day_text(day.local);
    const auto midnight = eastern()->to_sys(day.local);
    for (auto slot = midnight + ((day.open - midnight) / barLength) * barLength; slot < day.close && slot < end;
         slot += barLength) {
      const auto from = std::max(slot, day.open);
      if (from < window.start) continue;
      std::string date = formatDate == 2 ? std::to_string(from.time_since_epoch().count())
                                         : session_time_text(dayText, openSeconds + (from - day.open).count());
      out.push_back(maker.make(std::move(date), from, std::min(slot + barLength, day.close)));
    }
  }
  return out;
}

// Daily, weekly and monthly bars, named by their first trading day. A daily bar
// is the whole session; a longer one opens with its first day, closes with its
// last and takes high, low and volume over its days.
std::vector<Bar> calendar_bars(const BarMaker& maker, const std::vector<Day>& days, BarKind kind, int formatDate) {
  auto group_key = [&](const Day& day) -> long {
    if (kind == BarKind::Day) return day.local.time_since_epoch().count();
    if (kind == BarKind::Week) return (day.local - (date::weekday{day.local} - date::Monday)).time_since_epoch().count();
    const date::year_month_day ymd{day.local};
    return static_cast<long>(static_cast<int>(ymd.year()) * 12 + static_cast<int>(static_cast<unsigned>(ymd.month())));
  };
  std::vector<Bar> out;
  for (std::size_t i = 0; i < days.size();) {
    const std::string date =
        formatDate == 2 ? std::to_string(days[i].open.time_since_epoch().count()) : day_text(days[i].local);
    Bar bar = maker.make(date, days[i].open, days[i].close);
    std::size_t j = i + 1;
    for (; j < days.size() && group_key(days[j]) == group_key(days[i]); ++j) {
      const Bar day = maker.make("", days[j].open, days[j].close);
      bar.high = std::max(bar.high, day.high);
      bar.low = std::min(bar.low, day.low);
      bar.close = day.close;
      bar.volume += day.volume;
      bar.count += day.count;
    }
    bar.wap = std::round((bar.high + bar.low + bar.close) / 3.0 * 10000.0) / 10000.0;
    out.push_back(std::move(bar));
    i = j;
  }
  return out;
}

// The regular session a quote at `at` belongs to: the latest one that has
// opened by then.
Day quote_session(sys_seconds at, const SessionHours& hours) {
  auto d = date::floor<date::days>(eastern()->to_local(at));
  for (;; d -= date::days(1))
    if (auto day = trading_day(d, hours); day && day->open <= at) return *day;
}

}  // namespace

double BarHistory::price_at(const Instrument& instrument, double unixSeconds) const {
  return PricePath(seed_, instrument).at(unixSeconds);
}

SessionSoFar BarHistory::session(const Instrument& instrument, sys_seconds at) const {
  const SessionHours hours = session_hours(true);
  const Day today = quote_session(at, hours);
  const Day before = quote_session(today.open - seconds(1), hours);
  const BarMaker maker(seed_, instrument, at);
  const Bar day = maker.make("", today.open, today.close);
  // Between sessions the one just closed is complete: its close is the previous
  // close, as the last daily bar shows it.
  const bool inSession = at < today.close;
  SessionSoFar s;
  s.previousClose = inSession ? maker.make("", before.open, before.close).close : day.close;
  s.open = day.open;
  s.last = maker.price(at.time_since_epoch().count());
  s.high = std::max(day.high, s.last);
  s.low = std::min(day.low, s.last);
  s.volume = day.volume;
  return s;
}

BarSeries BarHistory::bars(const Instrument& instrument, const BarRequest& request, sys_seconds now) const {
  check_what_to_show(request.whatToShow);
  const Span span = parse_duration(request.durationStr);
  const BarSize size = parse_bar_size(request.barSizeSetting);
  const SessionHours hours = session_hours(request.useRTH);
  const sys_seconds end = std::min(parse_end(request.endDateTime, now), now);
  const Window window = covered_window(span, end, hours);
  refuse_oversized(window, size, hours);

  const BarMaker maker(seed_, instrument, end);
  BarSeries out;
  out.start = instant_text(window.start);
  out.end = instant_text(end);
  out.bars = size.kind == BarKind::Intraday ? intraday_bars(maker, window, size, hours, end, request.formatDate)
                                            : calendar_bars(maker, window.days, size.kind, request.formatDate);
  return out;
}

}  // namespace sim
