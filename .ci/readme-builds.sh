#!/usr/bin/env bash
# Runs the build commands of the README's "Building for a real backend" and
# "Packages" sections exactly as they are written there, then installs the .deb
# packages with the package manager (which checks their declared dependencies) and
# starts what they install.
set -euo pipefail
cd "$(dirname "$0")/.."

# The commands of the first sh block under a README heading, continuation lines joined.
readme_block() {
  awk -v heading="$1" '
    $0 == heading { in_section = 1; next }
    in_section && /^```sh/ { in_block = 1; next }
    in_block && /^```/ { exit }
    in_block { print }' README.md | sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}'
}

# Without a network the agent's backend dials fail at once, so the run stays short.
# The command replaces the shell, so that the interrupt reaches the agent itself.
isolated() {
  if unshare --net true 2>/dev/null; then exec unshare --net "$@"; else exec "$@"; fi
}

# starts_and_stops URL COMMAND...: the banner shows URL, Ctrl+C ends it with status 0.
starts_and_stops() {
  local url=$1 log status=0
  shift
  log=$(mktemp)
  (isolated "$@") >"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do
    grep -q "Press Ctrl+C to stop" "$log" && break
    sleep 0.1
  done
  if ! grep -qF "Backend WebSocket URL: $url" "$log"; then
    cat "$log"; echo "FAIL: $* did not show the banner with $url"; kill -KILL "$pid"; return 1
  fi
  kill -INT "$pid"
  wait "$pid" || status=$?
  grep -q "👋 Shutting down agent..." "$log" || { cat "$log"; echo "FAIL: no shutdown line"; return 1; }
  [ "$status" -eq 0 ] || { cat "$log"; echo "FAIL: $* exited with $status after Ctrl+C"; return 1; }
  rm -f "$log"
  echo "ok: $* showed $url and stopped on Ctrl+C"
}

run_lines() {
  local line
  while IFS= read -r line; do
    [ -n "${line// }" ] || continue
    echo "+ $line"
    bash -euo pipefail -c "$line"
  done
}

echo "=== README: Building for a real backend ==="
real=$(readme_block "## Building for a real backend")
url=$(grep -oE 'AGENT_BACKEND_WS=[^ ]+' <<<"$real" | head -n1 | cut -d= -f2)
start=$(tail -n1 <<<"$real")
[[ $start == */agent ]] || { echo "the block is expected to end by starting the agent: $start"; exit 1; }
head -n -1 <<<"$real" | run_lines
starts_and_stops "$url" $start

echo "=== README: Packages ==="
# The packages keep the project's default backend.
default_url=$(sed -nE 's/^set\(AGENT_BACKEND_WS "([^"]+)".*/\1/p' CMakeLists.txt)
readme_block "## Packages" | run_lines
starts_and_stops "$default_url" /opt/bridge-agent/bin/agent
rm -rf /opt/bridge-agent

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
debs=(build/package/bridge-agent_*.deb build/package/bridge-agent-tools_*.deb)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -qq "${debs[@]/#/./}" >/dev/null
trap '"${sudo_cmd[@]}" apt-get remove -y -qq bridge-agent bridge-agent-tools >/dev/null' EXIT
starts_and_stops "$default_url" agent
for tool in tws-sim backend-console; do
  "$tool" --help >/dev/null || { echo "FAIL: $tool --help"; exit 1; }
  echo "ok: $tool --help"
done
