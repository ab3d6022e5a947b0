// The rows of a scan: how many are taken, which are skipped, and what each row
// reports. Each row pauses one real second, so the cases of a test run side by side.
#include <gtest/gtest.h>

#include <deque>

#include "agent/market/scanner.hpp"
#include "fake_broker.hpp"
#include "handler_runs.hpp"
#include "market_fixtures.hpp"

namespace market_tests {
namespace {

using Work = std::vector<boost::asio::awaitable<boost::json::value>>;

// "symbol:rank" of every reply row, joined by blanks.
std::string symbols_and_ranks(const Outcome& outcome) {
  // A failed run becomes "failed: <text>", so it shows up in the string comparison instead of
  // dereferencing an empty reply.
  if (!outcome.reply) return "failed: " + outcome.failure;
  std::string out;
  for (const auto& row : outcome.reply->at("data").as_array()) {
    if (!out.empty()) out += ' ';
    // The rank must be a JSON integer; as_int64 would reject 1.0.
    out += std::string(row.at("symbol").as_string()) + ":" + std::to_string(row.at("rank").as_int64());
  }
  return out;
}

struct CountCase {
  const char* payload;
  const char* rows;  // "symbol:rank ..." reported
};

// Counts slice from the start the way negative list indexes do. -1 drops the last of the four rows
// and leaves A B C, -3 leaves A, and -4 or lower leaves none. Null means the default of 5, and any
// count beyond the four rows, including the largest unsigned 64-bit value, takes them all.
TEST(ScannerRows, AreTakenFromTheStartAsTheCountSays) {
  const CountCase cases[] = {
      {"{}", "A:1 B:2 C:3 D:4"},                   // default 5, fewer available
      {R"({"num_results": 2})", "A:1 B:2"},
      {R"({"num_results": 0})", ""},
      {R"({"num_results": null})", "A:1 B:2 C:3 D:4"},
      {R"({"num_results": -1})", "A:1 B:2 C:3"},
      {R"({"num_results": -3})", "A:1"},
      {R"({"num_results": -4})", ""},
      {R"({"num_results": -100})", ""},
      {R"({"num_results": 100})", "A:1 B:2 C:3 D:4"},
      {R"({"num_results": 18446744073709551615})", "A:1 B:2 C:3 D:4"},
  };
  // A deque does not move its elements when it grows, so each broker keeps its address while the
  // others are added.
  std::deque<testing_support::FakeBroker> brokers;
  std::vector<boost::json::value> payloads;
  Work work;
  for (const CountCase& c : cases) {
    auto& ib = brokers.emplace_back();
    // The reported rank is one above the index given here: scan_row(0, "A") is reported as A:1.
    ib.scan_rows = {scan_row(0, "A"), scan_row(1, "B"), scan_row(2, "C"), scan_row(3, "D")};
    payloads.push_back(json(c.payload));
  }
  // Coroutines are made only after brokers and payloads have stopped growing, so no later push
  // moves an element one of them was given.
  for (std::size_t i = 0; i < brokers.size(); ++i) work.push_back(market::run_scanner(brokers[i], payloads[i]));

  ::testing::internal::CaptureStdout();
  // All cases run together, so their one-second pauses per row overlap instead of adding up.
  const auto outcomes = run_all(std::move(work));
  ::testing::internal::GetCapturedStdout();

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(symbols_and_ranks(outcomes[i]), cases[i].rows) << cases[i].payload;
    // The scan is requested even for a count of zero or below.
    EXPECT_EQ(brokers[i].scanner_requests.size(), 1u) << "the scan is requested even when no row is taken";
    // Each reported row opened exactly one live quote. This reads reply without a check, because
    // every case here succeeds.
    EXPECT_EQ(brokers[i].live_quotes.size(), outcomes[i].reply->at("data").as_array().size()) << cases[i].payload;
  }
}

// A row without details is skipped but still uses up one of the count. With 3, the first broker's
// first three rows give A and C, and D is never reached. With 2, the second broker's two
// detail-less rows leave an empty reply and open no quote.
TEST(ScannerRows, WithoutDetailsAreSkippedButCountedAndRanksStayTheBrokers) {
  std::deque<testing_support::FakeBroker> brokers(2);
  brokers[0].scan_rows = {scan_row(0, "A"), row_without_details(1), scan_row(2, "C"), scan_row(3, "D")};
  brokers[1].scan_rows = {row_without_details(0), row_without_details(1), scan_row(2, "C")};
  const boost::json::value three = json(R"({"num_results": 3})");
  const boost::json::value two = json(R"({"num_results": 2})");
  Work work;
  work.push_back(market::run_scanner(brokers[0], three));
  work.push_back(market::run_scanner(brokers[1], two));

  ::testing::internal::CaptureStdout();
  const auto outcomes = run_all(std::move(work));
  ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(symbols_and_ranks(outcomes[0]), "A:1 C:3");
  EXPECT_EQ(outcomes[1].text(), R"({"type": "scanner", "data": []})");
  EXPECT_TRUE(brokers[1].live_quotes.empty());
}

// The count is read only after the scan has been requested, so the request is already journalled
// when the run fails. No quote is opened.
TEST(ScannerRows, CountsThatAreNotIntegersFailOnceTheRowsArrive) {
  for (const char* payload : {R"({"num_results": 5.0})", R"({"num_results": 5e0})", R"({"num_results": "5"})",
                              R"({"num_results": true})", R"({"num_results": [5]})"}) {
    testing_support::FakeBroker ib;
    ib.scan_rows = {scan_row(0, "A")};
    const boost::json::value request = json(payload);
    ::testing::internal::CaptureStdout();
    const Outcome outcome = run_one(market::run_scanner(ib, request));
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(outcome.reply) << payload;
    // The failure names the payload member, and null is listed as allowed because it stands for
    // the default of 5.
    EXPECT_NE(outcome.failure.find(R"(payload member "num_results": expected an integer or null, got )"), std::string::npos) << outcome.failure;
    EXPECT_EQ(ib.scanner_requests.size(), 1u) << payload;
    EXPECT_TRUE(ib.live_quotes.empty()) << payload;
  }
}

struct IdentityCase {
  const char* what;
  broker::ScanRow row;
  // This is returned only when the row's own long name is empty.
  std::vector<broker::ContractDetails> details;  // what a contract-details request answers
  // When true, the contract-details call fails instead of answering.
  bool details_fail;
  const char* name;
  const char* exchange;
  // The number of contract-details requests expected: 0 when the row already names itself.
  std::size_t details_requests;
};

// Builds details that carry only a long name.
broker::ContractDetails named(std::string long_name) {
  broker::ContractDetails d;
  d.longName = std::move(long_name);
  return d;
}

// The name comes from the row's long name, else from the first details entry, even an empty one.
// With no details the name is "", and if the details call fails it is the symbol. The exchange is
// the primary exchange with blanks trimmed; one that is empty or only blanks leaves the row's own
// exchange, SMART here.
TEST(ScannerRows, NameTheInstrumentAndChooseItsExchange) {
  const IdentityCase cases[] = {
      {"long name in the row", scan_row(0, "AAPL", "Apple Inc."), {named("Other")}, false, "Apple Inc.", "NASDAQ", 0},
      {"name from details", scan_row(0, "MSFT", ""), {named("Microsoft Corp"), named("Second")}, false,
       "Microsoft Corp", "NASDAQ", 1},
      {"details with an empty name", scan_row(0, "X", ""), {named(""), named("Second")}, false, "", "NASDAQ", 1},
      {"no details", scan_row(0, "Y", ""), {}, false, "", "NASDAQ", 1},
      {"details fail", scan_row(0, "ZZZ", ""), {named("unused")}, true, "ZZZ", "NASDAQ", 1},
      {"primary with blanks", scan_row(0, "B", "Bee", "  ARCA\t"), {}, false, "Bee", "ARCA", 0},
      {"primary of blanks only", scan_row(0, "C", "Cee", " \t \n"), {}, false, "Cee", "SMART", 0},
      {"no primary", scan_row(0, "D", "Dee", ""), {}, false, "Dee", "SMART", 0},
  };
  std::deque<testing_support::FakeBroker> brokers;
  const boost::json::value payload = json(R"({"num_results": 1})");
  Work work;
  for (const IdentityCase& c : cases) {
    auto& ib = brokers.emplace_back();
    ib.scan_rows = {c.row};
    ib.contract_details = c.details;
    // Makes the broker call fail with this text, the way TWS reports an unknown contract.
    if (c.details_fail) ib.fail("requestContractDetails", "no security definition has been found");
  }
  for (auto& ib : brokers) work.push_back(market::run_scanner(ib, payload));

  ::testing::internal::CaptureStdout();
  const auto outcomes = run_all(std::move(work));
  ::testing::internal::GetCapturedStdout();

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const IdentityCase& c = cases[i];
    ASSERT_TRUE(outcomes[i].reply) << c.what << ": " << outcomes[i].failure;
    const auto& row = outcomes[i].reply->at("data").at(0);
    EXPECT_EQ(row.at("name"), c.name) << c.what;
    EXPECT_EQ(row.at("exchange"), c.exchange) << c.what;
    EXPECT_EQ(brokers[i].contract_details_requests.size(), c.details_requests) << c.what;
    if (c.details_requests) {
      // Details are asked for with the row's own symbol.
      EXPECT_EQ(brokers[i].contract_details_requests[0].symbol, c.row.contractDetails->contract.symbol);
    }
  }
}

