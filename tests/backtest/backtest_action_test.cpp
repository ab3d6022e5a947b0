// backtest_strategy with a stand-in for the agent's dispatcher: no TWS needed.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <vector>

#include "agent/backtest/backtest_action.hpp"
#include "agent/runtime/payload.hpp"
#include "vantrel/bar_table.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

// One recorded call: the action name and the payload sent with it.
struct Dispatched {
  std::string action;
  json::value payload;
};

// Answers every dispatch with `reply` and remembers what was asked.
struct FakeDispatch {
  // Copied out for every dispatch, whatever the action, so an error object here drives the failure
  // paths.
  json::value reply;
  std::vector<Dispatched> calls;

  // The lambda captures this, so the FakeDispatch must outlive every use of the returned Dispatch.
  runtime::Dispatch dispatch() {
    return [this](std::string_view action, json::value payload) -> boost::asio::awaitable<runtime::Reply> {
      calls.push_back({std::string(action), std::move(payload)});
      co_return reply;
    };
  }
};

// Runs the action to completion on a private io_context. future.get() returns the reply or
// rethrows what the coroutine threw, which is how the tests below catch its errors.
runtime::Reply run_backtest(const json::value& payload, FakeDispatch& fake) {
  // The action holds its arguments by reference until it has finished.
  const runtime::Dispatch dispatch = fake.dispatch();
  boost::asio::io_context io;
  auto future = boost::asio::co_spawn(io, backtest::backtest_strategy(payload, dispatch), boost::asio::use_future);
  io.run();
  return future.get();
}

// Closes climb by one per bar, but every third bar (i = 0, 3, 6, ...) sits 2.5 lower, e.g. 97.5,
// 101, 102, 100.5, 104. The close therefore keeps crossing a 3-bar SMA, which gives the prompt
// trades to take. Days run 1 + i, so counts up to 31 keep valid days of the month.
json::value rising_rows(int count) {
  json::array rows;
  for (int i = 0; i < count; ++i) {
    const double c = 100 + i + (i % 3 == 0 ? -2.5 : 0.0);
    char date[64];
    std::snprintf(date, sizeof date, "2024-03-%02d 10:00:00-04:00", 1 + i);
    rows.push_back(json::object{{"date", date}, {"open", c - 0.5}, {"high", c + 1}, {"low", c - 1}, {"close", c},
                                {"volume", 1000 + i}});
  }
  return rows;
}

const char* const prompt =
    "Buy AAPL on hourly bars when the close crosses above the 3-bar SMA, sell when the close drops below the 3-bar "
    "SMA.";

TEST(BacktestStrategy, AsksForAYearOfTheStrategysBars) {
  FakeDispatch fake{json::object{{"type", "historical"}, {"symbol", "AAPL"}, {"data", rising_rows(20)}}, {}};
  testing::internal::CaptureStdout();
  const runtime::Reply reply = run_backtest(json::object{{"prompt", prompt}}, fake);
  const std::string console = testing::internal::GetCapturedStdout();

  // Output is compared whole, so any further line the action prints fails this.
  EXPECT_EQ(console, "⚙️ Running backtest...\n");
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].action, "get_historical_data");
  // Exactly these three members, in this order.
  EXPECT_EQ(json::serialize(fake.calls[0].payload), R"({"symbol":"AAPL","duration":"1 Y","candle_size":"1 hour"})");

  // Exactly two members with "type" first: member order is part of the reply.
  ASSERT_TRUE(reply.is_object());
  const json::object& o = reply.as_object();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.begin()->key(), "type");
  EXPECT_EQ(o.at("type"), "backtest");
  const json::value& data = o.at("data");
  EXPECT_EQ(data.at("strategy").at("symbol"), "AAPL");
  EXPECT_EQ(data.at("period").at("bars"), 20);
  EXPECT_EQ(data.at("period").at("start"), "2024-03-01 10:00:00-04:00");
  EXPECT_GT(data.at("metrics").at("trades").to_number<int>(), 0);
}

// An empty "data" list still yields a result with zero bars and no trades. A reply with no "data"
// at all fails instead, as the next test shows.
TEST(BacktestStrategy, EmptyBarListGivesAResultWithoutTrades) {
  FakeDispatch fake{json::object{{"type", "historical"}, {"symbol", "AAPL"}, {"data", json::array{}}}, {}};
  const runtime::Reply reply = run_backtest(json::object{{"prompt", prompt}}, fake);
  EXPECT_EQ(reply.at("data").at("period").at("bars"), 0);
  EXPECT_TRUE(reply.at("data").at("trades").as_array().empty());
}

TEST(BacktestStrategy, ErrorReplyFailsWithTheBrokerSidesAnswer) {
  const struct {
    json::value reply;
    const char* failure;
  } cases[] = {
      {json::object{{"error", "Not connected to TWS"}}, "historical data for AAPL: Not connected to TWS"},
      {json::object{{"error", "No contract found for AAPL"}}, "historical data for AAPL: No contract found for AAPL"},
      {json::object{{"type", "historical"}}, "historical data for AAPL: the reply holds no bars"},
  };
  // A fresh FakeDispatch per case keeps the call count per case. A reply without "data" fails even
  // when "type" says historical.
  for (const auto& c : cases) {
    FakeDispatch fake{c.reply, {}};
    try {
      run_backtest(json::object{{"prompt", prompt}}, fake);
      ADD_FAILURE() << "a backtest ran without bars: " << c.failure;
    } catch (const backtest::HistoricalDataError& e) {
      EXPECT_STREQ(e.what(), c.failure);
    }
    EXPECT_EQ(fake.calls.size(), 1u) << "the strategy is parsed and the bars asked for before the failure";
  }
}

// An absent "prompt" is read as JSON null and refused before any dispatch, so the reply here is
// never used.
TEST(BacktestStrategy, MissingPromptIsReadAsNull) {
  FakeDispatch fake{json::object{{"type", "historical"}, {"data", json::array{}}}, {}};
  try {
    run_backtest(json::object{}, fake);
    FAIL() << "a backtest without a prompt ran";
  } catch (const vantrel::StrategyParseError& e) {
    EXPECT_STREQ(e.what(), "no strategy given: the prompt is null");
  }
  EXPECT_TRUE(fake.calls.empty());
}

// The second row's date gets a form with no numeric offset. The BarTimeError from the bar table
// propagates out through future.get().
TEST(BacktestStrategy, UnreadableBarDateFails) {
  json::value rows = rising_rows(3);
  rows.as_array()[1].as_object()["date"] = "20240302  10:00:00 US/Eastern";
  FakeDispatch fake{json::object{{"type", "historical"}, {"symbol", "AAPL"}, {"data", rows}}, {}};
  EXPECT_THROW(run_backtest(json::object{{"prompt", prompt}}, fake), vantrel::BarTimeError);
}

}  // namespace
