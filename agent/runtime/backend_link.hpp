#pragma once
// The agent's link to the backend: dial the backend's secure WebSocket, answer each
// message in turn through handle_action, and dial again five seconds after any
// failure, without end, until the agent is interrupted.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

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
  enum class Phase { connecting, receiving, handling, sending, closing, waiting };
  class Connection;

  boost::asio::awaitable<void> websocket_loop();
  boost::asio::awaitable<void> serve(Connection& connection);
  boost::asio::awaitable<void> close(Connection& connection);

  boost::asio::any_io_executor executor_;
  broker::BrokerClient& ib_;
  BackendUrl url_;
  boost::asio::ssl::context tls_;
  boost::asio::cancellation_signal cancel_;
  Phase phase_ = Phase::connecting;
  Connection* open_connection_ = nullptr;
  bool stopping_ = false;
  // A close started by stop() beside a pending read; the loop waits for it to end.
  bool close_in_flight_ = false;
  boost::asio::steady_timer close_finished_;
};

}  // namespace runtime
