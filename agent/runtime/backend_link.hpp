#pragma once
// The agent's link to the backend: dial the backend's secure WebSocket, answer each
// message in turn through handle_action, and dial again five seconds after any
// failure, without end, until the agent is interrupted. While the link is open a read
// is always pending, so the backend's pings are answered while a handler works, and a
// link that carries nothing at all for a while is taken as lost.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>

#include <exception>
#include <functional>
#include <string>

#include "twsclient/broker/broker_client.hpp"

namespace runtime {

// The parts of a wss:// URL that dialling needs.
struct BackendUrl {
  std::string host;
  std::string port;    // "443" when the URL names none
  std::string target;  // the path and query, "/" when empty
};
// Throws std::invalid_argument for anything but a wss:// URL.
BackendUrl parse_backend_url(const std::string& url);

class BackendLink {
 public:
  BackendLink(boost::asio::any_io_executor executor, broker::BrokerClient& ib, std::string url);
  BackendLink(const BackendLink&) = delete;
  BackendLink& operator=(const BackendLink&) = delete;

  // Starts the backend loop on the executor; `finished` runs once the loop has
  // ended, which happens only after stop().
  void start(std::function<void()> finished);
  // The interrupt: abandons whatever is in work (no reply goes out for it), closes
  // an open link with the closing handshake, and ends the loop. The interrupt is not
  // a failure: no failure line is printed for it.
  void stop();

 private:
  class Connection;
  struct Message;

  boost::asio::awaitable<void> websocket_loop();
  boost::asio::awaitable<void> serve(Connection& connection);
  boost::asio::awaitable<Message> next_message(Connection& connection);
  boost::asio::awaitable<void> fail_to_send(Connection& connection, boost::system::error_code unsent);
  boost::asio::awaitable<void> close(Connection& connection);

  boost::asio::any_io_executor executor_;
  broker::BrokerClient& ib_;
  BackendUrl url_;
  boost::asio::ssl::context tls_;
  boost::asio::cancellation_signal cancel_;
  bool stopping_ = false;
};

}  // namespace runtime
