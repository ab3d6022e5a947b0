#pragma once
// Running place_order requests side by side, one scripted client each, so that
// their pauses overlap; and a compact text form of the orders they placed.
#include <boost/json/parse.hpp>
#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "agent/orders/place_order.hpp"
#include "fake_broker.hpp"
#include "run_on_loop.hpp"

namespace testing_support {

inline std::string price_text(double value) {
  return value == broker::UNSET_DOUBLE ? std::string("unset") : fmt::format("{}", value);
}

// "BUY 10 LMT lmt=150.46 aux=unset pct=unset transmit=0 parent=0 oca=|0"
inline std::string describe(const broker::Order& order) {
  return fmt::format("{} {} {} lmt={} aux={} pct={} transmit={} parent={} oca={}|{}", order.action,
                     price_text(order.totalQuantity), order.orderType, price_text(order.lmtPrice),
                     price_text(order.auxPrice), price_text(order.trailingPercent), order.transmit ? 1 : 0,
                     order.parentId, order.ocaGroup, order.ocaType);
}

struct OrderCase {
  std::string name;
  std::string payload;
  std::string reply;                 // the exact reply text, or "" when the request must raise
  std::vector<std::string> placed;   // describe() of each placed order, "{group}" for the group name
};

struct OrderRun {
  std::string reply;
  std::string failure;
  std::vector<std::string> placed;
  std::vector<std::chrono::steady_clock::time_point> placed_at;
  std::vector<std::string> groups;  // distinct group names, in order of appearance
  std::unique_ptr<FakeBroker> ib;
};

// Runs every case at once; each client answers with `status` on placement.
inline std::vector<OrderRun> run_order_cases(const std::vector<OrderCase>& cases,
                                             std::optional<broker::OrderStatus> status = std::nullopt) {
  std::vector<OrderRun> runs(cases.size());
  std::vector<boost::json::value> payloads;
  std::vector<std::function<boost::asio::awaitable<runtime::Reply>()>> tasks;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    runs[i].ib = std::make_unique<FakeBroker>();
    runs[i].ib->status_on_place = status;
    payloads.push_back(boost::json::parse(cases[i].payload));
  }
  for (std::size_t i = 0; i < cases.size(); ++i)
    tasks.push_back([ib = runs[i].ib.get(), &payload = payloads[i]] { return orders::place_order(*ib, payload); });
  ::testing::internal::CaptureStdout();
  const auto outcomes = run_together(tasks);
  ::testing::internal::GetCapturedStdout();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    runs[i].reply = outcomes[i].reply;
    runs[i].failure = outcomes[i].failure;
    for (const auto& placed : runs[i].ib->placed) {
      std::string text = describe(placed.order);
      if (!placed.order.ocaGroup.empty()) {
        if (std::find(runs[i].groups.begin(), runs[i].groups.end(), placed.order.ocaGroup) == runs[i].groups.end())
          runs[i].groups.push_back(placed.order.ocaGroup);
        text.replace(text.find(placed.order.ocaGroup), placed.order.ocaGroup.size(), "{group}");
      }
      runs[i].placed.push_back(text);
      runs[i].placed_at.push_back(placed.at);
    }
  }
  return runs;
}

inline long long now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The group name is `prefix` and the whole seconds of a moment within [from, to].
inline void expect_group_name(const std::string& group, const std::string& prefix, long long from, long long to) {
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(group, parts, std::regex(prefix + "([0-9]+)"))) << group;
  const long long seconds = std::stoll(parts[1]);
  EXPECT_GE(seconds, from) << group;
  EXPECT_LE(seconds, to) << group;
}

inline void expect_cases(const std::vector<OrderCase>& cases, const std::vector<OrderRun>& runs) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].reply.empty()) {
      EXPECT_FALSE(runs[i].failure.empty()) << "answered " << runs[i].reply;
    } else {
      EXPECT_EQ(runs[i].reply, cases[i].reply) << runs[i].failure;
    }
    EXPECT_EQ(runs[i].placed, cases[i].placed);
  }
}

}  // namespace testing_support
