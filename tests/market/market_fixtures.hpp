/*
 * Builds broker records for the market tests: scan rows with stock contract details or none,
 * quotes whose omitted fields stay NaN, and a coroutine that fills a fake's subscription while a
 * handler waits. tick_during_pause must run on the same io_context as the handler whose
 * subscription it fills, as run_all arranges.
 */
#pragma once
// Broker answers as TWS gives them: scan rows with a rank from 0 and, usually,
// contract details; quotes; ticks that arrive while a handler pauses.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <string>

#include "fake_broker.hpp"
#include "twsclient/broker/records.hpp"

namespace market_tests {

inline broker::ScanRow scan_row(int rank, std::string symbol, std::string long_name = "Some Company",
                                std::string primary_exchange = "NASDAQ") {
  broker::ContractDetails details;
  // conId is 100 plus rank, so rank 0 gives 100 and rows of different rank never share a contract
  // id or have zero.
  details.contract.conId = 100 + rank;
  details.contract.symbol = std::move(symbol);
  details.contract.secType = "STK";
  details.contract.exchange = "SMART";
  details.contract.primaryExchange = std::move(primary_exchange);
  details.contract.currency = "USD";
  details.longName = std::move(long_name);
  return broker::ScanRow{rank, std::move(details)};
}

inline broker::ScanRow row_without_details(int rank) { return broker::ScanRow{rank, std::nullopt}; }

// Fields not passed stay NaN, which replies show as null.
inline broker::LiveQuote quote(double last, double close, double volume = broker::NaN, double bid = broker::NaN,
                               double ask = broker::NaN) {
  broker::LiveQuote q;
  q.bid = bid;
  q.ask = ask;
  q.last = last;
  q.close = close;
  q.volume = volume;
  return q;
}

// Ticks that TWS streams into the n-th subscription 300 ms after it opens.
inline boost::asio::awaitable<boost::json::value> tick_during_pause(testing_support::FakeBroker& ib,
                                                                    std::size_t row, broker::LiveQuote values) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  // Polls every 20 ms until subscription number row exists, then waits 300 ms before overwriting
  // its values.
  while (ib.live_quotes.size() <= row) {
    timer.expires_after(std::chrono::milliseconds(20));
    co_await timer.async_wait(boost::asio::use_awaitable);
  }
  timer.expires_after(std::chrono::milliseconds(300));
  co_await timer.async_wait(boost::asio::use_awaitable);
  // The subscription's own contract is kept, so only the price fields are replaced.
  values.contract = ib.live_quotes[row]->contract;
  *ib.live_quotes[row] = values;
  // Yields null so it fits a run_all slot; callers skip that outcome.
  co_return nullptr;
}

}  // namespace market_tests
