#include "agent/runtime/backend_link.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "agent/runtime/console.hpp"
#include "agent/runtime/dispatcher.hpp"
#include "agent/runtime/host_lookup.hpp"
#include "agent/runtime/json_text.hpp"
#include "agent/runtime/trusted_roots.hpp"

namespace runtime {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace json = boost::json;

namespace {

// Every operation below completes into the coroutine unless told otherwise.
using Executor = net::use_awaitable_t<>::executor_with_default<net::any_io_executor>;
using TcpStream = beast::tcp_stream::rebind_executor<Executor>::other;
using Timer = net::steady_timer::rebind_executor<Executor>::other;
using Websocket = websocket::stream<beast::ssl_stream<TcpStream>>;

constexpr auto reconnect_delay = std::chrono::seconds(5);
// Resolving, TCP and TLS together; a backend that accepts and then says nothing must
// not hold the agent forever.
constexpr auto dial_limit = std::chrono::seconds(30);
constexpr auto close_limit = std::chrono::seconds(2);
// A link that a NAT or a proxy has forgotten, or whose peer has gone to sleep, ends
// with no close and no reset. The WebSocket layer pings after half of this time
// without a frame from the backend and gives the link up after all of it, so a
// silent link is noticed 20 to 40 seconds after its last frame.
constexpr auto silence_limit = std::chrono::seconds(40);

websocket::stream_base::timeout link_timeouts(std::chrono::steady_clock::duration handshake) {
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = handshake;
  timeouts.idle_timeout = silence_limit;
  timeouts.keep_alive_pings = true;
  return timeouts;
}

// The backend closed the link, or the link was lost, while it was open.
bool means_link_closed(const boost::system::error_code& ec) {
  return ec == websocket::error::closed || ec == net::error::eof || ec == net::error::connection_reset ||
         ec == net::error::connection_aborted || ec == net::error::broken_pipe ||
         ec == net::error::not_connected || ec == ssl::error::stream_truncated || ec == beast::error::timeout;
}

struct Failure {
  bool link_closed;
  std::string text;
};

// Only a link that was open can be closed by the backend; failing to dial is always
// an unexpected error.
Failure describe(const std::exception_ptr& failure, bool link_was_open) {
  try {
    std::rethrow_exception(failure);
  } catch (const boost::system::system_error& e) {
    // what() would append the source location; the code's message is the human part.
    return {link_was_open && means_link_closed(e.code()), e.code().message()};
  } catch (const std::exception& e) {
    return {false, e.what()};
  } catch (...) {
    return {false, "unknown failure"};
  }
}

[[noreturn]] void throw_last_ssl_error() {
  throw boost::system::system_error(static_cast<int>(::ERR_get_error()), net::error::get_ssl_category());
}

// "certificate verify failed" alone does not say what to fix; OpenSSL's verdict on
// the chain does (for example "self-signed certificate" or "hostname mismatch").
[[noreturn]] void rethrow_handshake_failure(const boost::system::system_error& failure, SSL* session) {
  const auto& code = failure.code();
  if (code.category() != net::error::get_ssl_category() ||
      ERR_GET_REASON(static_cast<unsigned long>(code.value())) != SSL_R_CERTIFICATE_VERIFY_FAILED)
    throw;
  throw std::runtime_error(std::string("certificate verify failed: ") +
                           X509_verify_cert_error_string(SSL_get_verify_result(session)));
}

// OpenSSL checks the certificate against the backend's host name (or address) as
// part of the chain, so a mismatch gets a verdict of its own.
void expect_peer_name(SSL* session, const std::string& host) {
  boost::system::error_code not_an_address;
  net::ip::make_address(host, not_an_address);
  const int named = not_an_address ? SSL_set1_host(session, host.c_str())
                                   : X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), host.c_str());
  if (named != 1)
    throw_last_ssl_error();
}

