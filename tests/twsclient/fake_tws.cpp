/*
 * Runs a loopback TCP server that plays the TWS side of a session for tests. The constructor binds
 * a free port and spawns serve, which accepts connections one after another; the newest socket
 * becomes client_, which send, send_raw and drop act on. Each session answers the greeting, then
 * splits every later frame into fields, records them in received and, when complete_startup is
 * set, answers the start-up requests before passing the message to respond. Nothing runs until the
 * caller drives the io_context, as run_until_done does.
 */
#include "fake_tws.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace tws::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

// Each field ends at a NUL; a last field with no NUL is still kept, and a trailing NUL adds no
// empty field. For example "a\0b\0\0" gives {"a", "b", ""}, and an empty payload gives no fields.
Fields split_fields(std::string_view payload) {
  Fields out;
  std::size_t start = 0;
  while (start < payload.size()) {
    auto nul = payload.find('\0', start);
    if (nul == std::string_view::npos) nul = payload.size();
    out.emplace_back(payload.substr(start, nul - start));
    start = nul + 1;
  }
  return out;
}

namespace {
// Ends every field with a NUL, the inverse of split_fields, so an empty last field survives the
// round trip.
std::string frame_of(const Fields& fields) {
  std::string payload;
  for (const auto& f : fields) {
    payload += f;
    payload.push_back('\0');
  }
  return wire::frame(payload);
}
}  // namespace

// Port 0 lets the system pick a free loopback port; port_ is read after binding so tests know
// where to connect.
FakeTws::FakeTws(asio::io_context& io) : io_(io), acceptor_(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
  port_ = acceptor_.local_endpoint().port();
  asio::co_spawn(io_, serve(), asio::detached);
}

// Closing the acceptor fails the pending accept, which ends serve; closing the client makes its
// session's read throw, and the session catches that.
FakeTws::~FakeTws() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  if (client_) client_->close(ignored);
}

std::vector<Fields> FakeTws::received_with_id(int id) const {
  std::vector<Fields> out;
  for (const auto& m : received)
    if (!m.empty() && m[0] == std::to_string(id)) out.push_back(m);
  return out;
}

void FakeTws::send(const Fields& fields) { send_raw(frame_of(fields)); }

// Bytes are dropped when no client has connected yet. The shared_ptr captured by the handler keeps
// the buffer alive until the write completes; write errors are ignored.
void FakeTws::send_raw(std::string bytes) {
  if (!client_) return;
  auto data = std::make_shared<std::string>(std::move(bytes));
  asio::async_write(*client_, asio::buffer(*data), [data](const boost::system::error_code&, std::size_t) {});
}

// Only the socket is closed; the acceptor stays open, so the client can connect again.
void FakeTws::drop() {
  boost::system::error_code ignored;
  if (client_) client_->close(ignored);
}

asio::awaitable<void> FakeTws::serve() {
  for (;;) {
    auto socket = std::make_shared<tcp::socket>(io_);
    boost::system::error_code ec;
    co_await acceptor_.async_accept(*socket, asio::redirect_error(asio::use_awaitable, ec));
    // Any accept error, such as the one after the destructor closes the acceptor, ends the loop.
    if (ec) co_return;
    ++accepted;
    // A newer connection replaces client_; an earlier session keeps running on its own socket
    // through its shared_ptr.
    client_ = socket;
    asio::co_spawn(io_, session(socket), asio::detached);
  }
}

asio::awaitable<void> FakeTws::session(std::shared_ptr<tcp::socket> socket) {
  wire::FrameSplitter splitter;
  std::string raw;
  char buffer[4096];
  bool greeted = false;
  try {
    for (;;) {
      const auto n = co_await socket->async_read_some(asio::buffer(buffer), asio::use_awaitable);
      if (!greeted) {
        raw.append(buffer, n);
        // Until the four-byte prefix has arrived there is nothing to parse.
        if (raw.size() < 4) continue;
        // "API\0" then one frame with the version range.
        splitter.append(std::string_view(raw).substr(4));
        auto range = splitter.next();
        if (!range) {
          // No complete frame yet: a fresh splitter is used because the next pass appends
          // everything after the prefix again.
          splitter = {};
          continue;
        }
        greeting = raw;
        greeted = true;
        send({std::to_string(version), "20240105 09:30:00 EST"});
        continue;
      }
      splitter.append(std::string_view(buffer, n));
      while (auto payload = splitter.next()) {
        auto fields = split_fields(*payload);
        // Each message is recorded before any answer, so received keeps the client's order.
        received.push_back(fields);
        if (complete_startup && !fields.empty()) {
          if (fields[0] == "71") {
            for (const auto& m : startup_messages) send(m);
            // After the start-up messages come the next valid id, 100, and the account list; the
            // first order placed in the tests gets id 100.
            send({"9", "1", "100"});
            send({"15", "1", "DU123"});
          } else if (fields[0] == "61") {
            send({"62", "1"});
          } else if (fields[0] == "5") {
            send({"53", "1"});
          }
        }
        if (respond) respond(fields);
      }
    }
  } catch (const boost::system::system_error&) {
  }
}

bool run_until_done(asio::io_context& io, std::function<asio::awaitable<void>()> body, std::chrono::milliseconds limit) {
  bool done = false;
  std::exception_ptr failure;
  // The completion handler stores any exception and marks the body finished; run_one_until runs
  // one handler at a time, so done is checked between handlers.
  asio::co_spawn(io, body(), [&](std::exception_ptr e) {
    failure = e;
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done && std::chrono::steady_clock::now() < until) io.run_one_until(until);
  // A failure is rethrown ahead of the return; false means the limit passed before the body ended.
  if (failure) std::rethrow_exception(failure);
  return done;
}

}  // namespace tws::testing
