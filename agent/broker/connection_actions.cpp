/*
 * Opens and closes the broker client's link to TWS on the local host with client id 1. The port
 * comes from the payload's "mode": 7497 for "paper" and 7496 for "live".
 */
#include "agent/broker/connection_actions.hpp"

#include <map>
#include <string>

#include "agent/runtime/console.hpp"
#include "agent/runtime/payload.hpp"

namespace broker {

namespace json = boost::json;

namespace {

constexpr const char* TWS_HOST = "127.0.0.1";
constexpr int CLIENT_ID = 1;
constexpr int DEFAULT_PORT = 7497;

int port_for(const json::value& mode) {
  const std::map<std::string, int> PORT_MAP{{"paper", 7497}, {"live", 7496}};
  // A scalar mode that is not a known text, such as "demo", 5 or null, falls back to the paper
  // port; only a list or an object is refused.
  if (mode.is_array() || mode.is_object()) throw runtime::PayloadError("mode", R"("paper" or "live")", mode);
  const json::string* text = mode.if_string();
  if (!text) return DEFAULT_PORT;
  const auto row = PORT_MAP.find(std::string(*text));
  return row == PORT_MAP.end() ? DEFAULT_PORT : row->second;
}

}  // namespace

Awaitable<runtime::Reply> connect_ibkr(BrokerClient& ib, const json::value& payload) {
  runtime::say("⚙️ Connecting to TWS...");
  if (ib.isConnected()) co_return runtime::status_reply("Already connected to TWS");
  const int port = port_for(runtime::member_or(payload, "mode", "paper"));
  co_await ib.connect(TWS_HOST, port, CLIENT_ID);
  // Success is judged by isConnected after the awaited connect, so a connect that returns without
  // a live link gives the error reply.
  if (ib.isConnected()) co_return runtime::status_reply("Connected to IBKR");
  co_return runtime::error_reply("Failed to connect to TWS");
}

Awaitable<runtime::Reply> disconnect(BrokerClient& ib, const json::value&) {
  runtime::say("⚙️ Disconnecting from TWS...");
  ib.disconnect();
  co_return runtime::status_reply("Disconnected from TWS");
}

}  // namespace broker