net::awaitable<void> dial(Websocket& ws, const BackendUrl& url, const std::string& authority) {
  const auto endpoints = co_await look_up(url.host, url.port);
  auto& tcp = beast::get_lowest_layer(ws);
  tcp.expires_after(dial_limit);
  co_await tcp.async_connect(endpoints);

  auto& tls = ws.next_layer();
  // SNI: the backend's address may serve several names.
  if (!SSL_set_tlsext_host_name(tls.native_handle(), url.host.c_str()))
    throw_last_ssl_error();
  expect_peer_name(tls.native_handle(), url.host);
  try {
    co_await tls.async_handshake(ssl::stream_base::client);
  } catch (const boost::system::system_error& e) {
    rethrow_handshake_failure(e, tls.native_handle());
  }

  // From here the WebSocket layer keeps its own time-outs.
  tcp.expires_never();
  ws.set_option(link_timeouts(dial_limit));
  co_await ws.async_handshake(authority, url.target);
  // Leaving the connected phase must not wait long for a backend that stays silent.
  ws.set_option(link_timeouts(close_limit));
}

std::string authority_of(const BackendUrl& url) {
  return url.port == "443" ? url.host : url.host + ":" + url.port;
}

}  // namespace

BackendUrl parse_backend_url(const std::string& url) {
  constexpr std::string_view scheme = "wss://";
  if (!url.starts_with(scheme)) throw std::invalid_argument("backend URL is not a wss:// URL: " + url);
  const std::string_view rest = std::string_view(url).substr(scheme.size());
  const auto path_start = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, path_start);
  BackendUrl parts;
  parts.target = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
  if (parts.target.front() == '?') parts.target.insert(0, "/");
  const auto colon = authority.find(':');
  parts.host = std::string(authority.substr(0, colon));
  parts.port = colon == std::string_view::npos ? "443" : std::string(authority.substr(colon + 1));
  if (parts.host.empty() || parts.port.empty()) throw std::invalid_argument("backend URL has no host: " + url);
  return parts;
}

// A message as it came from the backend; it is read as JSON only when its turn comes.
struct BackendLink::Message {
  std::string bytes;
  bool binary = false;
};

// The open link, the messages that arrived while a request was in work, and the
// reader that keeps a read pending on it from the handshake until the link ends.
class BackendLink::Connection {
 public:
  Connection(net::any_io_executor executor, ssl::context& tls)
      : ws(executor, tls), changed(executor, std::chrono::steady_clock::time_point::max()) {}

  // The WebSocket layer answers pings, and notices a close or a silent link, only
  // while a read is pending; so one is, whatever the request loop is doing.
  net::awaitable<void> keep_reading() {
    reading = true;
    beast::flat_buffer buffer;
    try {
      for (;;) {
        co_await ws.async_read(buffer);
        inbox.push_back({beast::buffers_to_string(buffer.data()), ws.got_binary()});
        buffer.clear();
        changed.cancel();
      }
    } catch (...) {
      read_failure = std::current_exception();
    }
    reading = false;
    changed.cancel();
  }

  // Waits until the inbox or the reader changes; returns at once when interrupted.
  net::awaitable<void> wait_for_change() {
    changed.expires_at(std::chrono::steady_clock::time_point::max());
    co_await changed.async_wait(net::as_tuple(net::use_awaitable));
  }

  Websocket ws;
  std::deque<Message> inbox;
  bool reading = false;
  std::exception_ptr read_failure;  // why the reader ended

 private:
  Timer changed;  // cancelled to wake the request loop
};

BackendLink::BackendLink(net::any_io_executor executor, broker::BrokerClient& ib, std::string url)
    : executor_(executor), ib_(ib), url_(parse_backend_url(url)), tls_(ssl::context::tls_client) {
  trust_system_roots(tls_);
  tls_.set_verify_mode(ssl::verify_peer);
}

void BackendLink::start(std::function<void()> finished) {
  net::co_spawn(executor_, websocket_loop(),
                net::bind_cancellation_slot(cancel_.slot(), [finished = std::move(finished)](std::exception_ptr error) {
                  finished();
                  if (error) std::rethrow_exception(error);
                }));
}

void BackendLink::stop() {
  if (stopping_) return;
  stopping_ = true;
  // Whatever the loop awaits ends at once; the reader is not part of the loop's
  // coroutine, so its read stays pending and carries the closing handshake.
  cancel_.emit(net::cancellation_type::terminal);
}

