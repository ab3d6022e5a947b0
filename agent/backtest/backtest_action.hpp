#pragma once
// backtest_strategy: a strategy in words, backtested over a year of bars.
#include <boost/json/value.hpp>

#include <stdexcept>

#include "agent/runtime/reply.hpp"

namespace backtest {

// The bars could not be had: the historical request answered an error.
struct HistoricalDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `dispatch` is the agent's own dispatcher, through which the bars are fetched.
boost::asio::awaitable<runtime::Reply> backtest_strategy(const boost::json::value& payload,
                                                         const runtime::Dispatch& dispatch);

}  // namespace backtest
