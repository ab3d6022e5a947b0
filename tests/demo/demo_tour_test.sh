#!/usr/bin/env bash
# Runs the demo as CI does (binaries already built, no prompt) twice: each run must
# show every step of the tour with its reply and stop everything it started, so
# that the second run finds its ports free again.
set -euo pipefail
source_dir=$1
build_dir=$2
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for run in 1 2; do
  log=$out/run$run.log
  if ! bash "$source_dir/scripts/demo.sh" --no-build --build-dir "$build_dir" >"$log" 2>&1; then
    cat "$log"
    echo "demo run $run failed"
    exit 1
  fi
  if ! python3 "$here/check_tour.py" "$log"; then
    cat "$log"
    echo "demo run $run: the tour is incomplete"
    exit 1
  fi
  left=$(ss -Hltn '( sport = :8443 or sport = :7497 )')
  if [ -n "$left" ]; then
    echo "demo run $run left listeners behind:"
    echo "$left"
    exit 1
  fi
done
echo "both demo runs showed the whole tour"
