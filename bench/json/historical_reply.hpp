#pragma once
#include <boost/json/value.hpp>

#include <cstddef>

// A historical data reply as the backend receives it: {"type": "historical",
// "symbol": "AAPL", "data": [bar rows]}, with prices in cents and whole volumes
// as the broker reports them. The same seed always gives the same reply.
boost::json::value make_historical_reply(std::size_t bars);
