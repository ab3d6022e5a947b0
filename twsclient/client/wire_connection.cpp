/*
 * Owns the TCP socket to TWS and uses it in two phases. open() resolves, connects, sends the
 * greeting and reads until the splitter yields the first payload, which it decodes as the server's
 * answer. start_reading() then spawns a coroutine that feeds later bytes through the same splitter
 * and hands each payload to the listener. Outgoing frames wait in a deque and are written one
 * async_write at a time. Read, decode and write failures go through lose_link(), which clears the
 * listener before notifying it. shared_from_this() is used, so the connection must be owned by a
 * std::shared_ptr.
 */
#include "twsclient/client/wire_connection.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <vector>

namespace tws {

namespace asio = boost::asio;
using asio::ip::tcp;

WireConnection::WireConnection(asio::any_io_executor executor) : socket_(std::move(executor)) {}

asio::awaitable<session::ServerGreeting> WireConnection::open(std::string host, int port) {
  tcp::resolver resolver(socket_.get_executor());
  const auto endpoints = co_await resolver.async_resolve(host, std::to_string(port), asio::use_awaitable);
  co_await asio::async_connect(socket_, endpoints, asio::use_awaitable);
  // Disables Nagle's algorithm so small request frames are sent at once rather than held back to
  // be merged.
  socket_.set_option(tcp::no_delay(true));

  const std::string hello = session::greeting_bytes();
  co_await asio::async_write(socket_, asio::buffer(hello), asio::use_awaitable);

  // TWS answers with its version and connection time, or closes the socket when
  // it cannot speak ours.
  std::vector<char> buffer(4096);
  for (;;) {
    // Checked before each read, so reading stops at the greeting frame. Bytes that arrived after
    // it stay in splitter_ for read_loop's first deliver_buffered().
    if (auto payload = splitter_.next()) {
      wire::Decoder in(*payload);
      co_return session::decode_server_greeting(in);
    }
    const auto n = co_await socket_.async_read_some(asio::buffer(buffer), asio::use_awaitable);
    // Stamped on every read so stalled_mid_frame() measures silence from the latest bytes.
    last_read_ = std::chrono::steady_clock::now();
    splitter_.append(std::string_view(buffer.data(), n));
  }
}

void WireConnection::start_reading(Listener& listener) {
  listener_ = &listener;
  // The shared_ptr passed to read_loop keeps the connection alive while the detached coroutine
  // runs.
  asio::co_spawn(socket_.get_executor(), read_loop(shared_from_this()), asio::detached);
}

// `self` keeps the connection alive for as long as the loop runs.
asio::awaitable<void> WireConnection::read_loop([[maybe_unused]] std::shared_ptr<WireConnection> self) {
  std::vector<char> buffer(64 * 1024);
  std::string reason;
  try {
    deliver_buffered();  // what came together with the greeting
    // After an outside close(), the pending read fails with an error. lose_link() then finds
    // listener_ already null and calls nobody.
    while (listener_) {
      const auto n = co_await socket_.async_read_some(asio::buffer(buffer), asio::use_awaitable);
      last_read_ = std::chrono::steady_clock::now();
      splitter_.append(std::string_view(buffer.data(), n));
      deliver_buffered();
    }
    co_return;
  } catch (const boost::system::system_error& e) {
    // eof means the peer ended the stream; any other code is a transport failure.
    reason = e.code() == asio::error::eof ? "TWS closed the connection"
                                          : "Lost the connection to TWS: " + e.code().message();
  } catch (const wire::WireError& e) {
    reason = std::string("TWS sent a message that cannot be read: ") + e.what();
  } catch (const std::exception& e) {
    reason = std::string("A TWS message could not be handled: ") + e.what();
  }
  lose_link(reason);
}

void WireConnection::deliver_buffered() {
  // listener_ is checked again per payload because on_message may lead to close(), after which
  // nothing more is delivered.
  while (listener_) {
    auto payload = splitter_.next();
    if (!payload) return;
    listener_->on_message(*payload);
  }
}

void WireConnection::send(std::string frame) {
  outbox_.push_back(std::move(frame));
  // While a write is in flight the frame only joins the queue, and the completion handler picks it
  // up. deque::push_back keeps references to existing elements, so the buffer being written stays
  // valid.
  if (!writing_) write_next();
}

void WireConnection::write_next() {
  if (outbox_.empty() || !socket_.is_open()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  asio::async_write(socket_, asio::buffer(outbox_.front()),
                    [self = shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                      if (ec) {
                        self->writing_ = false;
                        self->outbox_.clear();
                        // operation_aborted comes from close(), which has already dealt with the
                        // link, so it is not reported twice.
                        if (ec != asio::error::operation_aborted)
                          self->lose_link("Lost the connection to TWS: " + ec.message());
                        return;
                      }
                      self->outbox_.pop_front();
                      self->write_next();
                    });
}

void WireConnection::lose_link(const std::string& reason) {
  auto* listener = listener_;
  // The listener is copied first because close() clears listener_. Closing before the callback
  // means the listener sees a closed connection.
  close();
  if (listener) listener->on_link_lost(reason);
}

void WireConnection::close() {
  listener_ = nullptr;
  // Queued frames stay until the aborted write hands them back; the socket is
  // closed, so none of them leaves.
  boost::system::error_code ignored;
  // Errors are ignored because the socket may already be closed or never connected.
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

}  // namespace tws
