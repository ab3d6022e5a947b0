// The client against a fake TWS on loopback: the handshake, how each kind of wait
// ends (answer, error, link loss, silence) and the state TWS keeps current.
#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cmath>

#include "fake_tws.hpp"
#include "twsclient/client/tws_client.hpp"

namespace tws::testing {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Waits on a timer from the current coroutine's executor, so the io_context keeps running other
// handlers meanwhile.
asio::awaitable<void> sleep_for(std::chrono::milliseconds d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(asio::use_awaitable);
}

broker::Contract stock(const std::string& symbol) {
  broker::Contract c;
  c.symbol = symbol;
  c.secType = "STK";
  c.exchange = "SMART";
  c.currency = "USD";
  return c;
}

// The limit price defaults to broker::UNSET_DOUBLE, so market orders can leave it out.
broker::Order make_order(const std::string& action, double quantity, const std::string& type,
                    double limit = broker::UNSET_DOUBLE) {
  broker::Order o;
  o.action = action;
  o.totalQuantity = quantity;
  o.orderType = type;
  o.lmtPrice = limit;
  return o;
}

// io is declared first because tws and client both take it; members are destroyed in reverse, so
// the client and the fake go before the loop.
class SessionTest : public ::testing::Test {
 protected:
  asio::io_context io;
  FakeTws tws{io};
  TwsClient client{io.get_executor()};

