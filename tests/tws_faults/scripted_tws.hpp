#pragma once
// A TWS that speaks just enough of the socket protocol to link a client (the
// version answer, the next order id, the managed accounts and the two end markers
// of the first sync) and then breaks at the step a test names. Written from the
// wire format by hand, so the framing under test is not also the framing of the
// peer. Listens on 127.0.0.1:`port` from construction; serves one connection.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace tws_faults {

// Requests a test can name as the trigger of a break (the broker API's message ids).
inline constexpr int kRequestOpenOrders = 5, kRequestPositions = 61, kRequestAccountSummary = 62;

enum class Break {
  silent_after_accept,   // takes the TCP connection and never writes
  silent_after_version,  // answers the version, then reads and never writes
  huge_version,          // a 2 GB length prefix where the version should be, then zeros
  cut_version_then_close,
  cut_version_then_silent,
  huge_answer,           // links, then answers the trigger request with a 2 GB length prefix and zeros
  over_limit_answer,     // the same with a length just above the client's frame limit
  cut_answer_then_close, // links, then sends half an answer to the trigger request and closes
  cut_answer_then_silent,
};

class ScriptedTws {
 public:
  // `trigger` is the message id of the request at which a *_answer break happens.
  ScriptedTws(unsigned short port, Break how, int trigger = 0);
  ~ScriptedTws();
  ScriptedTws(const ScriptedTws&) = delete;
  ScriptedTws& operator=(const ScriptedTws&) = delete;

  // Whether the break has been carried out within `timeout`.
  bool broke(std::chrono::milliseconds timeout) const;
  // Whether the client has closed its end within `timeout` (after the break).
  bool client_closed(std::chrono::milliseconds timeout) const;
  // Bytes of filler written behind a huge length prefix before the client closed.
  std::uint64_t filler_sent() const { return filler_sent_; }

  // The most filler written behind a huge prefix: far more than a loopback socket buffers.
  static constexpr std::uint64_t kFillerLimit = 256ull << 20;

 private:
  void serve();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  Break how_;
  int trigger_;
  std::atomic<bool> broke_{false};
  std::atomic<bool> client_closed_{false};
  std::atomic<std::uint64_t> filler_sent_{0};
  std::thread thread_;
};

}  // namespace tws_faults
