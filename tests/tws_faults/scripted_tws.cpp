#include "scripted_tws.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>

#include <string_view>
#include <vector>

namespace tws_faults {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::use_awaitable;

namespace {

// The other message ids on the wire (the broker API's numbering).
constexpr int kStartApi = 71;
constexpr int kNextValidId = 9, kManagedAccounts = 15, kPositionEnd = 62, kOpenOrderEnd = 53;

// The twsclient's refusal threshold is 64 MiB; one byte more must be refused too.
constexpr std::uint32_t kOverLimit = (64u << 20) + 1;
constexpr std::uint32_t kTwoGigabytes = 0x7fffffff;

std::string length_prefix(std::uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

// Fields, each NUL-terminated, behind their 4-byte big-endian length.
std::string frame(std::initializer_list<std::string_view> fields) {
  std::string payload;
  for (auto f : fields) payload.append(f).push_back('\0');
  return length_prefix(static_cast<std::uint32_t>(payload.size())) + payload;
}

asio::awaitable<std::string> read_frame(tcp::socket& socket) {
  unsigned char prefix[4];
  co_await asio::async_read(socket, asio::buffer(prefix), use_awaitable);
  const std::size_t n = (std::size_t{prefix[0]} << 24) | (std::size_t{prefix[1]} << 16) | (std::size_t{prefix[2]} << 8) | prefix[3];
  std::string payload(n, '\0');
  co_await asio::async_read(socket, asio::buffer(payload), use_awaitable);
  co_return payload;
}

int message_id(const std::string& payload) {
  try {
    return std::stoi(payload.substr(0, payload.find('\0')));
  } catch (const std::exception&) {
    return -1;
  }
}

// Programs the test starts (the agent among them) must not inherit our sockets: an
// inherited listening socket would keep the port taken, and take connections, after
// this TWS is gone.
void keep_from_children(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

bool is_silent(Break how) {
  return how == Break::silent_after_accept || how == Break::silent_after_version ||
         how == Break::cut_version_then_silent || how == Break::cut_answer_then_silent;
}

}  // namespace

ScriptedTws::ScriptedTws(unsigned short port, Break how, int trigger)
    : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)), how_(how), trigger_(trigger) {
  keep_from_children(acceptor_.native_handle());
  thread_ = std::thread([this] { serve(); });
}

ScriptedTws::~ScriptedTws() {
  io_.stop();
  thread_.join();
}

void ScriptedTws::serve() {
  asio::co_spawn(
      io_,
      [this]() -> asio::awaitable<void> {
        tcp::socket socket = co_await acceptor_.async_accept(use_awaitable);
        keep_from_children(socket.native_handle());
        acceptor_.close();  // one client only; later connects are refused at once

        // The break itself: what is written, then whether the socket stays open.
        auto carry_out = [&](std::string bytes, bool filler) -> asio::awaitable<void> {
          co_await asio::async_write(socket, asio::buffer(bytes), use_awaitable);
          broke_ = true;
          if (filler) {
            // Behind a huge prefix a client that buffers the frame would hold all of this.
            const std::vector<char> zeros(64 * 1024);
            while (filler_sent_ < kFillerLimit) {
              co_await asio::async_write(socket, asio::buffer(zeros), use_awaitable);
              filler_sent_ += zeros.size();
            }
          }
          // A break that ends in a close is over; the others wait for the client to give up.
          if (!is_silent(how_) && !filler) {
            socket.close();
            co_return;
          }
        };

        try {
          if (how_ == Break::silent_after_accept) {
            broke_ = true;
          } else {
            char api[4];
            co_await asio::async_read(socket, asio::buffer(api), use_awaitable);
            co_await read_frame(socket);  // the client's version range
            const std::string version = frame({"176", "20261217 09:30:00 US/Eastern"});
            switch (how_) {
              case Break::huge_version:
                co_await carry_out(length_prefix(kTwoGigabytes), true);
                break;
              case Break::cut_version_then_close:
              case Break::cut_version_then_silent:
                co_await carry_out(version.substr(0, version.size() / 2), false);
                break;
              case Break::silent_after_version:
                co_await carry_out(version, false);
                break;
              default:
                co_await asio::async_write(socket, asio::buffer(version), use_awaitable);
            }
            while (socket.is_open() && !broke_) {
              const std::string request = co_await read_frame(socket);
              const int id = message_id(request);
              std::string answer;
              if (id == kStartApi)
                answer = frame({std::to_string(kNextValidId), "1", "1"}) +
                         frame({std::to_string(kManagedAccounts), "1", "DU1234567"});
              if (id == kRequestPositions) answer = frame({std::to_string(kPositionEnd), "1"});
              if (id == kRequestOpenOrders) answer = frame({std::to_string(kOpenOrderEnd), "1"});
              if (id == trigger_) {
                const std::string half = frame({std::to_string(kNextValidId), "1", "123456789"});
                switch (how_) {
                  case Break::huge_answer: co_await carry_out(length_prefix(kTwoGigabytes), true); break;
                  case Break::over_limit_answer: co_await carry_out(length_prefix(kOverLimit), true); break;
                  default: co_await carry_out(half.substr(0, half.size() - 4), false);
                }
                break;
              }
              if (!answer.empty()) co_await asio::async_write(socket, asio::buffer(answer), use_awaitable);
            }
          }
          if (!socket.is_open()) co_return;
          // Read whatever the client still sends until it closes its end.
          char sink[4096];
          for (;;) co_await socket.async_read_some(asio::buffer(sink), use_awaitable);
        } catch (const boost::system::system_error&) {
          // A failed read or write on our open socket: the client closed or reset it.
          if (socket.is_open()) client_closed_ = true;
        }
      },
      asio::detached);
  io_.run();
}

namespace {
bool wait_until(const std::atomic<bool>& flag, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return flag;
}
}  // namespace

bool ScriptedTws::broke(std::chrono::milliseconds timeout) const { return wait_until(broke_, timeout); }

bool ScriptedTws::client_closed(std::chrono::milliseconds timeout) const {
  return wait_until(client_closed_, timeout);
}

}  // namespace tws_faults
