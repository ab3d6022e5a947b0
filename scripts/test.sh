#!/usr/bin/env bash
# Installs dependencies, builds the normal and the sanitizer configuration, and runs
# the whole test suite in both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
status=0
for preset in release sanitize; do
  echo "=== $preset build ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests ==="
  # Most tests wait on sockets and timers, not on the processor.
  ctest --preset "$preset" -j "$((jobs * 4))" || status=1
done
exit $status
