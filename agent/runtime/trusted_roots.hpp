#pragma once
// The certificate authorities that the backend's certificate is checked against:
// the system's own, and OpenSSL's SSL_CERT_FILE / SSL_CERT_DIR when they are set
// (a bundle of one's own, as the tests and the demo use). Each system has its own
// file: on Debian OpenSSL's default paths are the system's store
// (trusted_roots_posix.cpp); Windows keeps its roots in a store of its own
// (trusted_roots_windows.cpp).
#include <boost/asio/ssl/context.hpp>

namespace runtime {

void trust_system_roots(boost::asio::ssl::context& tls);

}  // namespace runtime
