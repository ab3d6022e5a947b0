/*
 * Dials the backend over TCP, TLS and a WebSocket upgrade, in that order, then echoes each message
 * back with the same frame kind until the backend closes the link. A clean close returns 0; any
 * failure is printed and returns 1.
 */
#include "echo_peer.hpp"

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <iostream>

namespace soak {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

int run_echo_peer(unsigned short port, const std::string& ca_file) {
  try {
    net::io_context io(1);
    // Verified like the agent's link: the test CA, the host name, TLS 1.2 or later.
    ssl::context tls(ssl::context::tls_client);
    // Turning off SSLv2, SSLv3, TLS 1.0 and 1.1 leaves TLS 1.2 or later.
    tls.set_options(ssl::context::no_sslv2 | ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    tls.load_verify_file(ca_file);
    tls.set_verify_mode(ssl::verify_peer);
    websocket::stream<beast::ssl_stream<net::ip::tcp::socket>> ws(io, tls);

    net::ip::tcp::resolver resolver(io);
    net::connect(beast::get_lowest_layer(ws), resolver.resolve("localhost", std::to_string(port)));
    // Without no_delay, small echoes could wait on Nagle's algorithm and inflate round-trip times.
    beast::get_lowest_layer(ws).set_option(net::ip::tcp::no_delay(true));
    // Server name and host check must be set before the TLS handshake below uses them.
    SSL_set_tlsext_host_name(ws.next_layer().native_handle(), "localhost");
    ws.next_layer().set_verify_callback(ssl::host_name_verification("localhost"));
    ws.next_layer().handshake(ssl::stream_base::client);
    ws.handshake("localhost:" + std::to_string(port), "/ws");

    beast::flat_buffer buffer;
    for (;;) {
      beast::error_code ec;
      ws.read(buffer, ec);
      if (ec == websocket::error::closed) return 0;
      if (ec) throw beast::system_error(ec);
      // A binary message goes back binary, a text one as text.
      ws.text(ws.got_text());
      ws.write(buffer.data());
      // Emptying the buffer keeps the next echo from carrying this message too.
      buffer.consume(buffer.size());
    }
  } catch (const std::exception& e) {
    std::cerr << "echo peer: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace soak
