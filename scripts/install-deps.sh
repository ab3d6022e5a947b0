#!/usr/bin/env bash
# Installs everything the build, the tests, the benchmarks and the demo need on a
# Debian 12 machine. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libboost1.81-dev libboost-json1.81-dev libssl-dev openssl ca-certificates
  libfmt-dev libhowardhinnant-date-dev tzdata libreadline-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang lld ccache
  python3 python3-pandas python3-websockets nodejs npm iproute2 util-linux procps chromium
)

missing=()
for p in "${packages[@]}"; do
  # A nodejs built with its own npm (NodeSource's) conflicts with Debian's npm package.
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Test peers from the npm registry (an independent TWS API client, an indicator library).
if [ -f tests/npm/package.json ] && [ ! -d tests/npm/node_modules ]; then
  (cd tests/npm && npm ci --no-audit --no-fund --loglevel=error)
fi
# The report's browser test: the driver for Debian's Chromium, and the chart library
# whose copy backend-console builds into its pages.
if [ ! -d tests/report_browser/node_modules ]; then
  (cd tests/report_browser && npm ci --no-audit --no-fund --loglevel=error)
fi