  // Calls and their co_await stay in separate statements throughout (see
  // ErrorEndsRequest for why).
  asio::awaitable<void> connect_once() {
    auto linking = client.connect("127.0.0.1", tws.port(), 1);
    co_await std::move(linking);
  }
  void connect() {
    // ASSERT inside a void helper only returns from the helper; the test goes on unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(run_until_done(io, [&] { return connect_once(); }));
    ASSERT_TRUE(client.isConnected());
  }
  // Lets the loop run so that messages in flight arrive.
  void settle() {
    // The result is ignored: the sleep always ends, and its only purpose is to give queued reads
    // and writes 50ms to run.
    run_until_done(io, []() -> asio::awaitable<void> { co_await sleep_for(50ms); });
  }
  // Returns an empty string when connect succeeded, so tests that expect a failure see no match in
  // find.
  std::string connect_failure() {
    try {
      run_until_done(io, [&] { return connect_once(); });
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(SessionTest, HandshakeOffersOnlyTheJoinedVersionAndSubscribesOnConnect) {
  connect();
  settle();
  // The length 17 is given because the literal holds NULs, which would otherwise end the string at
  // the first one.
  EXPECT_EQ(tws.greeting, std::string("API\0\0\0\0\x09v176..176", 17));
  ASSERT_GE(tws.received.size(), 4u);
  // The first message after the greeting must be the start message; the fake sends its start-up
  // answers only after it.
  EXPECT_EQ(tws.received[0], (Fields{"71", "2", "1", ""}));
  EXPECT_EQ(tws.received[1], (Fields{"61", "1"}));
  EXPECT_EQ(tws.received[2], (Fields{"5", "1"}));
  EXPECT_EQ(tws.received[3], (Fields{"59", "1", "3"}));
}

TEST_F(SessionTest, ServerBelowTheJoinedVersionIsRefused) {
  tws.version = 175;
  const auto failure = connect_failure();
  EXPECT_NE(failure.find("175"), std::string::npos) << failure;
  EXPECT_FALSE(client.isConnected());
  // The fake records only messages after the greeting, so an empty received shows the client
  // stopped right after reading the server version.
  EXPECT_TRUE(tws.received.empty()) << "nothing may follow the greeting";
}

TEST_F(SessionTest, ClientIdInUseFailsWithTwsText) {
  // Without the start-up answers, only respond decides what the client sees after its first
  // message.
  tws.complete_startup = false;
  tws.respond = [&](const Fields& m) {
    if (m[0] == "71") {
      // Error with id -1 ahead of the drop; connect must fail with this text rather than a bare
      // link loss.
      tws.send({"4", "2", "-1", "326", "Unable to connect as the client id is already in use.", ""});
      tws.drop();
    }
  };
  const auto failure = connect_failure();
  EXPECT_NE(failure.find("Unable to connect as the client id is already in use."), std::string::npos) << failure;
  EXPECT_FALSE(client.isConnected());
}

TEST_F(SessionTest, SocketClosedDuringHandshakeFailsWithTwsLastWord) {
  tws.complete_startup = false;
  tws.respond = [&](const Fields& m) {
    if (m[0] == "71") {
      // Same pattern with a different code: the error reaches the client before its socket closes,
      // and its text must survive into the failure.
      tws.send({"4", "2", "-1", "502", "Couldn't connect to TWS.", ""});
      tws.drop();
    }
  };
  const auto failure = connect_failure();
  EXPECT_NE(failure.find("Couldn't connect to TWS."), std::string::npos) << failure;
  EXPECT_FALSE(client.isConnected());
}

TEST_F(SessionTest, SilentServerTimesOutAndALaterConnectWorks) {
  // With complete_startup off the fake answers the greeting but never finishes start-up, so the
  // 200ms first timeout is what ends this connect.
  client.set_timeouts(200ms, 1s, 1s);
  tws.complete_startup = false;
  const auto failure = connect_failure();
  EXPECT_NE(failure.find("Timed out"), std::string::npos) << failure;
  EXPECT_FALSE(client.isConnected());
  tws.complete_startup = true;
  connect();
  // Two accepts prove the second connect opened a fresh socket instead of reusing the failed one.
  EXPECT_EQ(tws.accepted, 2);
}

TEST_F(SessionTest, NothingListeningFailsClearly) {
  const int port = tws.port();
  asio::io_context other;
  // A separate io_context and client keep this case apart from the fixture's fake server.
  TwsClient lonely{other.get_executor()};
  {
    // A port that was just free: bind and release it.
    asio::ip::tcp::acceptor a(other, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const int free_port = a.local_endpoint().port();
    // Closing the acceptor frees the port again, so connecting there should be refused.
    a.close();
    std::string failure;
    try {
      run_until_done(other, [&]() -> asio::awaitable<void> {
        auto linking = lonely.connect("127.0.0.1", free_port, 1);
        co_await std::move(linking);
      });
    } catch (const std::exception& e) {
      failure = e.what();
    }
    EXPECT_NE(failure.find("Could not connect to TWS"), std::string::npos) << failure;
  }
  EXPECT_FALSE(lonely.isConnected());
  (void)port;
}

TEST_F(SessionTest, AccountSummaryCollectsRowsUntilEndThenCancels) {
  tws.respond = [&](const Fields& m) {
    // The fake answers only the summary request; the rows and the end carry the request id from
    // field 2 of that request.
    if (m[0] != "62") return;
    EXPECT_EQ(m[3], "All");
    EXPECT_NE(m[4].find("$LEDGER"), std::string::npos);
    tws.send({"63", "1", m[2], "DU123", "NetLiquidation", "100000.50", "USD"});
    tws.send({"63", "1", m[2], "DU123", "UnrealizedPnL", "-12.5", "USD"});
    tws.send({"64", "1", m[2]});
  };
  connect();
  std::vector<broker::AccountSummaryRow> rows;
  // Two rows then the end message: the call must return both rows and nothing more.
  ASSERT_TRUE(run_until_done(io, [&]() -> asio::awaitable<void> { rows = co_await client.requestAccountSummary(); }));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].tag, "UnrealizedPnL");
  EXPECT_EQ(rows[1].value, "-12.5");
  settle();
  const auto requests = tws.received_with_id(62);
  const auto cancels = tws.received_with_id(63);
  ASSERT_EQ(cancels.size(), 1u);
  // The cancel must reuse the id of the original request, read here from field 2 of the first
  // request seen.
  EXPECT_EQ(cancels[0], (Fields{"63", "1", requests.at(0)[2]}));
}

// One row per TWS error code and request kind; request_message picks both the call made and the
// message the fake answers.
struct ErrorCase {
  const char* name;
  int request_id_field;  // where the request id sits in the request
  int request_message;
  int code;
  bool empty_answer;  // else a failure carrying TWS's text
};

class ErrorEndsRequest : public SessionTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorEndsRequest, EndsTheWaitAsTheOperationPromises) {
  const auto c = GetParam();
  tws.respond = [&](const Fields& m) {
    if (m[0] == std::to_string(c.request_message))
      tws.send({"4", "2", m[static_cast<std::size_t>(c.request_id_field)], std::to_string(c.code), "the TWS text", ""});
  };
  connect();
  const auto aapl = stock("AAPL");
  // 99 is not a valid answer size, so reading 0 later proves an empty answer actually came back.
  std::size_t answer_size = 99;
  std::string failure;
  try {
    // Each call is made in a statement of its own and awaited in the next: GCC 12
    // frees a brace-initialized aggregate argument ({} or BarRequest{}) wrongly
    // when it is created inside a co_await expression.
    run_until_done(io, [&]() -> asio::awaitable<void> {
      if (c.request_message == 9) {
        auto request = client.requestContractDetails(aapl);
        answer_size = (co_await std::move(request)).size();
      } else if (c.request_message == 52) {
        auto request = client.requestFundamentalReport(aapl, "ReportSnapshot");
        answer_size = (co_await std::move(request)).size();
      } else if (c.request_message == 20) {
        auto request = client.requestHistoricalBars(aapl, broker::BarRequest{});
        answer_size = (co_await std::move(request)).size();
      } else if (c.request_message == 81) {
        auto request = client.findMatchingSymbols("AAP");
        answer_size = (co_await std::move(request)).size();
      } else if (c.request_message == 22) {
        auto request = client.requestScannerData({}, {});
        answer_size = (co_await std::move(request)).size();
      }
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Some codes mean "no data" and end the wait with an empty result; the others must fail with
  // both the text and the code.
  if (c.empty_answer) {
    EXPECT_EQ(failure, "");
    EXPECT_EQ(answer_size, 0u);
  } else {
    EXPECT_NE(failure.find("the TWS text"), std::string::npos) << failure;
    EXPECT_NE(failure.find(std::to_string(c.code)), std::string::npos) << failure;
  }
  EXPECT_TRUE(client.isConnected()) << "an error for one request leaves the link up";
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorEndsRequest,
                         ::testing::Values(ErrorCase{"NoSecurityDefinition", 2, 9, 200, true},
                                           ErrorCase{"NoFundamentals", 2, 52, 430, true},
                                           ErrorCase{"HistoricalServiceError", 1, 20, 162, false},
                                           ErrorCase{"HistoricalQueryNotFound", 1, 20, 366, false},
                                           ErrorCase{"SymbolSearchError", 1, 81, 321, false},
                                           ErrorCase{"ScannerNoPermission", 1, 22, 162, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, NoticesDuringARequestDoNotEndIt) {
  tws.respond = [&](const Fields& m) {
    if (m[0] != "9") return;
    // A notice with id -1 and a warning with the request's id arrive before the end message;
    // neither may end the wait early.
    tws.send({"4", "2", "-1", "2104", "Market data farm connection is OK:usfarm", ""});
    tws.send({"4", "2", m[2], "2176", "a warning for this request", ""});
    // Only this end message for the same id should finish the request.
    tws.send({"52", "1", m[2]});
  };
  connect();
  bool done = false;
  ASSERT_TRUE(run_until_done(io, [&]() -> asio::awaitable<void> {
    auto request = client.requestContractDetails(stock("AAPL"));
    co_await std::move(request);
    done = true;
  }));
  EXPECT_TRUE(done);
}

class LinkLossTest : public SessionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LinkLossTest, FailsTheWaitUnlinksAndAllowsAFreshConnect) {
  const std::string how = GetParam();
  tws.respond = [&](const Fields& m) {
    if (m[0] != "9") return;
    // drop closes the socket outright.
    if (how == "drop") tws.drop();
    // Sent with send_raw, so these bytes go out without a frame around them.
    if (how == "oversized") tws.send_raw(std::string("\x7f\xff\xff\xff", 4));
    // A tick message whose id field is not a number.
    if (how == "malformed") tws.send({"1", "6", "not-a-number", "1", "1.5", "1", "0"});
  };
  connect();
  std::string failure;
  try {
    run_until_done(io, [&]() -> asio::awaitable<void> {
      auto request = client.requestContractDetails(broker::Contract{});
      co_await std::move(request);
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
  EXPECT_FALSE(failure.empty());
  EXPECT_FALSE(client.isConnected());
  // Losing the link must also clear the open-order list.
  EXPECT_TRUE(client.currentOpenOrders().empty());
  // Cleared before reconnecting so the next session runs without these misbehaving answers.
  tws.respond = nullptr;
  connect();
  EXPECT_EQ(tws.accepted, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, LinkLossTest, ::testing::Values("drop", "oversized", "malformed"));

TEST_F(SessionTest, UnansweredRequestTimesOut) {
  // The short later timeouts bound the symbol search; the fake has no respond set, so it never
  // answers.
  client.set_timeouts(1s, 150ms, 150ms);
  connect();
  std::string failure;
  try {
    run_until_done(io, [&]() -> asio::awaitable<void> {
      auto request = client.findMatchingSymbols("IBM");
      co_await std::move(request);
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
  EXPECT_NE(failure.find("did not answer"), std::string::npos) << failure;
  // A timed-out request leaves the link up, unlike a link loss.
  EXPECT_TRUE(client.isConnected());
}

TEST_F(SessionTest, TextWithNulIsRefusedBeforeAnythingIsSent) {
  connect();
  settle();
  const auto before = tws.received.size();
  // The literal is split so "\0" stays a single NUL and is not read together with "1" as one octal
  // escape; the length 6 keeps the NUL.
  const auto poisoned = stock(std::string("AAPL\0" "1", 6));
  EXPECT_THROW(client.placeOrder(poisoned, make_order("BUY", 1, "MKT")), std::exception);
  auto qualify = [&]() -> asio::awaitable<void> {
    auto request = client.qualifyContract(poisoned);
    co_await std::move(request);
  };
  EXPECT_THROW(run_until_done(io, qualify), std::exception);
  // A value carrying ';' and '=' must be refused as well.
  const std::vector<broker::TagValue> injected = {{"priceAbove", "5;priceBelow=1"}};
  auto scan = [&]() -> asio::awaitable<void> {
    auto request = client.requestScannerData({}, injected);
    co_await std::move(request);
  };
  EXPECT_THROW(run_until_done(io, scan), std::exception);
  EXPECT_TRUE(client.currentOpenOrders().empty()) << "a refused order leaves no handle behind";
  settle();
  // Equal counts show that none of the three refused calls wrote anything to the socket.
  EXPECT_EQ(tws.received.size(), before);
  EXPECT_TRUE(client.isConnected());
}

TEST_F(SessionTest, OrderHandleFollowsStatusReportsAndErrors) {
  connect();
  const auto aapl = stock("AAPL");
  auto first = client.placeOrder(aapl, make_order("BUY", 10, "LMT", 1));
  auto second = client.placeOrder(aapl, make_order("SELL", 5, "MKT"));
  // Ids count up from the next valid id 100 that the fake sends during start-up.
  EXPECT_EQ(first->order.orderId, 100);
  EXPECT_EQ(second->order.orderId, 101);
  ASSERT_TRUE(first->orderStatus);
  // A handle starts out PendingSubmit with the whole quantity remaining, before TWS reports
  // anything.
  EXPECT_EQ(first->orderStatus->status, "PendingSubmit");
  EXPECT_EQ(first->orderStatus->remaining, 10.0);
  EXPECT_EQ(client.currentOpenOrders().size(), 2u);

  // Status for order 100: 4 filled, 6 remaining, average fill price 150.25, permId 555.
  tws.send({"3", "100", "Submitted", "4", "6", "150.25", "555", "0", "150.25", "1", "", "0"});
  // An error carrying order 101's id must mark that order Cancelled.
  tws.send({"4", "2", "101", "202", "Order Canceled - reason:", ""});
  settle();
  EXPECT_EQ(first->orderStatus->status, "Submitted");
  EXPECT_EQ(first->orderStatus->filled, 4.0);
  EXPECT_EQ(first->orderStatus->remaining, 6.0);
  EXPECT_EQ(first->orderStatus->avgFillPrice, 150.25);
  EXPECT_EQ(first->order.permId, 555);
  EXPECT_EQ(second->orderStatus->status, "Cancelled");
  const auto open = client.currentOpenOrders();
  ASSERT_EQ(open.size(), 1u);
  // The same shared handle is listed, not a copy, so updates reach the caller's pointer.
  EXPECT_EQ(open[0], first) << "the listed handle is the one placeOrder gave";

  client.cancelOrder(first->order);
  settle();
  // The cancel carries the order id 100 taken from the handle.
  EXPECT_EQ(tws.received_with_id(4).back(), (Fields{"4", "1", "100", ""}));
}

TEST_F(SessionTest, PositionsArriveBeforeConnectReturnsAndFollowUpdates) {
  // These go out before the start-up end messages, so connect returns with them already stored.
  tws.startup_messages = {
      {"61", "3", "DU123", "265598", "AAPL", "STK", "", "0", "", "", "NASDAQ", "USD", "AAPL", "NMS", "100", "150.5"},
      {"61", "3", "DU123", "8314", "IBM", "STK", "", "0", "", "", "NYSE", "USD", "IBM", "IBM", "-20", "140"},
  };
  connect();
  auto positions = client.currentPositions();
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0].contract.symbol, "AAPL");
  EXPECT_EQ(positions[0].position, 100.0);
  EXPECT_EQ(positions[0].avgCost, 150.5);
  EXPECT_EQ(positions[1].position, -20.0);
  // IBM closed: TWS reports it with size 0.
  tws.send({"61", "3", "DU123", "8314", "IBM", "STK", "", "0", "", "", "NYSE", "USD", "IBM", "IBM", "0", "0"});
  settle();
  positions = client.currentPositions();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].contract.symbol, "AAPL");
}

// Delayed tick types must fill the same quote fields as live ones, and a live tick overwrites a
// delayed value.
TEST_F(SessionTest, QuotesTakeLiveAndDelayedTicksIntoTheSameFields) {
  connect();
  const auto aapl = stock("AAPL");
  auto quote = client.reqMktData(aapl);
  settle();
  // The ticker id is read from field 2 of the first market-data request the fake received.
  const std::string id = tws.received_with_id(1).at(0)[2];
  tws.send({"1", "6", id, "66", "149.5", "3", "0"});  // delayed bid
  tws.send({"1", "6", id, "67", "149.7", "2", "0"});  // delayed ask
  tws.send({"1", "6", id, "68", "149.6", "1", "0"});  // delayed last
  tws.send({"1", "6", id, "75", "148", "0", "0"});    // delayed close
  tws.send({"2", "6", id, "74", "123456"});           // delayed volume
  settle();
  EXPECT_EQ(quote->bid, 149.5);
  EXPECT_EQ(quote->ask, 149.7);
  EXPECT_EQ(quote->last, 149.6);
  EXPECT_EQ(quote->close, 148.0);
  EXPECT_EQ(quote->volume, 123456.0);
  EXPECT_EQ(quote->currentPrice(), 149.6);
  tws.send({"1", "6", id, "1", "150.1", "3", "0"});  // live bid replaces it
  // A price of -1 means no value, so the ask becomes NaN.
  tws.send({"1", "6", id, "2", "-1", "0", "0"});     // no ask any more
  settle();
  EXPECT_EQ(quote->bid, 150.1);
  EXPECT_TRUE(std::isnan(quote->ask));

  client.cancelMktData(aapl);
  settle();
  EXPECT_EQ(tws.received_with_id(2).back(), (Fields{"2", "2", id}));
  // A tick for the cancelled id after the cancel.
  tws.send({"1", "6", id, "1", "1.0", "3", "0"});
  settle();
  EXPECT_EQ(quote->bid, 150.1) << "no ticks after the cancel";
}

TEST_F(SessionTest, ScannerTakesTheFirstAnswerAndCancels) {
  tws.respond = [&](const Fields& m) {
    if (m[0] != "22") return;
    // The answer uses the scanner request's id from field 1 and lists two rows with ranks 0 and 1.
    tws.send({"20", "3", m[1], "2",
              "0", "265598", "AAPL", "STK", "", "0", "", "SMART", "USD", "AAPL", "NMS", "NMS", "", "", "", "",
              "1", "8314", "IBM", "STK", "", "0", "", "SMART", "USD", "IBM", "IBM", "IBM", "", "", "", ""});
  };
  connect();
  std::vector<broker::ScanRow> rows;
  broker::ScannerSubscription gainers;
  gainers.instrument = "STK";
  gainers.locationCode = "STK.US.MAJOR";
  gainers.scanCode = "TOP_PERC_GAIN";
  const std::vector<broker::TagValue> filters = {{"priceAbove", "5"}};
  auto scan = [&]() -> asio::awaitable<void> {
    auto request = client.requestScannerData(gainers, filters);
    rows = co_await std::move(request);
  };
  ASSERT_TRUE(run_until_done(io, scan));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].rank, 1);
  ASSERT_TRUE(rows[1].contractDetails);
  EXPECT_EQ(rows[1].contractDetails->contract.symbol, "IBM");
  EXPECT_EQ(rows[1].contractDetails->contract.conId, 8314);
  settle();
  const auto sent = tws.received_with_id(22).at(0);
  // After the first answer the client must send a cancel with the same id.
  EXPECT_EQ(tws.received_with_id(23).at(0), (Fields{"23", "1", sent[1]}));
}

TEST_F(SessionTest, HistoricalBarsArriveWithTheirDatesAsText) {
  tws.respond = [&](const Fields& m) {
    if (m[0] != "20") return;
    // Two bars with a zone name and one with a date only; the two zoned dates differ in season.
    tws.send({"17", m[1], "20240105  09:30:00", "20240715  10:00:00", "3",
              "20240105 09:30:00 US/Eastern", "150", "151", "149", "150.5", "1200", "150.2", "10",
              "20240715 09:30:00 US/Eastern", "160", "161", "159", "160.5", "800", "160.2", "8",
              "20240716", "161", "162", "160", "161.5", "900.5", "161.2", "9"});
  };
  connect();
  std::vector<broker::HistoricalBar> bars;
  ASSERT_TRUE(run_until_done(io, [&]() -> asio::awaitable<void> {
    auto request = client.requestHistoricalBars(stock("AAPL"), broker::BarRequest{});
    bars = co_await std::move(request);
  }));
  ASSERT_EQ(bars.size(), 3u);
  // January becomes offset -05:00 and July -04:00, so the offset follows the date, not a fixed
  // value.
  EXPECT_EQ(bars[0].date, "2024-01-05 09:30:00-05:00");
  EXPECT_EQ(bars[1].date, "2024-07-15 09:30:00-04:00");
  EXPECT_EQ(bars[2].date, "2024-07-16");
  // Volume keeps its fraction.
  EXPECT_EQ(bars[2].volume, 900.5);
}

TEST_F(SessionTest, UnreadableBarDateFailsTheRequestNotTheLink) {
  tws.respond = [&](const Fields& m) {
    // A zone name that cannot be resolved in the first bar.
    if (m[0] == "20") tws.send({"17", m[1], "", "", "1", "20240105 09:30:00 Nowhere/Land", "1", "1", "1", "1", "1", "1", "1"});
  };
  connect();
  std::string failure;
  try {
    run_until_done(io, [&]() -> asio::awaitable<void> {
      auto request = client.requestHistoricalBars(stock("AAPL"), broker::BarRequest{});
      co_await std::move(request);
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
  EXPECT_NE(failure.find("Nowhere/Land"), std::string::npos) << failure;
  // A bad date fails only this request; the link stays up.
  EXPECT_TRUE(client.isConnected());
}

TEST_F(SessionTest, OrdersOfEarlierSessionsAreListedAndFollowed) {
  // An OPEN_ORDER as TWS 176 sends it for a GTC limit order placed earlier by
  // this client id, then its status.
  Fields open_order = {"5", "7", "265598", "AAPL", "STK", "", "0", "", "", "SMART", "USD", "AAPL", "NMS",
                       "BUY", "10", "LMT", "140", "0", "GTC", "", "DU123",  // action .. account
                       "", "0", "", "1", "5555",                            // openClose .. permId
                       "0", "0", "0", "", "",                               // outsideRth .. shares allocation
                       "", "", "", "", "", "",                              // FA x4, modelCode, goodTillDate
                       "", "", "", "0", "", "-1", "0",                      // rule80A .. auctionStrategy
                       "", "", "", "", "",                                  // box and peg-to-stock prices
                       "", "0", "0", "0", "", "0", "0", "0", "",            // displaySize .. nbboPriceCap
                       "0", "0", "", "0", "", "",                           // parentId .. delta-neutral aux
                       "0", "0", "", "", "", "",                            // continuousUpdate .. basisPointsType
                       "", "0", "0", "0", "", "", "", "",                   // combos, scale, hedgeType
                       "0", "", "", "0", "0", "", "0",                      // optOut .. solicited
                       "0", "Submitted", "", ""};                           // whatIf, status, the tail
  // The order and its status go out before start-up ends, with id 7, below the fake's next valid
  // id 100.
  tws.startup_messages = {open_order, {"3", "7", "Submitted", "0", "10", "0", "5555", "0", "0", "1", "", "0"}};
  connect();
  auto open = client.currentOpenOrders();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->order.orderId, 7);
  EXPECT_EQ(open[0]->order.tif, "GTC");
  EXPECT_EQ(open[0]->order.lmtPrice, 140.0);
  EXPECT_EQ(open[0]->contract.symbol, "AAPL");
  ASSERT_TRUE(open[0]->orderStatus);
  EXPECT_EQ(open[0]->orderStatus->status, "Submitted");
  EXPECT_EQ(open[0]->orderStatus->remaining, 10.0);
  tws.send({"3", "7", "Filled", "10", "0", "139.5", "5555", "0", "139.5", "1", "", "0"});
  settle();
  // Filled removes the order from the open list, yet the handle kept by the test still takes the
  // update.
  EXPECT_TRUE(client.currentOpenOrders().empty()) << "a filled order is no longer open";
  EXPECT_EQ(open[0]->orderStatus->avgFillPrice, 139.5);
}

TEST_F(SessionTest, DisconnectWorksAfterTheLoopHasStopped) {
  connect();
  // With the loop stopped, disconnect must work without running any handler.
  io.stop();
  client.disconnect();
  EXPECT_FALSE(client.isConnected());
  client.disconnect();  // harmless when unlinked
  EXPECT_FALSE(client.isConnected());
}

TEST_F(SessionTest, OperationsWhileUnlinkedFailAtOnce) {
  // Each call fails at once because connect was never made; none of them waits.
  EXPECT_THROW(client.placeOrder(stock("AAPL"), make_order("BUY", 1, "MKT")), std::exception);
  EXPECT_THROW(client.reqMktData(stock("AAPL")), std::exception);
  auto summary = [&]() -> asio::awaitable<void> { co_await client.requestAccountSummary(); };
  EXPECT_THROW(run_until_done(io, summary), std::exception);
  EXPECT_TRUE(client.currentPositions().empty());
}

}  // namespace
}  // namespace tws::testing