net::awaitable<void> BackendLink::websocket_loop() {
  Timer reconnect_timer(executor_);
  const std::string authority = authority_of(url_);
  for (;;) {
    say("🌐 Connecting to backend...");
    std::exception_ptr failure;
    bool link_was_open = false;
    {
      Connection connection(executor_, tls_);
      try {
        co_await dial(connection.ws, url_, authority);
        link_was_open = true;
        say("✅ Connected to backend");
        net::co_spawn(executor_, connection.keep_reading(), net::detached);
        co_await serve(connection);
      } catch (...) {
        failure = std::current_exception();
      }
      // After the interrupt the coroutine's cancellation has fired, and every co_await
      // would throw at once; the close must still run.
      if (stopping_) co_await net::this_coro::reset_cancellation_state();
      // The link is closed before anything is said about why it ended.
      co_await close(connection);
    }
    if (stopping_) co_return;

    const Failure why = describe(failure, link_was_open);
    say(why.link_closed ? "🔌 Connection to backend closed. Reconnecting..." : "⚠️ Unexpected error: " + why.text);
    say("🔁 Reconnecting in 5 seconds...");
    reconnect_timer.expires_after(reconnect_delay);
    co_await reconnect_timer.async_wait(net::as_tuple(net::use_awaitable));
    if (stopping_) co_return;
  }
}

// Returns only when the agent is interrupted; every failure leaves by throwing.
net::awaitable<void> BackendLink::serve(Connection& connection) {
  Websocket& ws = connection.ws;
  for (;;) {
    const Message message = co_await next_message(connection);
    if (stopping_) co_return;

    const json::value request = read_json(message.bytes, message.binary);
    say("📩 Agent received: " + write_json(request));
    const json::object* envelope = request.if_object();
    if (!envelope) throw JsonError("message is not a JSON object");
    // Named values, not temporaries: they must outlive the handler's suspensions.
    const json::value* action_member = envelope->if_contains("action");
    const json::value* payload_member = envelope->if_contains("payload");
    const json::value action = action_member ? *action_member : json::value();
    const json::value payload = payload_member ? *payload_member : json::value(json::object());

    // One request at a time: later messages wait in the inbox until this one is answered.
    const Reply reply = co_await handle_action(ib_, action, payload);
    if (stopping_) co_return;

    // The reply is shown even when it cannot be encoded; the failure follows.
    std::string text;
    std::exception_ptr unwritable;
    try {
      text = write_json(reply);
    } catch (const JsonError&) {
      unwritable = std::current_exception();
    }
    say("📤 Agent sending: " + (unwritable ? json::serialize(reply) : text));
    if (unwritable) std::rethrow_exception(unwritable);
    ws.text(true);
    const auto [unsent, sent_bytes] = co_await ws.async_write(net::buffer(text), net::as_tuple(net::use_awaitable));
    if (stopping_) co_return;
    if (unsent) co_await fail_to_send(connection, unsent);
  }
}

// A send fails as soon as the WebSocket layer has taken the backend's close, with an
// error that says only that the send was abandoned; the reader's end says why.
net::awaitable<void> BackendLink::fail_to_send(Connection& connection, boost::system::error_code unsent) {
  // A link that is no longer open ends its pending read within the close time limit.
  while (connection.reading && !connection.ws.is_open()) {
    co_await connection.wait_for_change();
    if (stopping_) co_return;
  }
  if (!connection.reading) std::rethrow_exception(connection.read_failure);
  throw boost::system::system_error(unsent);
}

// The oldest message not yet handled. Messages that came before the link ended are
// still handled, as they would have been read one by one; then the reader's failure
// is the loop's. After the interrupt it returns an empty message at once.
net::awaitable<BackendLink::Message> BackendLink::next_message(Connection& connection) {
  while (connection.inbox.empty()) {
    if (!connection.reading) std::rethrow_exception(connection.read_failure);
    co_await connection.wait_for_change();
    if (stopping_) co_return Message{};
  }
  Message message = std::move(connection.inbox.front());
  connection.inbox.pop_front();
  co_return message;
}

net::awaitable<void> BackendLink::close(Connection& connection) {
  Websocket& ws = connection.ws;
  // The pending read takes the backend's answer to the close.
  if (ws.is_open())
    co_await ws.async_close(stopping_ ? websocket::close_code::going_away : websocket::close_code::normal,
                            net::as_tuple(net::use_awaitable));
  // The handshake is over, however it went; the reader must end before the
  // connection goes, and a closed socket ends its read at once.
  if (!connection.reading) co_return;
  beast::get_lowest_layer(ws).close();
  while (connection.reading) {
    // An interrupt during this short wait changes nothing.
    co_await net::this_coro::reset_cancellation_state();
    co_await connection.wait_for_change();
  }
}

}  // namespace runtime
