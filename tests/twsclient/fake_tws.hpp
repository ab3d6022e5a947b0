#pragma once
// A stand-in for TWS on a loopback port, for tests of the client's session: it
// answers the greeting, completes the start-up exchange unless told otherwise,
// records every message the client sends and lets a test answer or misbehave.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "twsclient/wire/fields.hpp"

namespace tws::testing {

using Fields = std::vector<std::string>;

Fields split_fields(std::string_view payload);

class FakeTws {
 public:
  explicit FakeTws(boost::asio::io_context& io);
  ~FakeTws();

  int port() const { return port_; }

  // The version the greeting answers with.
  int version = 176;
  // Send next valid id, accounts and the ends of positions and open orders.
  bool complete_startup = true;
  // Sent before the start-up answers (positions, open orders, notices ...).
  std::vector<Fields> startup_messages;
  // Called for every message after the greeting, after the start-up answers.
  std::function<void(const Fields&)> respond;

  void send(const Fields& fields);
  void send_raw(std::string bytes);
  // Closes the client's socket.
  void drop();

  // Every message the client sent after the greeting, in order.
  std::vector<Fields> received;
  // The bytes of the greeting as received.
  std::string greeting;
  int accepted = 0;

  // Messages received with this message id.
  std::vector<Fields> received_with_id(int id) const;

 private:
  boost::asio::awaitable<void> serve();
  boost::asio::awaitable<void> session(std::shared_ptr<boost::asio::ip::tcp::socket> socket);

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  int port_ = 0;
  std::shared_ptr<boost::asio::ip::tcp::socket> client_;
};

// Runs `body` on `io` until it ends or `limit` passes; rethrows its failure.
// Returns false when it did not end in time.
bool run_until_done(boost::asio::io_context& io, std::function<boost::asio::awaitable<void>()> body,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

}  // namespace tws::testing
