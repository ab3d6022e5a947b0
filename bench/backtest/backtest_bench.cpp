// A year of one-minute bars through a three-indicator strategy: bars per second
// here and in pandas on the same bars, whether both give the same trades, and
// the peak memory of the whole backtest action on that year.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json/parse.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "agent/backtest/backtest_action.hpp"
#include "vantrel/engine.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

// main parses this same text into the strategy it times, and the child process sends it as the
// action's "prompt", so both measure one strategy.
const char* const prompt =
    "Buy SPY on 1-minute bars when the 20 EMA crosses above the 50 SMA and RSI(14) is below 70; sell when the 20 "
    "EMA crosses below the 50 SMA or RSI(14) is above 80. 1% stop loss, 2% take profit, commission 0.05%, slippage "
    "0.01%.";

// 252 sessions of 390 one-minute bars from 09:30 New York time, a seeded random walk.
json::array year_of_minute_rows() {
  json::array rows;
  // 252 sessions × 390 minutes = 98,280 rows, reserved up front so the array never grows while it
  // is filled.
  rows.reserve(252 * 390);
  // A fixed seed gives the same bars on every run, so the engine, pandas and repeated runs all see
  // identical data.
  std::mt19937_64 random(20240101);
  // Each minute's return is drawn with mean 0 and standard deviation 0.0008.
  std::normal_distribution<double> step(0.0, 0.0008);
  double price = 400;
  auto day = std::chrono::sys_days{std::chrono::year{2024} / 1 / 2};
  // The loop counts sessions, not days: Saturdays and Sundays are skipped without counting, so 252
  // weekdays are produced.
  for (int sessions = 0; sessions < 252; day += std::chrono::days{1}) {
    const std::chrono::weekday weekday{day};
    if (weekday == std::chrono::Saturday || weekday == std::chrono::Sunday) continue;
    ++sessions;
    const std::chrono::year_month_day ymd{day};
    for (int minute = 0; minute < 390; ++minute) {
      const double open = price;
      const double close = open * (1 + step(random));
      // High sits above max(open, close) and low below min(open, close) by half an absolute draw,
      // which keeps low <= open, close <= high.
      const double high = std::max(open, close) * (1 + std::abs(step(random)) / 2);
      const double low = std::min(open, close) * (1 - std::abs(step(random)) / 2);
      price = close;
      char date[64];
      // Minute 0 gives 9 + 30/60 = 9 and 30 % 60 = 30, so "09:30"; minute 389 gives 9 + 419/60 =
      // 15 and 419 % 60 = 59, so "15:59". Every row has the same -05:00 offset.
      std::snprintf(date, sizeof date, "%04d-%02u-%02u %02d:%02d:00-05:00", static_cast<int>(ymd.year()),
                    static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), 9 + (30 + minute) / 60,
                    (30 + minute) % 60);
      // Volume is an integer here, and table_of reads it with as_int64.
      rows.push_back(json::object{{"date", date}, {"open", open}, {"high", high}, {"low", low}, {"close", close},
                                  {"volume", 1000 + minute}});
    }
  }
  return rows;
}

// as_double and as_int64 throw on any other kind, so this reads only rows shaped like those built
// above.
vantrel::BarTable table_of(const json::array& rows) {
  vantrel::BarTable table;
  for (const auto& r : rows)
    table.append(vantrel::parse_bar_time(r.at("date").as_string()), r.at("open").as_double(), r.at("high").as_double(),
                 r.at("low").as_double(), r.at("close").as_double(), static_cast<double>(r.at("volume").as_int64()));
  return table;
}

// No time column: the script receives bar rows in index order, and %.17g writes every double so
// that it reads back exactly.
void write_csv(const vantrel::BarTable& t, const std::filesystem::path& path) {
  std::ofstream out(path);
  out << "open,high,low,close,volume\n";
  char line[256];
  for (std::size_t i = 0; i < t.size(); ++i) {
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%.17g\n", t.open[i], t.high[i], t.low[i], t.close[i],
                  t.volume[i]);
    out << line;
  }
}

json::object run_pandas(const std::filesystem::path& csv) {
  // Each path is quoted so that spaces in it survive the shell.
  const std::string command = std::string("\"") + PANDAS_PYTHON + "\" \"" + PANDAS_SCRIPT + "\" \"" + csv.string() + "\"";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  // A non-zero exit counts as failure even if output arrived. The output must be one JSON object
  // with the members main reads.
  if (pclose(pipe) != 0) throw std::runtime_error("the pandas script failed");
  return json::parse(text).as_object();
}

