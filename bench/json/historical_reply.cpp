/*
 * Builds a seeded random walk of n bars in which each open is the previous close, prices are
 * rounded to cents and volumes are whole numbers, all wrapped in a type/symbol/data reply object.
 */
#include "historical_reply.hpp"

#include <boost/json.hpp>

#include <cmath>
#include <cstdio>
#include <random>

namespace json = boost::json;

namespace {

// Rounds the scaled binary value half away from zero, e.g. 185.126 -> 185.13.
double cents(double price) { return std::round(price * 100.0) / 100.0; }

}  // namespace

json::value make_historical_reply(std::size_t bars) {
  std::mt19937_64 rng(20240105);
  std::normal_distribution<double> step(0.0, 0.4);
  std::uniform_real_distribution<double> spread(0.0, 0.8);
  std::uniform_int_distribution<int> volume(1'000, 2'000'000);

  json::array rows;
  rows.reserve(bars);
  double close = 185.12;
  for (std::size_t i = 0; i < bars; ++i) {
    // Thirteen 30-minute bars a session, sessions on consecutive days.
    const std::size_t day = i / 13;
    const std::size_t slot = i % 13;
    // Slot 0 gives 09:30, slot 1 gives 10:00 and slot 12 gives 15:30.
    const std::size_t minute = slot % 2 == 0 ? 30 : 0;
    char date[128];
    std::snprintf(date, sizeof date, "%04zu-%02zu-%02zu %02zu:%02zu:00-05:00", 2024 - day / 360 % 20,
                  1 + day / 30 % 12, 1 + day % 28, 9 + (slot + 1) / 2, minute);
    const double open = close;
    // fmax keeps every close at 1.0 or above, so the walk never reaches zero.
    close = cents(std::fmax(1.0, open + step(rng)));
    json::object row;
    row["date"] = date;
    row["open"] = open;
    row["high"] = cents(std::fmax(open, close) + spread(rng));
    row["low"] = cents(std::fmin(open, close) - spread(rng));
    row["close"] = close;
    // Stored as a double, so the writer renders volume through its double path.
    row["volume"] = static_cast<double>(volume(rng));
    rows.emplace_back(std::move(row));
  }
  json::object reply;
  reply["type"] = "historical";
  reply["symbol"] = "AAPL";
  reply["data"] = std::move(rows);
  return reply;
}
