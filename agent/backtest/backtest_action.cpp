#include "backtest/backtest_action.hpp"

#include <stdexcept>

namespace backtest {

boost::asio::awaitable<runtime::Reply> backtest_strategy(const boost::json::value&, const runtime::Dispatch&) {
  throw std::logic_error("backtest_strategy is not available yet");
  co_return runtime::Reply{};
}

}  // namespace backtest
