/*
 * Runs orders::cancel_order and orders::cancel_all_orders against a FakeBroker whose open_orders
 * list supplies the handles and whose cancelled list records every Order passed to cancelOrder. A
 * parameterised table shows how an order_id value is matched and echoed in the reply. Further
 * tests cover an empty id, nothing open, and cancels the client refuses. A refused single cancel
 * propagates, whereas cancel_all_orders counts only the cancels that were accepted.
 */
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <memory>

#include "agent/orders/cancel_actions.hpp"
#include "fake_broker.hpp"
#include "run_on_loop.hpp"

namespace {

using testing_support::FakeBroker;
using testing_support::printed_by;
using testing_support::reply_text;
namespace json = boost::json;

// Only orderId and action are set; the action lets tests tell apart two handles that share an id.
std::shared_ptr<broker::OrderHandle> open_order(int id, std::string action = "BUY") {
  auto handle = std::make_shared<broker::OrderHandle>();
  handle->order.orderId = id;
  handle->order.action = std::move(action);
  return handle;
}

struct CancelCase {
  const char* payload;
  const char* reply;
  int cancelled_id;  // 0: nothing cancelled
};

class CancelOrder : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelOrder, MatchesByNumericValueAndNamesTheRequestedId) {
  FakeBroker ib;
  // Cancelling works with no link and prints nothing.
  ib.connected = false;  // no link test
  // The two handles with id 7 differ only by action; expecting "BUY" shows that the first match in
  // list order is the one cancelled.
  ib.open_orders = {open_order(5), open_order(7, "BUY"), open_order(7, "SELL")};
  const json::value payload = json::parse(GetParam().payload);
  std::string reply;
  const std::string out = printed_by([&] { reply = reply_text([&] { return orders::cancel_order(ib, payload); }); });
  EXPECT_EQ(reply, GetParam().reply);
  EXPECT_EQ(out, "");
  if (GetParam().cancelled_id == 0) {
    EXPECT_TRUE(ib.cancelled.empty());
  } else {
    ASSERT_EQ(ib.cancelled.size(), 1u);
    EXPECT_EQ(ib.cancelled[0].orderId, GetParam().cancelled_id);
    EXPECT_EQ(ib.cancelled[0].action, "BUY");  // the first of two handles with that id
  }
}

// 7 and 7.0 both match order 7, but the message repeats the id as written. Text "7", 7.5, true and
// the largest unsigned 64-bit value match nothing. 0, null, "" and an absent member count as no id
// at all.
INSTANTIATE_TEST_SUITE_P(
    Ids, CancelOrder,
    ::testing::Values(CancelCase{R"({"order_id": 7})", R"({"status": "success", "message": "Order 7 cancelled"})", 7},
                      CancelCase{R"({"order_id": 7.0})", R"({"status": "success", "message": "Order 7.0 cancelled"})", 7},
                      CancelCase{R"({"order_id": 5})", R"({"status": "success", "message": "Order 5 cancelled"})", 5},
                      CancelCase{R"({"order_id": "7"})", R"({"error": "Order 7 not found"})", 0},
                      CancelCase{R"({"order_id": 7.5})", R"({"error": "Order 7.5 not found"})", 0},
                      CancelCase{R"({"order_id": 8})", R"({"error": "Order 8 not found"})", 0},
                      CancelCase{R"({"order_id": true})", R"({"error": "Order true not found"})", 0},
                      CancelCase{R"({"order_id": 18446744073709551615})",
                                 R"({"error": "Order 18446744073709551615 not found"})", 0},
                      CancelCase{R"({"order_id": 0})", R"({"error": "order_id required"})", 0},
                      CancelCase{R"({"order_id": null})", R"({"error": "order_id required"})", 0},
                      CancelCase{R"({"order_id": ""})", R"({"error": "order_id required"})", 0},
                      CancelCase{R"({})", R"({"error": "order_id required"})", 0}));

TEST(CancelOrder, EmptyIdDoesNotReadTheOpenOrders) {
  FakeBroker ib;
  // The fake would throw if the open orders were read, so the expected reply shows that the id
  // check comes first.
  ib.fail("currentOpenOrders", "must not be read");
  const json::value payload = json::object{};
  EXPECT_EQ(reply_text([&] { return orders::cancel_order(ib, payload); }), R"({"error": "order_id required"})");
}

// A default FakeBroker has no open orders.
TEST(CancelOrder, NothingOpenIsNotFound) {
  FakeBroker ib;
  const json::value payload = json::parse(R"({"order_id": 1})");
  EXPECT_EQ(reply_text([&] { return orders::cancel_order(ib, payload); }), R"({"error": "Order 1 not found"})");
}

// The fake's cancelOrder throws, and cancel_order does not catch it; a null payload, which is not
// an object, throws as well.
TEST(CancelOrder, RefusedCancelPropagatesAndPayloadThatIsNoObjectFails) {
  FakeBroker ib;
  ib.open_orders = {open_order(7)};
  ib.fail("cancelOrder", "link lost");
  const json::value payload = json::parse(R"({"order_id": 7})");
  EXPECT_THROW(reply_text([&] { return orders::cancel_order(ib, payload); }), std::runtime_error);
  const json::value not_object = nullptr;
  EXPECT_ANY_THROW(reply_text([&] { return orders::cancel_order(ib, not_object); }));
}

// A client that refuses the cancel of one particular order.
class RefusingOneCancel : public FakeBroker {
 public:
  // 0 refuses nothing, since every id used here starts at 1.
  int refused_id = 0;
  // The base records the attempt before the throw, so refused cancels still appear in cancelled.
  void cancelOrder(const broker::Order& order) override {
    FakeBroker::cancelOrder(order);
    if (order.orderId == refused_id) throw std::runtime_error("refused");
  }
};

// Three attempts with order 2 refused give a count of 2. All three are recorded in order, so a
// refusal does not stop the loop.
TEST(CancelAllOrders, CountsTheCancelsTheClientAccepted) {
  RefusingOneCancel ib;
  ib.refused_id = 2;
  ib.open_orders = {open_order(1), open_order(2), open_order(3)};
  const json::value payload = nullptr;
  std::string reply;
  const std::string out =
      printed_by([&] { reply = reply_text([&] { return orders::cancel_all_orders(ib, payload); }); });
  EXPECT_EQ(reply, R"({"status": "success", "message": "Cancelled 2 orders"})");
  EXPECT_EQ(out, "");
  ASSERT_EQ(ib.cancelled.size(), 3u);
  EXPECT_EQ(ib.cancelled[2].orderId, 3);
}

// The status stays "success" with a count of 0, both when nothing is open and when every cancel
// throws.
TEST(CancelAllOrders, SuccessEvenWhenNothingIsOpenOrEveryCancelFails) {
  FakeBroker idle;
  const json::value payload = json::object{};
  EXPECT_EQ(reply_text([&] { return orders::cancel_all_orders(idle, payload); }),
            R"({"status": "success", "message": "Cancelled 0 orders"})");

  FakeBroker refusing;
  refusing.open_orders = {open_order(1)};
  refusing.fail("cancelOrder", "refused");
  EXPECT_EQ(reply_text([&] { return orders::cancel_all_orders(refusing, payload); }),
            R"({"status": "success", "message": "Cancelled 0 orders"})");
}

}  // namespace
