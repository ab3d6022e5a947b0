// backtest_strategy through the real agent against tws-sim: the request the
// simulator saw, the result the backend got, and the failures that close the link.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <cmath>
#include <regex>
#include <string>

#include "tws_session.hpp"

namespace tws_e2e {
namespace {

namespace json = boost::json;
using namespace e2e;

std::string request(const std::string& action, const json::object& payload) {
  return json::serialize(json::object{{"action", action}, {"payload", payload}});
}

// Strings come back without quotes and any other value as its JSON text, so journal entries
// compare as plain strings.
std::string field(const json::object& entry, const char* name) {
  const json::value& v = entry.at(name);
  return v.is_string() ? std::string(v.as_string()) : json::serialize(v);
}

// rfind from position 0 can only match at the start, so this is a prefix test.
bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Daily bars, a 10/30 SMA crossover, an 8% stop and a commission. The bar request, the timeframe
// and stop_loss_pct in the result all follow from this text.
const char* const crossover =
    "Buy AAPL on daily bars when the 10-day SMA crosses above the 30-day SMA, sell when the 10-day SMA crosses "
    "below the 30-day SMA. 8% stop loss, commission 0.05%.";

TEST(BacktestE2e, PromptToAFullResultOverAYearOfTheSimulatorsBars) {
  Simulator sim(7497);
  AgentSession session;
  ASSERT_EQ(session.ask(kConnect), kConnected);

  const auto reply_text = session.ask(request("backtest_strategy", {{"prompt", crossover}}), 60s);
  ASSERT_TRUE(reply_text);
  EXPECT_TRUE(session.agent.wait_for_line("⚙️ Running backtest...", 5s));
  EXPECT_TRUE(session.agent.wait_for_line("⚙️ Getting historical data for AAPL", 5s));
  EXPECT_TRUE(session.agent.wait_for_line("🔍 Finding contract for AAPL...", 5s));

  // The journal holds the one bar request the backtest made: a year of the prompt's daily bars, as
  // adjusted prices.
  const auto asked = sim.journal.of("reqHistoricalData");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(field(asked[0], "durationStr"), "1 Y");
  EXPECT_EQ(field(asked[0], "barSizeSetting"), "1 day");
  EXPECT_EQ(field(asked[0], "whatToShow"), "ADJUSTED_LAST");

  const json::object reply = json::parse(*reply_text).as_object();
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(reply.at("type"), "backtest");
  const json::object& data = reply.at("data").as_object();
  EXPECT_EQ(data.at("strategy").at("symbol"), "AAPL");
  EXPECT_EQ(data.at("strategy").at("timeframe"), "1 day");
  EXPECT_EQ(data.at("strategy").at("stop_loss_pct"), 8.0);

  // The same bars, asked for directly, are what the engine ran over.
  const json::object bars =
      json::parse(*session.ask(request("get_historical_data", {{"symbol", "AAPL"}, {"duration", "1 Y"}, {"candle_size", "1 day"}})))
          .as_object();
  const json::array& rows = bars.at("data").as_array();
  ASSERT_GT(rows.size(), 200u);
  const json::object& period = data.at("period").as_object();
  EXPECT_EQ(period.at("bars"), rows.size());
  EXPECT_EQ(period.at("start"), rows.front().at("date"));
  EXPECT_EQ(period.at("end"), rows.back().at("date"));
  const double first = rows.front().at("close").to_number<double>(), last = rows.back().at("close").to_number<double>();
  const json::object& metrics = data.at("metrics").as_object();
  EXPECT_NEAR(metrics.at("buy_and_hold_return_pct").to_number<double>(), (last - first) / first * 100, 1e-9);

  for (const char* name : {"equity_final", "equity_peak", "return_pct", "return_ann_pct", "volatility_ann_pct",
                           "max_drawdown_pct", "max_drawdown_duration_days", "exposure_time_pct", "trades"})
    EXPECT_TRUE(metrics.at(name).is_number()) << name;
  const json::array& trades = data.at("trades").as_array();
  EXPECT_EQ(metrics.at("trades"), trades.size());
  // Trade times are bare dates for daily bars. That form sorts as text, so entry <= exit compares
  // them in time.
  ASSERT_FALSE(trades.empty()) << "a year of a moving market crosses its averages";
  const std::regex day(R"(\d{4}-\d{2}-\d{2})");
  double profit = 0;
  for (const auto& t : trades) {
    const std::string entry(t.at("entry_time").as_string()), exit(t.at("exit_time").as_string());
    EXPECT_TRUE(std::regex_match(entry, day)) << entry;
    EXPECT_LE(entry, exit);
    profit += t.at("profit").to_number<double>();
  }
  // Final equity is 100000 plus every trade's profit. The prompt names no capital, so the 100000
  // is the engine's starting capital.
  EXPECT_NEAR(metrics.at("equity_final").to_number<double>(), 100000 + profit, 1e-6);
  const json::array& curve = data.at("equity_curve").as_array();
  ASSERT_FALSE(curve.empty());
  // At most 300 curve points for a year of bars, and the last point is the final equity.
  EXPECT_LE(curve.size(), 300u);
  EXPECT_EQ(curve.back().at("equity"), metrics.at("equity_final"));
}

// After a failed request: the failure line, the pause, and a new backend link.
std::string expect_backend_redialled(AgentSession& session) {
  std::optional<OutputLine> line;
  // Lines before the failure are skipped. next_line gives nothing after 10 s of silence, which
  // ends the loop without a line.
  do {
    line = session.agent.next_line(10s);
  } while (line && !starts_with(line->text, line::unexpected_error_prefix));
  EXPECT_TRUE(line.has_value()) << "no failure line";
  if (!line) return "";
  // The very next line must be the reconnect notice, and the backend must then see a second link.
  EXPECT_EQ(session.agent.next_lines(1, 5s), std::vector<std::string>{std::string(line::reconnecting)});
  EXPECT_TRUE(session.backend.wait_for_links(2, 10s));
  return line->text;
}

// No connect request is sent, so the agent has no broker link. The symbol is still parsed from the
// prompt, the request fails, no reply comes back, and the backend link is dropped and redialled.
TEST(BacktestE2e, WithoutTwsLinkTheStrategyIsParsedThenTheRequestFails) {
  Simulator sim(7497);
  AgentSession session;
  EXPECT_EQ(session.ask(request("backtest_strategy", {{"prompt", crossover}}), 8s), std::nullopt);
  EXPECT_TRUE(session.agent.wait_for_line("⚙️ Running backtest...", 5s));
  EXPECT_TRUE(session.agent.wait_for_line("⚙️ Getting historical data for AAPL", 5s));
  EXPECT_EQ(expect_backend_redialled(session),
            std::string(line::unexpected_error_prefix) + "historical data for AAPL: Not connected to TWS");
  // The failure came from the agent itself, as the simulator received no bar request.
  EXPECT_TRUE(sim.journal.of("reqHistoricalData").empty());
  // The link stays usable after the redial.
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})", 20s), R"({"error": "Not connected to TWS"})");
}

// A prompt with no symbol fails in the parser, before any bar request, even with the link up.
TEST(BacktestE2e, UnreadablePromptFailsBeforeAnyBarsAreAskedFor) {
  Simulator sim(7497);
  AgentSession session;
  ASSERT_EQ(session.ask(kConnect), kConnected);
  EXPECT_EQ(session.ask(request("backtest_strategy", {{"prompt", "buy low, sell high"}}), 8s), std::nullopt);
  const std::string failure = expect_backend_redialled(session);
  EXPECT_NE(failure.find("no trading symbol found"), std::string::npos) << failure;
  EXPECT_TRUE(sim.journal.of("reqHistoricalData").empty());
}

}  // namespace
}  // namespace tws_e2e