struct RowChangeCase {
  broker::LiveQuote quote;
  // The tail of the reply row that follows the fixed symbol, rank, name, secType and exchange
  // members.
  const char* row;  // the reply row's last, change_percent and volume as JSON
};

TEST(ScannerRows, ReportPriceChangeAndVolumeRounded) {
  const RowChangeCase cases[] = {
      {quote(101.234, 100, 1500), R"("last": 101.23, "change_percent": 1.23, "volume": 1500.0)"},
      {quote(99.999, 100, 0.125), R"("last": 100.0, "change_percent": -0.0, "volume": 0.12)"},
      {quote(80, 100), R"("last": 80.0, "change_percent": -20.0, "volume": null)"},
      {quote(5, 0), R"("last": 5.0, "change_percent": null, "volume": null)"},
      {quote(5, -2), R"("last": 5.0, "change_percent": null, "volume": null)"},
      {quote(5, broker::NaN, 7), R"("last": 5.0, "change_percent": null, "volume": 7.0)"},
      {quote(broker::NaN, broker::NaN), R"("last": null, "change_percent": null, "volume": null)"},
  };
  std::deque<testing_support::FakeBroker> brokers;
  const boost::json::value payload = json(R"({"num_results": 1})");
  Work work;
  for (const RowChangeCase& c : cases) {
    auto& ib = brokers.emplace_back();
    // The row has a long name, so no details request is made and only the quote differs between
    // cases.
    ib.scan_rows = {scan_row(0, "AAPL", "Apple Inc.")};
    ib.quotes["AAPL"] = c.quote;
  }
  for (auto& ib : brokers) work.push_back(market::run_scanner(ib, payload));

  ::testing::internal::CaptureStdout();
  const auto outcomes = run_all(std::move(work));
  ::testing::internal::GetCapturedStdout();

  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(outcomes[i].text(), std::string(R"({"type": "scanner", "data": [{"symbol": "AAPL", "rank": 1, )") +
                                      R"("name": "Apple Inc.", "secType": "STK", "exchange": "NASDAQ", )" +
                                      cases[i].row + "}]}")
        << "case " << i;
}

