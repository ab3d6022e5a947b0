#!/usr/bin/env bash
# Installs dependencies, builds the normal and the sanitizer configuration, and runs
# the whole test suite in both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
for preset in release sanitize; do
  echo "=== $preset build ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
for preset in release sanitize; do
  echo "=== $preset tests ==="
  ctest --preset "$preset" -j "$((jobs * 2))" || status=1
done
exit $status
