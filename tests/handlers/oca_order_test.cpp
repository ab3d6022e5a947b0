/*
 * Tests OCA placement through orders::place_order and the stamping step orders::create_oca_order.
 * Table cases run side by side through run_order_cases, each with its own fake client answering
 * Filled. Each case is checked against its exact reply and the compact order descriptions, with
 * the group name replaced by {group}. The cases check that entries become LMT or MKT orders, that
 * an unsupported type or a bad list places nothing, and that all orders share one OCA_<seconds>
 * group placed at least 500 ms apart.
 */
#include <gtest/gtest.h>

#include "agent/orders/oca_order.hpp"
#include "order_cases.hpp"

namespace {

using namespace testing_support;

// Expected success reply: ids is the comma-separated id list and count the number in the message.
// The message keeps "orders" plural even when count is 1.
std::string oca_reply(const std::string& ids, int count) {
  return R"({"type": "order", "data": {"order_ids": [)" + ids +
         R"(], "status": "submitted", "order_type": "oca", "message": "OCA order placed with )" +
         std::to_string(count) + R"( orders"}})";
}

const std::string LIST_REQUIRED = R"({"error": "Orders list required for OCA orders"})";

// Every payload carries a top-level order_type of STP, yet entries without their own type become
// LMT, so the top-level type never decides an entry's type.
std::string oca_payload(const std::string& orders) {
  return R"({"symbol": "AAPL", "order_structure": "oca", "order_type": "STP", "orders": )" + orders + "}";
}

TEST(OcaOrder, EntriesBuiltStampedAndPlacedAsOneGroup) {
  // Only the last entry is sent with transmit=1. A market entry ignores a numeric price but
  // refuses a null one. A single unsupported or null or lower-case type refuses the whole list
  // before anything is placed.
  const std::vector<OrderCase> cases = {
      {"limit_then_market",
       oca_payload(R"([{"action": "BUY", "quantity": 10, "price": 10.125}, {"action": "SELL", "quantity": 5, "order_type": "MKT"}])"),
       oca_reply("1, 2", 2),
       {"BUY 10 LMT lmt=10.12 aux=unset pct=unset transmit=0 parent=0 oca={group}|1",
        "SELL 5 MKT lmt=unset aux=unset pct=unset transmit=1 parent=0 oca={group}|1"}},
      {"one_entry_keeps_the_plural", oca_payload(R"([{"action": "BUY", "quantity": 1, "order_type": "LMT"}])"), oca_reply("1", 1),
       {"BUY 1 LMT lmt=0 aux=unset pct=unset transmit=1 parent=0 oca={group}|1"}},
      {"market_price_unused", oca_payload(R"([{"action": "BUY", "quantity": 1, "order_type": "MKT", "price": 5}])"),
       oca_reply("1", 1), {"BUY 1 MKT lmt=unset aux=unset pct=unset transmit=1 parent=0 oca={group}|1"}},
      {"side_and_size_missing_go_unset", oca_payload(R"([{"price": 2.675}])"), oca_reply("1", 1),
       {" unset LMT lmt=2.67 aux=unset pct=unset transmit=1 parent=0 oca={group}|1"}},
      {"orders_absent", R"({"symbol": "AAPL", "order_structure": "oca"})", LIST_REQUIRED, {}},
      {"orders_null", oca_payload("null"), LIST_REQUIRED, {}},
      {"orders_empty", oca_payload("[]"), LIST_REQUIRED, {}},
      {"unsupported_type_places_none",
       oca_payload(R"([{"action": "BUY", "quantity": 1, "price": 1}, {"action": "BUY", "quantity": 1, "order_type": "MKT"},)"
               R"( {"action": "BUY", "quantity": 1, "order_type": "STP"}])"),
       R"({"error": "Unsupported order type for OCA: STP"})", {}},
      {"null_type_unsupported", oca_payload(R"([{"order_type": null}])"), R"({"error": "Unsupported order type for OCA: null"})", {}},
      {"lower_case_type_unsupported", oca_payload(R"([{"order_type": "lmt"}])"),
       R"({"error": "Unsupported order type for OCA: lmt"})", {}},
      {"market_price_null_refused", oca_payload(R"([{"action": "BUY", "quantity": 1}, {"order_type": "MKT", "price": null}])"), "", {}},
      {"price_as_text_refused", oca_payload(R"([{"price": "1"}])"), "", {}},
      {"orders_not_a_list_refused", oca_payload(R"("BUY 10")"), "", {}},
      {"entry_not_an_object_refused", oca_payload(R"([{"price": 1}, 5])"), "", {}},
  };
  // from and to bracket the run so the seconds in the group name can be checked against the wall
  // clock.
  const long long from = now_seconds();
  const auto runs = run_order_cases(cases, broker::OrderStatus{"Filled", 1, 0, 1});
  const long long to = now_seconds();
  expect_cases(cases, runs);
  for (const auto& run : runs) {
    // Every run places its orders under one group at most.
    ASSERT_LE(run.groups.size(), 1u);
    if (!run.groups.empty()) expect_group_name(run.groups[0], "OCA_", from, to);
    for (std::size_t i = 1; i < run.placed_at.size(); ++i)
      EXPECT_GE(run.placed_at[i] - run.placed_at[i - 1], std::chrono::milliseconds(500));
  }
}

// The entry's own symbol and sec_type are ignored; the contract comes from the top-level AAPL as a
// stock.
TEST(OcaOrder, EntriesOwnInstrumentMembersAreIgnored) {
  FakeBroker ib;
  const boost::json::value request = boost::json::parse(
      R"({"symbol": "AAPL", "order_structure": "oca", "orders": [{"symbol": "MSFT", "sec_type": "OPT", "price": 1}]})");
  printed_by([&] { reply_text([&] { return orders::place_order(ib, request); }); });
  ASSERT_EQ(ib.qualified.size(), 1u);
  EXPECT_EQ(ib.qualified[0].symbol, "AAPL");
  ASSERT_EQ(ib.placed.size(), 1u);
  EXPECT_EQ(ib.placed[0].contract.symbol, "AAPL");
  EXPECT_EQ(ib.placed[0].contract.secType, "STK");
}

// Three orders come back sharing one OCA_ group with ocaType 1, and only the last one transmits.
// An empty input gives an empty result.
TEST(CreateOcaOrder, StampsOneGroupAndTransmitsOnlyTheLast) {
  std::vector<broker::Order> built(3);
  built[0].action = "A";
  built[1].action = "B";
  built[2].action = "C";
  const long long from = now_seconds();
  const auto stamped = orders::create_oca_order(built);
  const long long to = now_seconds();
  ASSERT_EQ(stamped.size(), 3u);
  expect_group_name(stamped[0].ocaGroup, "OCA_", from, to);
  std::string seen;
  for (const auto& order : stamped) {
    seen += order.action + (order.transmit ? "1" : "0");
    EXPECT_EQ(order.ocaGroup, stamped[0].ocaGroup);
    EXPECT_EQ(order.ocaType, 1);
  }
  EXPECT_EQ(seen, "A0B0C1");
  EXPECT_TRUE(orders::create_oca_order({}).empty());
}

}  // namespace
