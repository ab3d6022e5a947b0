#!/usr/bin/env bash
# Builds OpenSSL for 64-bit Windows (static libraries and headers) from Debian's
# source of the pinned version and caches it: usage `windows-openssl.sh PREFIX`.
# Run again, it does nothing while PREFIX holds the build. Takes about 8 minutes
# on 2 cores. Needs scripts/windows-install-deps.sh (MinGW-w64, a deb-src entry).
set -euo pipefail

version=3.0.22
sha256=67ebca7e50d17383028045486653492195b83db95f8558709701bb47b5c1ef81
prefix=$(realpath -m "${1:?usage: $0 PREFIX}")

if [ -f "$prefix/lib/libssl.a" ] && [ -f "$prefix/lib/libcrypto.a" ] &&
   grep -qs "\"$version\"" "$prefix/include/openssl/opensslv.h"; then
  exit 0
fi

work="$prefix.work"
rm -rf "$work" && mkdir -p "$work"
tarball="openssl_$version.orig.tar.gz"
# apt-get fetches the upstream tarball beside Debian's packaging; only the tarball is
# used, and the checksum below pins it whatever else the archive serves meanwhile.
(cd "$work" && apt-get source --download-only "openssl=$version-*" >/dev/null 2>&1 || true)
if [ ! -f "$work/$tarball" ]; then
  (cd "$work" && apt-get source --download-only openssl >/dev/null 2>&1 || true)
fi
[ -f "$work/$tarball" ] || { echo "could not fetch $tarball: is there a deb-src entry?" >&2; exit 1; }
echo "$sha256  $work/$tarball" | sha256sum --check --quiet

tar -xzf "$work/$tarball" -C "$work"
cd "$work/openssl-$version"
# The agent links OpenSSL statically and never loads engines or provider modules.
# The folders compiled in are OpenSSL's own defaults for Windows, writable only by
# administrators: a folder named after this build machine would, on a user's disk,
# be one that anybody may create and fill with a configuration the agent loads.
./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- \
  --prefix="C:/Program Files/OpenSSL" --openssldir="C:/Program Files/Common Files/SSL" \
  no-shared no-tests no-module no-engine >/dev/null
nice -n 10 make -j"$(nproc)" build_libs >/dev/null
# Only the static libraries and the headers are kept; nothing is installed.
mkdir -p "$prefix/lib" "$prefix/include"
cp libssl.a libcrypto.a "$prefix/lib/"
cp -r include/openssl "$prefix/include/"
cd / && rm -rf "$work"
echo "OpenSSL $version for Windows in $prefix"
