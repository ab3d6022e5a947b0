#include "market/quote_snapshot.hpp"

#include <stdexcept>

namespace market {

// Linkable until contract resolution lands; fails loudly rather than answering.
broker::Awaitable<runtime::Reply> get_market_data(broker::BrokerClient&, const boost::json::value&) {
  throw std::logic_error("get_market_data is not available yet");
  co_return nullptr;
}

}  // namespace market
