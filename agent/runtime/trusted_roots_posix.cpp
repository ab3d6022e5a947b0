/*
 * Loads trusted roots from OpenSSL's default verify locations, honouring SSL_CERT_FILE and
 * SSL_CERT_DIR.
 */
#include "agent/runtime/trusted_roots.hpp"

namespace runtime {

void trust_system_roots(boost::asio::ssl::context& tls) { tls.set_default_verify_paths(); }

}  // namespace runtime