// Peak resident memory (KiB) of a child that receives the year of rows from a
// stand-in dispatcher and runs the whole backtest action on them.
long action_peak_kib(bool run_action) {
  std::fflush(stdout);  // the child must not print our buffered lines again
  // The child's ru_maxrss covers its own peak only, not the parent's rows and table; with
  // run_action false it measures holding the rows alone.
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const json::value reply = json::object{{"type", "historical"}, {"symbol", "SPY"}, {"data", year_of_minute_rows()}};
    if (run_action) {
      // Every dispatch, whatever its action, answers with the same historical reply, so the action
      // receives the year of bars without any connection.
      runtime::Dispatch dispatch = [&reply](std::string_view, json::value) -> boost::asio::awaitable<runtime::Reply> {
        co_return reply;
      };
      const json::value payload = json::object{{"prompt", prompt}};
      boost::asio::io_context io;
      // With use_future, an exception from the action comes out of done.get(); in the child that
      // ends the process abnormally, which the parent reports as a failed probe.
      auto done = boost::asio::co_spawn(io, backtest::backtest_strategy(payload, dispatch),
                                        boost::asio::use_future);
      // Redirected only around io.run, so the action's printing does not mix into the report.
      std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
      io.run();
      (void)quiet;
      done.get();
    }
    // _exit skips atexit handlers and the flushing of stdio state that was copied from the parent.
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  // Any abnormal end of the child, including an uncaught exception, throws here instead of
  // returning a figure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the memory probe failed");
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  const json::array rows = year_of_minute_rows();
  const vantrel::BarTable bars = table_of(rows);
  const vantrel::BacktestEngine engine{vantrel::StrategyConfig(vantrel::parse_strategy(json::value(prompt)))};

  // The fastest of five rounds is kept, as the one least disturbed by the rest of the machine.
  double best = INFINITY;
  vantrel::Simulation sim;
  for (int round = 0; round < 5; ++round) {
    const auto started = std::chrono::steady_clock::now();
    // sim keeps the last round's trades and equity for the comparison with pandas.
    sim = engine.simulate(bars);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  double best_run = INFINITY;
  for (int round = 0; round < 5; ++round) {
    const auto started = std::chrono::steady_clock::now();
    // run is timed on its own because it builds the full result on top of the simulation.
    const json::value result = engine.run(bars);
    best_run = std::min(best_run, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }

  // The process id in the name keeps concurrent runs from sharing one file.
  const auto csv = std::filesystem::temp_directory_path() / ("backtest_bench_" + std::to_string(getpid()) + ".csv");
  write_csv(bars, csv);
  const json::object peer = run_pandas(csv);
  std::filesystem::remove(csv);

  const double peer_seconds = peer.at("seconds").to_number<double>();
  const auto n = static_cast<double>(bars.size());
  std::size_t exit_bar_sum = 0;
  for (const auto& t : sim.trades) exit_bar_sum += t.exit_bar;
  const double final_equity = sim.equity.back();
  const double peer_equity = peer.at("final_equity").to_number<double>();
  // Agreement needs the same trade count, the same sum of exit-bar indexes as a cheap check on
  // trade timing, and final equity within a relative 1e-9, e.g. ±0.0001 on 100,000.
  const bool same = peer.at("trades").to_number<std::size_t>() == sim.trades.size() &&
                    peer.at("exit_bar_sum").to_number<std::size_t>() == exit_bar_sum &&
                    std::abs(peer_equity - final_equity) <= 1e-9 * std::abs(final_equity);

  std::printf("bars                      %zu\n", bars.size());
  std::printf("trades                    vantrel %zu, pandas %zu\n", sim.trades.size(),
              peer.at("trades").to_number<std::size_t>());
  std::printf("final equity              vantrel %.6f, pandas %.6f\n", final_equity, peer_equity);
  std::printf("results equal             %s\n", same ? "yes" : "NO");
  std::printf("vantrel simulate          %.4f s  %.0f bars/s\n", best, n / best);
  std::printf("vantrel run (with result) %.4f s  %.0f bars/s\n", best_run, n / best_run);
  std::printf("pandas                    %.4f s  %.0f bars/s\n", peer_seconds, n / peer_seconds);
  // A ratio above 1 means the engine is faster; for example, pandas at 2.0 s against 0.25 s gives
  // 8.0x.
  std::printf("speed ratio               %.1fx trades only, %.1fx with the full result (target >= 5x)\n",
              peer_seconds / best, peer_seconds / best_run);

  const long rows_only = action_peak_kib(false);
  const long whole_action = action_peak_kib(true);
  std::printf("peak memory               %.1f MiB for the whole backtest action (%.1f MiB holding the reply rows "
              "alone)\n",
              static_cast<double>(whole_action) / 1024.0, static_cast<double>(rows_only) / 1024.0);
  // The exit status reflects only whether the results agree; the speed and memory figures are just
  // printed.
  return same ? 0 : 1;
}
