#!/usr/bin/env bash
# Makes the certificates the end-to-end tests use, in the folder given:
#   ca.pem                          a test certificate authority (trusted via SSL_CERT_FILE)
#   localhost.pem, localhost.key    server certificate for localhost / 127.0.0.1, signed by the CA
#   other-host.pem, other-host.key  server certificate for another host name, signed by the CA
#   untrusted.pem, untrusted.key    self-signed localhost certificate that no trusted CA vouches for
set -euo pipefail
dir=${1:?usage: make-test-certs.sh DIR}
mkdir -p "$dir"
cd "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

key ca.key
openssl req -x509 -new -key ca.key -sha256 -days 3650 -subj "/CN=Bridge Agent Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -out ca.pem

# server NAME SAN: a server certificate signed by the test CA.
server() {
  local name=$1 san=$2
  key "$name.key"
  openssl req -new -key "$name.key" -subj "/CN=$name" -out "$work/$name.csr"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
    "$san" >"$work/$name.ext"
  openssl x509 -req -in "$work/$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 -sha256 \
    -extfile "$work/$name.ext" -out "$name.pem" 2>/dev/null
}
server localhost "DNS:localhost,IP:127.0.0.1"
server other-host "DNS:backend.example.net"

key untrusted.key
openssl req -x509 -new -key untrusted.key -sha256 -days 3650 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -out untrusted.pem
rm -f ca.srl
