// A TWS set to another language writes its long names and error texts in its
// own code page (GBK, Latin-1). The same requests against an English and a
// localized simulator get the same replies, apart from those names, which arrive
// as UTF-8 with U+FFFD where the bytes were not UTF-8.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tws_session.hpp"

namespace tws_e2e {
namespace {

namespace json = boost::json;

#define U_FFFD "\xEF\xBF\xBD"

struct SessionRecord {
  std::vector<std::optional<std::string>> replies;
  std::vector<std::string> console;  // TWS's notices and errors, which go to standard error
};

bool has_line_with(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Polls the child's standard error for a line holding `text`.
bool wait_for_error_line(const e2e::ChildProcess& child, const std::string& text, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!has_line_with(child.error_lines(), text)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

const std::vector<std::string> kRequests = {
    kConnect,
    request("get_market_data", R"({"symbol": "AAPL"})"),
    request("get_market_data", R"({"symbol": "TSLA"})"),
    request("get_market_data", R"({"symbol": "ZZZZ"})"),  // no security definition (error 200)
    request("get_fundamentals", R"({"symbol": "MSFT"})"),
    request("get_historical_data", R"({"symbol": "AAPL", "duration": "2 D", "candle_size": "1 day"})"),
    request("scan_market", R"({"scan_type": "active", "num_results": 20})"),
    request("place_order", R"({"symbol": "AAPL", "action": "BUY", "quantity": 1, "order_type": "LMT", "price": 1})"),
    request("get_open_orders", "{}"),
};

SessionRecord run_session(std::vector<std::string> extra) {
  extra.insert(extra.end(), {"--seed", "5", "--start", "20261216-15:00:00"});
  Simulator sim(7497, extra);
  AgentSession session;
  SessionRecord r;
  for (const auto& req : kRequests) r.replies.push_back(session.ask(req, 60s));
  // Cancelling gives TWS's error 202 for the order, printed on the console.
  const auto placed = parse(r.replies[7]);
  const auto id = json::serialize(placed.at("data").as_object().at("order_id"));
  r.replies.push_back(session.ask(request("cancel_order", R"({"order_id": )" + id + "}")));
  EXPECT_TRUE(wait_for_error_line(session.agent, "TWS error 202", 10s));
  session.expect_clean_interrupt(true);
  r.console = session.agent.error_lines();
  return r;
}

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(LocalizedTwsE2e, EveryActionAnswersAsWithAnEnglishTwsApartFromTheConvertedNames) {
  const SessionRecord english = run_session({});
  const SessionRecord localized = run_session({"--locale-text", "gbk"});
  ASSERT_EQ(english.replies.size(), localized.replies.size());

  // Scanner rows name AAPL, MSFT and TSLA with their Chinese name first.
  const std::map<std::string, std::string> local_prefix = {
      {"AAPL", "\xC6\xBB" U_FFFD U_FFFD U_FFFD U_FFFD "\xCB\xBE-"},
      {"MSFT", "\xCE\xA2" U_FFFD U_FFFD U_FFFD U_FFFD "\xCB\xBE-"},
      {"TSLA", U_FFFD U_FFFD "\xCB\xB9" U_FFFD U_FFFD U_FFFD U_FFFD "\xCB\xBE-"},
  };
  std::size_t renamed = 0;
  for (std::size_t i = 0; i < english.replies.size(); ++i) {
    SCOPED_TRACE(i < kRequests.size() ? kRequests[i] : "cancel_order");
    ASSERT_TRUE(english.replies[i].has_value());
    ASSERT_TRUE(localized.replies[i].has_value()) << "the localized TWS lost this reply";
    json::value expected = json::parse(*english.replies[i]);
    const json::value got = json::parse(*localized.replies[i]);
    if (got.is_object() && got.as_object().if_contains("type") && got.as_object().at("type") == "scanner") {
      for (auto& row : expected.as_object().at("data").as_array()) {
        auto& r = row.as_object();
        if (auto it = local_prefix.find(std::string(r.at("symbol").as_string())); it != local_prefix.end()) {
          r["name"] = it->second + std::string(r.at("name").as_string());
          ++renamed;
        }
      }
    }
    // The fundamentals report names the company as the contract does.
    if (got.is_object() && got.as_object().if_contains("type") && got.as_object().at("type") == "fundamentals") {
      auto& report = expected.as_object().at("data").as_string();
      std::string text(report);
      const std::string name = "MICROSOFT CORP";
      for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::string& prefix = local_prefix.at("MSFT");
        text.insert(at, prefix);
        at += prefix.size();
        ++renamed;
      }
      report = text;
    }
    EXPECT_EQ(json::serialize(got), json::serialize(expected));
  }
  EXPECT_EQ(renamed, 5u) << "three scanner rows and the report's two mentions carry a Chinese name";

  // The console prints TWS's texts converted, the same lines otherwise.
  EXPECT_TRUE(has_line(localized.console, "ℹ️ TWS notice 2104: Connexion " U_FFFD " la ferme de donn" U_FFFD
                                          "es de march" U_FFFD " OK:usfarm"));
  EXPECT_TRUE(has_line(english.console, "ℹ️ TWS notice 2104: Market data farm connection is OK:usfarm"));
  const auto cancelled = std::find_if(localized.console.begin(), localized.console.end(), [](const std::string& l) {
    return l.find("TWS error 202 for order") != std::string::npos;
  });
  ASSERT_NE(cancelled, localized.console.end());
  EXPECT_NE(cancelled->find(": " U_FFFD U_FFFD U_FFFD U_FFFD U_FFFD U_FFFD "\xC8\xA1" U_FFFD U_FFFD " - \xD4\xAD" U_FFFD
                            U_FFFD ":"),
            std::string::npos)
      << *cancelled;
  EXPECT_EQ(english.console.size(), localized.console.size());
}

#undef U_FFFD

}  // namespace
}  // namespace tws_e2e
