#include "agent/runtime/trusted_roots.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>
#include <string_view>
#include <vector>

namespace runtime {

namespace {

// Windows marks some roots as trusted for other purposes only (code signing, mail),
// and some for none.
bool trusted_for_servers(PCCERT_CONTEXT certificate) {
  DWORD size = 0;
  if (!::CertGetEnhancedKeyUsage(certificate, 0, nullptr, &size)) return false;
  std::vector<unsigned char> buffer(size);
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  ::SetLastError(0);
  if (!::CertGetEnhancedKeyUsage(certificate, 0, usage, &size)) return false;
  // An empty list is every purpose when Windows says "not found", none otherwise.
  if (usage->cUsageIdentifier == 0) return ::GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) {
    if (std::string_view(usage->rgpszUsageIdentifier[i]) == szOID_PKIX_KP_SERVER_AUTH) return true;
  }
  return false;
}

}  // namespace

void trust_system_roots(boost::asio::ssl::context& tls) {
  // SSL_CERT_FILE and SSL_CERT_DIR, when set; OpenSSL's compiled-in folder otherwise,
  // which only an administrator can fill.
  tls.set_default_verify_paths();

  const HCERTSTORE roots = ::CertOpenSystemStoreW(0, L"ROOT");
  if (roots == nullptr) return;  // no system store: the bundle above, if any, alone
  X509_STORE* store = SSL_CTX_get_cert_store(tls.native_handle());
  PCCERT_CONTEXT certificate = nullptr;
  while ((certificate = ::CertEnumCertificatesInStore(roots, certificate)) != nullptr) {
    if (certificate->dwCertEncodingType != X509_ASN_ENCODING || !trusted_for_servers(certificate)) continue;
    const unsigned char* der = certificate->pbCertEncoded;
    const std::unique_ptr<X509, decltype(&X509_free)> x509(
        d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded)), &X509_free);
    // A certificate OpenSSL cannot read is skipped, and one already present (from
    // SSL_CERT_FILE) is kept once; neither stops the others from being added.
    if (x509) X509_STORE_add_cert(store, x509.get());
  }
  ::CertCloseStore(roots, 0);
  ERR_clear_error();
}

}  // namespace runtime
