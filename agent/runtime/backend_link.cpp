#include "agent/runtime/backend_link.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <chrono>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "agent/runtime/console.hpp"
#include "agent/runtime/dispatcher.hpp"
#include "agent/runtime/json_text.hpp"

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
using Resolver = net::ip::tcp::resolver::rebind_executor<Executor>::other;
using Timer = net::steady_timer::rebind_executor<Executor>::other;
using Websocket = websocket::stream<beast::ssl_stream<TcpStream>>;

constexpr auto reconnect_delay = std::chrono::seconds(5);
// Resolving, TCP and TLS together; a backend that accepts and then says nothing must
// not hold the agent forever.
constexpr auto dial_limit = std::chrono::seconds(30);
constexpr auto close_limit = std::chrono::seconds(2);

websocket::stream_base::timeout link_timeouts(std::chrono::steady_clock::duration handshake) {
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = handshake;
  // The agent sends nothing but replies, pings included, and a quiet backend is fine.
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  return timeouts;
}

// The backend closed the link, or the link was lost, while it was open.
bool means_link_closed(const boost::system::error_code& ec) {
  return ec == websocket::error::closed || ec == net::error::eof || ec == net::error::connection_reset ||
         ec == net::error::connection_aborted || ec == net::error::broken_pipe ||
         ec == net::error::not_connected || ec == ssl::error::stream_truncated;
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
  Resolver resolver(co_await net::this_coro::executor);
  const auto endpoints = co_await resolver.async_resolve(url.host, url.port);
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

class BackendLink::Connection {
 public:
  Connection(net::any_io_executor executor, ssl::context& tls) : ws(std::move(executor), tls) {}
  Websocket ws;
};

BackendLink::BackendLink(net::any_io_executor executor, broker::BrokerClient& ib, std::string url)
    : executor_(executor),
      ib_(ib),
      url_(parse_backend_url(url)),
      tls_(ssl::context::tls_client),
      close_finished_(executor, std::chrono::steady_clock::time_point::max()) {
  // The system's roots, or whatever SSL_CERT_FILE / SSL_CERT_DIR name, as OpenSSL does.
  tls_.set_default_verify_paths();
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
  if (phase_ == Phase::receiving && open_connection_) {
    // Cancelling a WebSocket read leaves the stream unusable, but a close may run
    // beside a pending read: the read then ends once the backend answers the close.
    close_in_flight_ = true;
    open_connection_->ws.async_close(websocket::close_code::going_away, [this](beast::error_code) {
      close_in_flight_ = false;
      close_finished_.cancel();
    });
    return;
  }
  cancel_.emit(net::cancellation_type::terminal);
}

net::awaitable<void> BackendLink::websocket_loop() {
  Timer reconnect_timer(executor_);
  const std::string authority = authority_of(url_);
  for (;;) {
    phase_ = Phase::connecting;
    say("🌐 Connecting to backend...");
    std::exception_ptr failure;
    bool link_was_open = false;
    {
      Connection connection(executor_, tls_);
      try {
        co_await dial(connection.ws, url_, authority);
        link_was_open = true;
        open_connection_ = &connection;
        say("✅ Connected to backend");
        co_await serve(connection);
      } catch (...) {
        failure = std::current_exception();
      }
      // After the interrupt the coroutine's cancellation has fired, and every co_await
      // would throw at once; the close must still run.
      if (stopping_) co_await net::this_coro::reset_cancellation_state();
      // The link is closed before anything is said about why it ended.
      co_await close(connection);
      open_connection_ = nullptr;
    }
    if (stopping_) co_return;

    const Failure why = describe(failure, link_was_open);
    say(why.link_closed ? "🔌 Connection to backend closed. Reconnecting..." : "⚠️ Unexpected error: " + why.text);
    say("🔁 Reconnecting in 5 seconds...");
    phase_ = Phase::waiting;
    reconnect_timer.expires_after(reconnect_delay);
    co_await reconnect_timer.async_wait(net::as_tuple(net::use_awaitable));
    if (stopping_) co_return;
  }
}

// Returns only when the agent is interrupted; every failure leaves by throwing.
net::awaitable<void> BackendLink::serve(Connection& connection) {
  Websocket& ws = connection.ws;
  beast::flat_buffer buffer;
  for (;;) {
    phase_ = Phase::receiving;
    co_await ws.async_read(buffer);
    if (stopping_) co_return;
    const std::string bytes = beast::buffers_to_string(buffer.data());
    buffer.clear();

    const json::value message = read_json(bytes, ws.got_binary());
    say("📩 Agent received: " + write_json(message));
    const json::object* envelope = message.if_object();
    if (!envelope) throw JsonError("message is not a JSON object");
    // Named values, not temporaries: they must outlive the handler's suspensions.
    const json::value* action_member = envelope->if_contains("action");
    const json::value* payload_member = envelope->if_contains("payload");
    const json::value action = action_member ? *action_member : json::value();
    const json::value payload = payload_member ? *payload_member : json::value(json::object());

    // One request at a time: nothing more is read until this one is answered.
    phase_ = Phase::handling;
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
    phase_ = Phase::sending;
    ws.text(true);
    co_await ws.async_write(net::buffer(text));
    if (stopping_) co_return;
  }
}

net::awaitable<void> BackendLink::close(Connection& connection) {
  phase_ = Phase::closing;
  while (close_in_flight_) co_await close_finished_.async_wait(net::as_tuple(net::use_awaitable));
  if (!connection.ws.is_open()) co_return;
  co_await connection.ws.async_close(stopping_ ? websocket::close_code::going_away : websocket::close_code::normal,
                                     net::as_tuple(net::use_awaitable));
}

}  // namespace runtime
