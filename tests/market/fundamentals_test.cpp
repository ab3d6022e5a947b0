// get_fundamentals: always the smart-routed US-dollar stock, the report passed on whole.
#include <gtest/gtest.h>

#include "agent/market/fundamentals.hpp"
#include "fake_broker.hpp"
#include "handler_runs.hpp"

namespace market_tests {
namespace {

// One row of the table: what names the generated test, payload is the request text, report is what
// the fake broker returns, reply is the exact JSON text expected, and symbol_sent is the symbol
// the contract must carry, with an empty string for the null-symbol case.
struct FundamentalsCase {
  const char* what;
  const char* payload;
  std::string report;
  const char* reply;
  const char* symbol_sent;
};

class Fundamentals : public ::testing::TestWithParam<FundamentalsCase> {};

// Each case checks the reply, that exactly one report request went out, and that its contract is a
// SMART-routed USD stock with conId 0 whatever exchange, currency or sec_type the payload gives,
// as the "elsewhere" case shows with IBIS, EUR and OPT.
TEST_P(Fundamentals, RequestsTheSnapshotOfTheSmartUsdStock) {
  const FundamentalsCase& c = GetParam();
  testing_support::FakeBroker ib;
  ib.fundamental_report = c.report;
  const boost::json::value payload = json(c.payload);

  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_fundamentals(ib, payload));
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(outcome.text(), c.reply);
  ASSERT_EQ(ib.fundamental_requests.size(), 1u);
  const auto& [contract, report_type] = ib.fundamental_requests[0];
  EXPECT_EQ(contract.symbol, c.symbol_sent);
  EXPECT_EQ(contract.secType, "STK");
  EXPECT_EQ(contract.exchange, "SMART");
  EXPECT_EQ(contract.currency, "USD");
  EXPECT_EQ(contract.conId, 0) << "the stock is not resolved first";
  EXPECT_EQ(report_type, "ReportSnapshot");
  // The call log holds the report request alone, so no contract lookup or qualification runs
  // before it.
  EXPECT_EQ(ib.calls, std::vector<std::string>{"requestFundamentalReport"});
  // *c.symbol_sent tests the first character, so the empty symbol_sent of the null-symbol case
  // makes the expected line end in null.
  const std::string shown = *c.symbol_sent ? c.symbol_sent : "null";
  EXPECT_EQ(printed, "⚙️ Getting fundamentals for " + shown + "\n");
}

// "known" shows the XML passed on unchanged, its quotes escaped only by the JSON writer; "empty"
// and "null symbol" show an empty report turned into an error object under data, while the reply
// still names the symbol, null included.
INSTANTIATE_TEST_SUITE_P(
    Reports, Fundamentals,
    ::testing::Values(
        FundamentalsCase{"known", R"({"symbol": "IBM"})",
                         "<?xml version=\"1.0\"?>\n<ReportSnapshot><Name>A & B \"Co\"</Name></ReportSnapshot>",
                         R"({"type": "fundamentals", "symbol": "IBM", "data": "<?xml version=\"1.0\"?>\n)"
                         R"(<ReportSnapshot><Name>A & B \"Co\"</Name></ReportSnapshot>"})",
                         "IBM"},
        FundamentalsCase{"empty", R"({"symbol": "ZZZZ"})", "",
                         R"({"type": "fundamentals", "symbol": "ZZZZ", "data": {"error": "No fundamentals data"}})",
                         "ZZZZ"},
        FundamentalsCase{"elsewhere", R"({"symbol": "SAP", "exchange": "IBIS", "currency": "EUR", "sec_type": "OPT"})",
                         "<x/>", R"({"type": "fundamentals", "symbol": "SAP", "data": "<x/>"})", "SAP"},
        FundamentalsCase{"null symbol", R"({"symbol": null})", "",
                         R"({"type": "fundamentals", "symbol": null, "data": {"error": "No fundamentals data"}})",
                         ""}),
    [](const auto& info) {
      // Generated test names may not contain spaces, so "null symbol" becomes null_symbol.
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// With no symbol member the line is still printed with null, then the handler throws a message
// naming symbol, and no broker call is made.
TEST(Fundamentals, WithoutSymbolFailsBeforeAnyRequest) {
  testing_support::FakeBroker ib;
  ib.fundamental_report = "<x/>";
  const boost::json::value payload = json(R"({"exchange": "SMART"})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_fundamentals(ib, payload));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "⚙️ Getting fundamentals for null\n");
  EXPECT_FALSE(outcome.reply);
  EXPECT_NE(outcome.failure.find("symbol"), std::string::npos) << outcome.failure;
  EXPECT_TRUE(ib.calls.empty());
}

// The connection check comes after the line is printed, both with a symbol and with an empty
// payload, and it stops every broker call.
TEST(Fundamentals, WithoutTwsAnswersNotConnectedAfterItsLine) {
  for (const char* payload : {R"({"symbol": "IBM"})", "{}"}) {
    testing_support::FakeBroker ib;
    ib.connected = false;
    const boost::json::value request = json(payload);
    ::testing::internal::CaptureStdout();
    const Outcome outcome = run_one(market::get_fundamentals(ib, request));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.text(), R"({"error": "Not connected to TWS"})") << payload;
    EXPECT_EQ(printed.rfind("⚙️ Getting fundamentals for ", 0), 0u) << printed;
    EXPECT_TRUE(ib.calls.empty()) << payload;
  }
}

TEST(Fundamentals, FailedReportRequestLeavesNoReply) {
  testing_support::FakeBroker ib;
  // The failure set on the fake comes back as the outcome's failure text, so the handler builds no
  // error reply of its own.
  ib.fail("requestFundamentalReport", "link to TWS lost");
  const boost::json::value payload = json(R"({"symbol": "IBM"})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_fundamentals(ib, payload));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(outcome.text(), "failed: link to TWS lost");
}

}  // namespace
}  // namespace market_tests
