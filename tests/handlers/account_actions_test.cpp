/*
 * Runs broker::get_account_summary and broker::get_pnl against a FakeBroker whose summary_rows
 * feed the replies. reply_text captures each handler's JSON reply, and printed_by captures its
 * console line. The tests check row order, field order and value text, the case-sensitive PnL
 * filter, how an empty result is reported, and whether a missing link stops the request, read
 * through summary_requests. Failures that the fake raises are expected to reach the caller
 * unchanged.
 */
#include <boost/json/value.hpp>
#include <gtest/gtest.h>

#include "agent/broker/account_actions.hpp"
#include "fake_broker.hpp"
#include "run_on_loop.hpp"

namespace {

using testing_support::FakeBroker;
using testing_support::printed_by;
using testing_support::reply_text;
namespace json = boost::json;

// Both handlers here are shown to answer with this null payload.
const json::value no_payload = nullptr;

TEST(AccountSummary, EveryRowOfEveryAccountInTheClientsOrderWithValuesAsText) {
  FakeBroker ib;
  // Rows are given as account, tag, value, currency, yet the reply lists tag, value, currency,
  // account. Rows keep the client's order without grouping by account, and values stay text, so
  // "100000.50" keeps its trailing zero.
  ib.summary_rows = {{"DU111", "NetLiquidation", "100000.50", "USD"},
                     {"DU222", "DailyPnL", "-12", "EUR"},
                     {"DU111", "AccountType", "INDIVIDUAL", ""}};
  std::string reply;
  const std::string out =
      printed_by([&] { reply = reply_text([&] { return broker::get_account_summary(ib, no_payload); }); });
  EXPECT_EQ(reply,
            R"({"type": "account", "data": [)"
            R"({"tag": "NetLiquidation", "value": "100000.50", "currency": "USD", "account": "DU111"}, )"
            R"({"tag": "DailyPnL", "value": "-12", "currency": "EUR", "account": "DU222"}, )"
            R"({"tag": "AccountType", "value": "INDIVIDUAL", "currency": "", "account": "DU111"}]})");
  EXPECT_EQ(out, "⚙️ Running account summary\n");
}

// Unlike get_pnl, the summary is still requested once with no link, and the reply is an empty
// list.
TEST(AccountSummary, RunsWithoutALinkAndAnswersWhatTheClientGives) {
  FakeBroker ib;
  ib.connected = false;
  EXPECT_EQ(reply_text([&] { return broker::get_account_summary(ib, no_payload); }),
            R"({"type": "account", "data": []})");
  EXPECT_EQ(ib.summary_requests, 1);
}

TEST(AccountSummary, ClientFailurePropagates) {
  FakeBroker ib;
  // The fake's requestAccountSummary throws, and the handler lets that runtime_error through.
  ib.fail("requestAccountSummary", "link lost");
  EXPECT_THROW(reply_text([&] { return broker::get_account_summary(ib, no_payload); }), std::runtime_error);
}

// Only tags containing "PnL" in exactly that case survive: PnLStart, DailyPnL and UnrealizedPnLx.
// "pnl", "PNL" and NetLiquidation are dropped, and rows of account B are kept alongside those of
// A.
TEST(Pnl, KeepsOnlyTagsHoldingPnLInThatLetterCase) {
  FakeBroker ib;
  ib.summary_rows = {{"A", "PnLStart", "1", "USD"},      {"A", "pnl", "2", "USD"},
                     {"A", "DailyPnL", "3", "USD"},      {"A", "PNL", "4", "USD"},
                     {"B", "UnrealizedPnLx", "5", "USD"}, {"A", "NetLiquidation", "6", "USD"}};
  EXPECT_EQ(reply_text([&] { return broker::get_pnl(ib, no_payload); }),
            R"({"type": "pnl", "data": [)"
            R"({"tag": "PnLStart", "value": "1", "currency": "USD", "account": "A"}, )"
            R"({"tag": "DailyPnL", "value": "3", "currency": "USD", "account": "A"}, )"
            R"({"tag": "UnrealizedPnLx", "value": "5", "currency": "USD", "account": "B"}]})");
}

TEST(Pnl, NoProfitAndLossRowsGiveAMessageInsteadOfAList) {
  // Both an empty summary and one with only non-PnL rows give the message object, never an empty
  // list.
  for (bool any_rows : {false, true}) {
    FakeBroker ib;
    if (any_rows) ib.summary_rows = {{"A", "NetLiquidation", "6", "USD"}};
    EXPECT_EQ(reply_text([&] { return broker::get_pnl(ib, no_payload); }),
              R"({"type": "pnl", "data": {"message": "No PnL data available"}})");
  }
}

// The progress line is printed before the link check, and the refusal comes without a single
// summary request.
TEST(Pnl, NotLinkedPrintsItsLineThenRefusesWithoutAskingTws) {
  FakeBroker ib;
  ib.connected = false;
  std::string reply;
  const std::string out = printed_by([&] { reply = reply_text([&] { return broker::get_pnl(ib, no_payload); }); });
  EXPECT_EQ(reply, R"({"error": "Not connected to TWS"})");
  EXPECT_EQ(out, "⚙️ Getting PnL...\n");
  EXPECT_EQ(ib.summary_requests, 0);
}

}  // namespace
