#pragma once
// Replies are plain JSON values; these are the families every handler builds from.
#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace runtime {

using Reply = boost::json::value;

inline Reply error_reply(std::string text) { return boost::json::object{{"error", std::move(text)}}; }
inline Reply status_reply(std::string text) { return boost::json::object{{"status", std::move(text)}}; }
inline Reply not_connected_reply() { return error_reply("Not connected to TWS"); }

inline bool is_error_reply(const Reply& reply) {
  const auto* object = reply.if_object();
  return object && object->contains("error");
}

// The agent's own dispatcher, handed to the one action (the backtest) that
// dispatches another.
using Dispatch = std::function<boost::asio::awaitable<Reply>(std::string_view action, boost::json::value payload)>;

}  // namespace runtime
