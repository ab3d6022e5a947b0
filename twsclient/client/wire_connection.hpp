#pragma once
// The socket to TWS: connect, the greeting and version answer, then a read loop
// that cuts the byte stream into messages, and a queue of outgoing frames.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "twsclient/client/session_codec.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws {

class WireConnection : public std::enable_shared_from_this<WireConnection> {
 public:
  // Receives what the read loop finds. Neither call happens after close().
  struct Listener {
    virtual ~Listener() = default;
    // May throw wire::WireError for a message that cannot be read; that ends the link.
    virtual void on_message(std::string_view payload) = 0;
    virtual void on_link_lost(const std::string& reason) = 0;
  };

  explicit WireConnection(boost::asio::any_io_executor executor);

  // TCP connect, then the greeting; returns TWS's answer to it.
  boost::asio::awaitable<session::ServerGreeting> open(std::string host, int port);
  void start_reading(Listener& listener);
  // Queues a whole frame; frames leave in the order given.
  void send(std::string frame);
  // Synchronous, so it also works once the event loop has stopped.
  void close();
  bool is_open() const { return socket_.is_open(); }
  // Part of a message has arrived, the rest has not, and nothing has come for
  // `quiet`: the stream is stuck, not merely split across two reads.
  bool stalled_mid_frame(std::chrono::steady_clock::duration quiet) const {
    return splitter_.buffered() > 0 && std::chrono::steady_clock::now() - last_read_ >= quiet;
  }

 private:
  boost::asio::awaitable<void> read_loop(std::shared_ptr<WireConnection> self);
  void deliver_buffered();
  void write_next();
  void lose_link(const std::string& reason);

  boost::asio::ip::tcp::socket socket_;
  wire::FrameSplitter splitter_;
  std::chrono::steady_clock::time_point last_read_;
  std::deque<std::string> outbox_;
  bool writing_ = false;
  Listener* listener_ = nullptr;
};

}  // namespace tws
