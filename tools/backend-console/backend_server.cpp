#include "backend_server.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace backend_console {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using net::ip::tcp;
// Asio's TLS stream on a bare socket: the one timeout it needs (the TLS handshake)
// is a timer of its own, which compiles in a fraction of Beast's timed stream.
using Link = websocket::stream<ssl::stream<tcp::socket>>;

const char* describe(LinkEnd end) {
  switch (end) {
    case LinkEnd::agent_closed: return "agent closed";
    case LinkEnd::dropped: return "dropped";
    case LinkEnd::server_closed: return "server closed";
  }
  return "unknown";
}

namespace {
// An outgoing item: a text message, or (when nullopt) the closing handshake.
using Outgoing = std::optional<std::string>;
constexpr auto tls_handshake_limit = std::chrono::seconds(10);
}  // namespace

struct BackendServer::State {
  // Declared before the io_context so that streams destroyed with it still find
  // their TLS context.
  ssl::context tls{ssl::context::tls_server};
  net::io_context io{1};
  net::executor_work_guard<net::io_context::executor_type> work = net::make_work_guard(io);
  tcp::acceptor acceptor{io};
  std::thread thread;

  // Shared with the callers' threads.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  int opened = 0;
  int ended = 0;
  bool open = false;
  std::optional<LinkEnd> last_end;
  std::deque<std::string> inbox;

  // The server thread's own.
  std::shared_ptr<Link> link;
  std::deque<Outgoing> outbox;
  bool writing = false;
  bool closing = false;

  template <typename Ready>
  bool wait(std::chrono::milliseconds timeout, Ready ready) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, ready);
  }

  void link_opened(std::shared_ptr<Link> opened_link) {
    link = std::move(opened_link);
    closing = false;
    std::lock_guard lock(mutex);
    ++opened;
    open = true;
    changed.notify_all();
  }

  void link_ended(LinkEnd end) {
    link.reset();
    outbox.clear();
    std::lock_guard lock(mutex);
    ++ended;
    open = false;
    last_end = end;
    changed.notify_all();
  }

  void received(std::string text) {
    std::lock_guard lock(mutex);
    inbox.push_back(std::move(text));
    changed.notify_all();
  }

  net::awaitable<void> accept_agents() {
    for (;;) {
      auto [ec, socket] = co_await acceptor.async_accept(net::as_tuple(net::use_awaitable));
      if (ec == net::error::operation_aborted) co_return;
      if (ec) continue;
      // One link at a time: the next agent waits in the listen queue meanwhile.
      co_await serve(std::move(socket));
    }
  }

  net::awaitable<void> serve(tcp::socket socket) {
    auto ws = std::make_shared<Link>(std::move(socket), tls);
    net::steady_timer handshake_limit(io, tls_handshake_limit);
    handshake_limit.async_wait([ws](boost::system::error_code ec) {
      if (!ec) beast::get_lowest_layer(*ws).close(ec);
    });
    auto [tls_ec] = co_await ws->next_layer().async_handshake(ssl::stream_base::server,
                                                              net::as_tuple(net::use_awaitable));
    handshake_limit.cancel();
    // An agent that refuses our certificate ends here; it never becomes a link.
    if (tls_ec) co_return;
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = websocket::stream_base::none();  // no pings: the agent only answers
    timeouts.keep_alive_pings = false;
    ws->set_option(timeouts);
    auto [accept_ec] = co_await ws->async_accept(net::as_tuple(net::use_awaitable));
    if (accept_ec) co_return;

    link_opened(ws);
    beast::flat_buffer buffer;
    for (;;) {
      auto [ec, size] = co_await ws->async_read(buffer, net::as_tuple(net::use_awaitable));
      if (ec) {
        if (closing) link_ended(LinkEnd::server_closed);
        else link_ended(ec == websocket::error::closed ? LinkEnd::agent_closed : LinkEnd::dropped);
        co_return;
      }
      received(beast::buffers_to_string(buffer.data()));
      buffer.consume(size);
    }
  }

  // False when no agent is linked; the item is then dropped.
  bool enqueue_if_linked(Outgoing item) {
    if (!link) return false;
    outbox.push_back(std::move(item));
    if (!writing) net::co_spawn(io, drain_outbox(link), net::detached);
    return true;
  }

  net::awaitable<void> drain_outbox(std::shared_ptr<Link> ws) {
    writing = true;
    while (!outbox.empty() && link == ws) {
      Outgoing item = std::move(outbox.front());
      outbox.pop_front();
      if (!item) {
        closing = true;
        co_await ws->async_close(websocket::close_code::normal, net::as_tuple(net::use_awaitable));
        break;
      }
      ws->text(true);
      auto [ec, size] = co_await ws->async_write(net::buffer(*item), net::as_tuple(net::use_awaitable));
      if (ec) break;
    }
    writing = false;
  }

  // Runs `task` on the server thread and waits for its result.
  template <typename Task>
  auto on_server_thread(Task task) -> decltype(task()) {
    std::packaged_task<decltype(task())()> packaged(std::move(task));
    auto result = packaged.get_future();
    net::post(io, [&packaged] { packaged(); });
    return result.get();
  }
};

BackendServer::BackendServer(ServerOptions options) : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.tls.use_certificate_chain_file(options.certificate_chain_file);
  s.tls.use_private_key_file(options.private_key_file, ssl::context::pem);
  const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), options.port);
  s.acceptor.open(endpoint.protocol());
  // The agent dials again within seconds; a closed link's TIME_WAIT must not block us.
  s.acceptor.set_option(net::socket_base::reuse_address(true));
  s.acceptor.bind(endpoint);
  s.acceptor.listen();
  net::co_spawn(s.io, s.accept_agents(), net::detached);
  s.thread = std::thread([&s] { s.io.run(); });
}

BackendServer::~BackendServer() {
  state_->io.stop();
  state_->thread.join();
}

unsigned short BackendServer::port() const { return state_->acceptor.local_endpoint().port(); }

int BackendServer::links_opened() const {
  std::lock_guard lock(state_->mutex);
  return state_->opened;
}

bool BackendServer::wait_for_links(int count, std::chrono::milliseconds timeout) const {
  return state_->wait(timeout, [&] { return state_->opened >= count; });
}

bool BackendServer::wait_for_link(std::chrono::milliseconds timeout) const {
  return state_->wait(timeout, [&] { return state_->open; });
}

bool BackendServer::link_open() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

bool BackendServer::send(std::string text) {
  return state_->on_server_thread([this, &text] { return state_->enqueue_if_linked(std::move(text)); });
}

std::optional<std::string> BackendServer::receive(std::chrono::milliseconds timeout) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (!s.changed.wait_for(lock, timeout, [&] { return !s.inbox.empty(); })) return std::nullopt;
  std::string text = std::move(s.inbox.front());
  s.inbox.pop_front();
  return text;
}

std::optional<LinkEnd> BackendServer::wait_for_link_end(std::chrono::milliseconds timeout) const {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (!s.changed.wait_for(lock, timeout, [&] { return s.opened > 0 && s.ended == s.opened; })) return std::nullopt;
  return s.last_end;
}

bool BackendServer::close(std::chrono::milliseconds timeout) {
  const bool started = state_->on_server_thread([this] { return state_->enqueue_if_linked(std::nullopt); });
  return started && wait_for_link_end(timeout).has_value();
}

}  // namespace backend_console