// The ticks arrive while the scanner is paused on each row. The reply can only show them if prices
// are read after the pause: 110 against 100 gives 10.0, and 50 against 40 gives 25.0.
TEST(ScannerRows, ReadPricesAfterThePauseAndEndEachSubscription) {
  testing_support::FakeBroker ib;
  ib.scan_rows = {scan_row(0, "AAPL", "Apple Inc."), scan_row(1, "MSFT", "Microsoft")};
  const boost::json::value payload = json(R"({"num_results": 2})");
  Work work;
  work.push_back(market::run_scanner(ib, payload));
  work.push_back(tick_during_pause(ib, 0, quote(110, 100, 42)));
  work.push_back(tick_during_pause(ib, 1, quote(50, 40, 9)));

  ::testing::internal::CaptureStdout();
  const auto outcomes = run_all(std::move(work));
  ::testing::internal::GetCapturedStdout();

  ASSERT_TRUE(outcomes[0].reply) << outcomes[0].failure;
  const auto& rows = outcomes[0].reply->at("data").as_array();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(runtime::write_json(rows[0]),
            R"({"symbol": "AAPL", "rank": 1, "name": "Apple Inc.", "secType": "STK", "exchange": "NASDAQ", )"
            R"("last": 110.0, "change_percent": 10.0, "volume": 42.0})");
  EXPECT_EQ(rows[1].at("change_percent"), 25.0);
  // Each row's line to TWS is given back before the next row opens its own.
  EXPECT_EQ(ib.calls, (std::vector<std::string>{"requestScannerData", "reqMktData", "cancelMktData", "reqMktData",
                                                "cancelMktData"}));
  // Each cancel names the contract of the quote it ends, in the order the rows were read.
  ASSERT_EQ(ib.market_data_cancels.size(), 2u);
  EXPECT_EQ(ib.market_data_cancels[0].conId, ib.live_quotes[0]->contract.conId);
  EXPECT_EQ(ib.market_data_cancels[1].conId, ib.live_quotes[1]->contract.conId);
}

// One failed subscription fails the whole scan with the broker's text, and no partial reply is
// sent.
TEST(ScannerRows, FailureToSubscribeEndsTheScanWithoutReply) {
  testing_support::FakeBroker ib;
  ib.scan_rows = {scan_row(0, "AAPL")};
  ib.fail("reqMktData", "max number of tickers has been reached");
  const boost::json::value payload = json("{}");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::run_scanner(ib, payload));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(outcome.text(), "failed: max number of tickers has been reached");
}

}  // namespace
}  // namespace market_tests
