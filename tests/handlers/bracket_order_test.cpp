/*
 * Drives bracket-order payloads through run_order_cases and compares each reply and the orders
 * placed, one text line per order: action, quantity, type, lmt, aux, pct, transmit, parent and OCA
 * group|type. Every run answers placements with a "Submitted" status. Beyond the case table, the
 * tests check that at most one OCA group is made, that its name starts with "Bracket_" and falls
 * within the run's time window, and that placements are spaced by fixed pauses.
 */
#include <gtest/gtest.h>

#include "order_cases.hpp"

namespace {

using namespace testing_support;

// take_profit and stop_loss are pasted in as raw JSON, so callers pass "10" or "null". order_id 1
// and "Parent: 1" match the parent, which is always the first order placed.
std::string bracket_reply(const std::string& take_profit, const std::string& stop_loss) {
  return R"({"type": "order", "data": {"order_id": 1, "status": "Submitted", "order_type": "bracket", "take_profit": )" +
         take_profit + R"(, "stop_loss": )" + stop_loss + R"(, "message": "Bracket order placed. Parent: 1"}})";
}

// The reply for a price that is zero, null, empty text or absent.
const std::string ENTRY_REQUIRED =
    R"({"error": "Entry price required for bracket orders. Use 'at market' for market orders."})";

// Every case shares symbol, structure and quantity 10. The fixed ", " before members makes the
// JSON valid only when members is non-empty.
std::string payload(const std::string& members) {
  return R"({"symbol": "AAPL", "order_structure": "bracket", "quantity": 10, )" + members + "}";
}

// The parent is held (transmit=0) and only the last order placed transmits, so with no leg the
// parent itself transmits. Legs take the opposite side, even for a lowercase "buy", and carry
// parent=1 and one OCA group of type 1. A 0 or null percentage adds no leg. Text prices or
// percentages, or a leg without a text action, expect an empty reply and no orders.
TEST(BracketOrder, ParentAndLegsWithRoundedPricesAndTransmitFlags) {
  // Legs come from the rounded entry. BUY 150.456 rounds to 150.46; the 10% take profit is
  // 150.46*1.1=165.506, hence 165.51, and the 5% stop is 150.46*0.95=142.937, hence 142.94. For
  // SELL the same percentages give 135.414, hence 135.41, and 157.983, hence 157.98. A -10% take
  // profit on a BUY gives 135.41 as computed, and 100.005 is placed as 100.
  const std::vector<OrderCase> cases = {
      {"buy_entry_both_legs", payload(R"("action": "BUY", "price": 150.456, "take_profit_pct": 10, "stop_loss_pct": 5)"),
       bracket_reply("10", "5"),
       {"BUY 10 LMT lmt=150.46 aux=unset pct=unset transmit=0 parent=0 oca=|0",
        "SELL 10 LMT lmt=165.51 aux=unset pct=unset transmit=0 parent=1 oca={group}|1",
        "SELL 10 STP lmt=unset aux=142.94 pct=unset transmit=1 parent=1 oca={group}|1"}},
      {"sell_entry_both_legs", payload(R"("action": "SELL", "price": 150.456, "take_profit_pct": 10, "stop_loss_pct": 5)"),
       bracket_reply("10", "5"),
       {"SELL 10 LMT lmt=150.46 aux=unset pct=unset transmit=0 parent=0 oca=|0",
        "BUY 10 LMT lmt=135.41 aux=unset pct=unset transmit=0 parent=1 oca={group}|1",
        "BUY 10 STP lmt=unset aux=157.98 pct=unset transmit=1 parent=1 oca={group}|1"}},
      {"lower_case_buy_counts_as_buy", payload(R"("action": "buy", "price": 150.456, "take_profit_pct": 10, "stop_loss_pct": 5)"),
       bracket_reply("10", "5"),
       {"buy 10 LMT lmt=150.46 aux=unset pct=unset transmit=0 parent=0 oca=|0",
        "SELL 10 LMT lmt=165.51 aux=unset pct=unset transmit=0 parent=1 oca={group}|1",
        "SELL 10 STP lmt=unset aux=142.94 pct=unset transmit=1 parent=1 oca={group}|1"}},
      {"take_profit_rounds_up_to_102_5", payload(R"("action": "BUY", "price": 100, "take_profit_pct": 2.5)"),
       bracket_reply("2.5", "null"),
       {"BUY 10 LMT lmt=100 aux=unset pct=unset transmit=0 parent=0 oca=|0",
        "SELL 10 LMT lmt=102.5 aux=unset pct=unset transmit=1 parent=1 oca={group}|1"}},
      {"stop_loss_alone_transmits", payload(R"("action": "BUY", "price": 100, "stop_loss_pct": 3)"),
       bracket_reply("null", "3"),
       {"BUY 10 LMT lmt=100 aux=unset pct=unset transmit=0 parent=0 oca=|0",
        "SELL 10 STP lmt=unset aux=97 pct=unset transmit=1 parent=1 oca={group}|1"}},
      {"zero_take_profit_is_no_leg", payload(R"("action": "BUY", "price": 100, "take_profit_pct": 0, "stop_loss_pct": 3)"),
       bracket_reply("0", "3"),
       {"BUY 10 LMT lmt=100 aux=unset pct=unset transmit=0 parent=0 oca=|0",
        "SELL 10 STP lmt=unset aux=97 pct=unset transmit=1 parent=1 oca={group}|1"}},
      {"negative_percentage_placed_as_computed", payload(R"("action": "BUY", "price": 150.456, "take_profit_pct": -10)"),
       bracket_reply("-10", "null"),
       {"BUY 10 LMT lmt=150.46 aux=unset pct=unset transmit=0 parent=0 oca=|0",
        "SELL 10 LMT lmt=135.41 aux=unset pct=unset transmit=1 parent=1 oca={group}|1"}},
      // With no leg to release it the parent would sit held in TWS: it goes out transmitted.
      {"no_leg_transmits_the_parent", payload(R"("action": "BUY", "price": 100.005)"), bracket_reply("null", "null"),
       {"BUY 10 LMT lmt=100 aux=unset pct=unset transmit=1 parent=0 oca=|0"}},
      {"zero_legs_transmit_the_parent", payload(R"("action": "BUY", "price": 100, "take_profit_pct": 0, "stop_loss_pct": null)"),
       bracket_reply("0", "null"), {"BUY 10 LMT lmt=100 aux=unset pct=unset transmit=1 parent=0 oca=|0"}},
      {"no_leg_needs_no_text_action", payload(R"("price": 100)"), bracket_reply("null", "null"),
       {" 10 LMT lmt=100 aux=unset pct=unset transmit=1 parent=0 oca=|0"}},
      {"price_zero", payload(R"("action": "BUY", "price": 0, "take_profit_pct": 5)"), ENTRY_REQUIRED, {}},
      {"price_null", payload(R"("action": "BUY", "price": null, "take_profit_pct": 5)"), ENTRY_REQUIRED, {}},
      {"price_empty_text", payload(R"("action": "BUY", "price": "", "take_profit_pct": 5)"), ENTRY_REQUIRED, {}},
      {"price_absent", payload(R"("action": "BUY", "take_profit_pct": 5)"), ENTRY_REQUIRED, {}},
      {"price_as_text_refused", payload(R"("action": "BUY", "price": "100", "take_profit_pct": 5)"), "", {}},
      {"percentage_as_text_refused", payload(R"("action": "BUY", "price": 100, "take_profit_pct": 5, "stop_loss_pct": "3")"), "", {}},
      {"leg_without_action_refused", payload(R"("price": 100, "stop_loss_pct": 3)"), "", {}},
      {"leg_with_numeric_action_refused", payload(R"("action": 1, "price": 100, "take_profit_pct": 3)"), "", {}},
  };
  // These seconds bracket the run, giving the window that the group name's time is checked
  // against.
  const long long from = now_seconds();
  const auto runs = run_order_cases(cases, broker::OrderStatus{"Submitted", 0, 10, 0});
  const long long to = now_seconds();
  expect_cases(cases, runs);
  for (const auto& run : runs) {
    // Both legs share one OCA group, so a run makes at most one.
    ASSERT_LE(run.groups.size(), 1u);
    if (!run.groups.empty()) expect_group_name(run.groups[0], "Bracket_", from, to);
  }
}

// Expected pauses are 500 ms after the parent, then 300 ms after each leg, including the last.
TEST(BracketOrder, PausesHalfASecondAfterTheParentAndAThirdAfterEachLeg) {
  const std::vector<OrderCase> cases = {
      {"both_legs", payload(R"("action": "BUY", "price": 100, "take_profit_pct": 1, "stop_loss_pct": 1)"),
       bracket_reply("1", "1"),
       {"BUY 10 LMT lmt=100 aux=unset pct=unset transmit=0 parent=0 oca=|0",
        "SELL 10 LMT lmt=101 aux=unset pct=unset transmit=0 parent=1 oca={group}|1",
        "SELL 10 STP lmt=unset aux=99 pct=unset transmit=1 parent=1 oca={group}|1"}}};
  const auto started = std::chrono::steady_clock::now();
  const auto runs = run_order_cases(cases, broker::OrderStatus{"Submitted", 0, 10, 0});
  const auto finished = std::chrono::steady_clock::now();
  expect_cases(cases, runs);
  ASSERT_EQ(runs[0].placed_at.size(), 3u);
  EXPECT_GE(runs[0].placed_at[1] - runs[0].placed_at[0], std::chrono::milliseconds(500));
  EXPECT_GE(runs[0].placed_at[2] - runs[0].placed_at[1], std::chrono::milliseconds(300));
  EXPECT_GE(finished - runs[0].placed_at[2], std::chrono::milliseconds(300));
  // The three pauses add up to 500+300+300=1100 ms, the least the whole run can take.
  EXPECT_GE(finished - started, std::chrono::milliseconds(1100));
}

}  // namespace
