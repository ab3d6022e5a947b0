/*
 * Supplies fixed request texts by name, which json_bench times with the JSON reader and writes out
 * for the Python comparison. The list is built once, on the first call, and returned by reference.
 */
#include "typical_requests.hpp"

const std::vector<std::pair<std::string, std::string>>& typical_requests() {
  static const std::vector<std::pair<std::string, std::string>> requests = {
      {"get_positions", R"({"action": "get_positions"})"},
      {"get_market_data", R"({"action": "get_market_data", "payload": {"symbol": "AAPL"}})"},
      {"get_historical_data",
       R"({"action": "get_historical_data", "payload": {"symbol": "AAPL", "duration": "30 D", "candle_size": "30 mins", "sec_type": "STK", "exchange": "SMART", "currency": "USD"}})"},
      {"place_bracket_order",
       R"({"action": "place_order", "payload": {"symbol": "AAPL", "action": "BUY", "quantity": 100, "order_type": "LMT", "limit_price": 185.12, "order_structure": "bracket", "take_profit": 190.5, "stop_loss": 180.25, "sec_type": "STK", "exchange": "SMART", "currency": "USD"}})"},
      {"scan_market",
       R"({"action": "scan_market", "payload": {"scan_code": "TOP_PERC_GAIN", "location": "STK.US.MAJOR", "instrument": "STK", "max_results": 25, "filters": {"priceAbove": 5.0, "priceBelow": 500.0, "volumeAbove": 1000000, "marketCapAbove": 1e9}}})"},
      {"backtest_strategy",
       R"({"action": "backtest_strategy", "payload": {"symbol": "MSFT", "strategy": "Buy when the 20-day moving average crosses above the 50-day moving average and RSI is below 70; sell when it crosses back below \u2014 stop loss 5%", "initial_capital": 100000, "commission": 0.001}})"},
  };
  return requests;
}
