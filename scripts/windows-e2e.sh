#!/usr/bin/env bash
# The Windows agent end to end, on this Debian machine: cross-builds agent.exe
# (preset windows, which dials wss://localhost:8443/ws), then runs the demo's tour
# twice against the TWS simulator and the backend console, both native: once with
# the Linux agent (preset release), once with agent.exe under Wine. The simulator
# starts both times from the same seed at the same instant and its market clock
# does not move during a run, so the two agents must send byte-identical replies.
# Intraday bars over a change to summer time are asked for as well, so that the
# dates the agents write carry both offsets of US/Eastern.
# Then agent.exe is checked against Windows' own certificate store: without
# SSL_CERT_FILE it refuses the local backend until the test authority is put
# into Wine's ROOT store.
#
#   bash scripts/windows-e2e.sh              install, build both, run
#   bash scripts/windows-e2e.sh --no-build [--linux-build DIR]
#                                            run with what is built (the Linux
#                                            binaries of preset release in DIR)
# Exits 0 when every check passed; the agents' logs stay in build/windows/e2e.
set -euo pipefail
cd "$(dirname "$0")/.."
started_at=$(date +%s)

build=1
linux_build=build/release
while (($#)); do
  case $1 in
    --no-build) build=0; shift ;;
    --linux-build) linux_build=${2:?--linux-build needs a folder}; shift 2 ;;
    *) echo "usage: $0 [--no-build [--linux-build DIR]]" >&2; exit 2 ;;
  esac
done

say() { printf '\n>>> %s\n' "$*"; }
fail() { echo "windows-e2e: $*" >&2; exit 1; }

windows_build=build/windows/loopback
if ((build)); then
  say "Installing what the builds need"
  bash scripts/install-deps.sh
  bash scripts/windows-install-deps.sh
  say "Building OpenSSL for Windows (once; about 8 minutes)"
  bash scripts/windows-openssl.sh build/windows/openssl
  say "Cross-building agent.exe (preset windows)"
  cmake --preset windows >/dev/null
  cmake --build --preset windows
  say "Building the Linux agent, tws-sim and backend-console (preset release)"
  cmake --preset release >/dev/null
  cmake --build --preset release --target agent tws-sim backend-console
fi
agent_exe=$windows_build/agent/agent.exe
for binary in "$agent_exe" $linux_build/agent/agent $linux_build/tws-sim/tws-sim \
              $linux_build/tools/backend-console/backend-console; do
  [ -f "$binary" ] || fail "$binary is missing; build first"
done

out=$(realpath -m build/windows/e2e)
rm -rf "$out" && mkdir -p "$out"
# Wine keeps its Windows folders and registry here, not in the user's ~/.wine.
export WINEPREFIX=$(realpath -m build/windows/wine)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# agent.exe finds its zone files beside itself, as in the zip.
rm -rf "$windows_build/agent/zoneinfo"
cp -r "$windows_build/zoneinfo" "$windows_build/agent/zoneinfo"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "Making the Wine prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

bash scripts/make-test-certs.sh "$out/certs" >/dev/null

# The tour, with intraday bars before the last step; the market starts on a Tuesday
# morning in New York just after clocks went forward (10 March 2024).
# cancel_order answers once the cancel is sent, before TWS confirms it; until the
# confirmation arrives the order is still open, so what get_open_orders and
# cancel_all_orders report right after it would depend on timing. The driver does
# what a backend that wants to see the result does: it first asks for the account
# summary, which TWS answers on the same link after the confirmation, so the agent
# has read the confirmation before the open orders are shown; whichever agent runs.
requests=$out/requests.txt
grep -v '^disconnect$' scripts/demo-requests.txt |
  sed 's/^cancel_all_orders$/get_account_summary\nget_open_orders\ncancel_all_orders/' >"$requests"
cat >>"$requests" <<'REQUESTS'
get_historical_data symbol=AAPL duration="3 D" candle_size="1 hour"
get_historical_data symbol=SPY duration="2 D" candle_size="30 mins"
disconnect
REQUESTS
market_start=20240312-14:45:00

listening() { [ -n "$(ss -Hltn "sport = :$1")" ]; }
wait_listening() {
  for _ in $(seq 150); do
    listening "$1" && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Waits up to 15 s for a line of FILE that matches PATTERN.
wait_for_line() {
  for _ in $(seq 150); do
    grep -q "$2" "$1" && return 0
    sleep 0.1
  done
  return 1
}
for port in 8443 7497; do
  listening $port && fail "port $port is in use (a TWS, or a demo still running?)"
done

pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; wineserver -k 2>/dev/null || true' EXIT

# run_tour NAME AGENT...: the tour with one agent; its log goes to $out/NAME.log.
run_tour() {
  local name=$1
  shift
  $linux_build/tws-sim/tws-sim --port 7497 --seed 42 --start $market_start --tick-ms 3600000 \
    >"$out/$name-tws-sim.log" 2>&1 &
  local tws=$!
  pids+=($tws)
  wait_listening 7497 $tws || fail "tws-sim did not start"
  $linux_build/tools/backend-console/backend-console --port 8443 --cert "$out/certs/localhost.pem" \
    --key "$out/certs/localhost.key" --file "$requests" --timeout 60 --connect-timeout 60 \
    >"$out/$name-console.log" 2>&1 &
  local console=$!
  pids+=($console)
  wait_listening 8443 $console || fail "backend-console did not start"
  "$@" >"$out/$name.log" 2>"$out/$name-stderr.log" &
  local agent=$!
  pids+=($agent)

  local console_status=0 agent_status=0
  wait $console || console_status=$?
  kill -INT $agent 2>/dev/null || true
  for _ in $(seq 100); do kill -0 $agent 2>/dev/null || break; sleep 0.1; done
  if kill -0 $agent 2>/dev/null; then
    agent_status=timeout
  else
    wait $agent || agent_status=$?
  fi
  stop_all
  ((console_status == 0)) || { cat "$out/$name-console.log"; fail "$name: backend-console failed ($console_status)"; }
  [ "$agent_status" = 0 ] || { cat "$out/$name.log"; fail "$name: the agent did not stop with status 0 on Ctrl+C ($agent_status)"; }
  tr -d '\r' <"$out/$name.log" >"$out/$name.lines"
  grep -q '^👋 Shutting down agent\.\.\.$' "$out/$name.lines" || fail "$name: no orderly shutdown"
  grep '^📤 Agent sending: ' "$out/$name.lines" >"$out/$name.replies" || true
  echo "$name: $(wc -l <"$out/$name.replies") replies, stopped by Ctrl+C with status 0"
}

say "The tour with the Linux agent"
SSL_CERT_FILE="$out/certs/ca.pem" run_tour linux $linux_build/agent/agent
say "The tour with agent.exe under Wine"
SSL_CERT_FILE="Z:$out/certs/ca.pem" run_tour windows wine "$agent_exe"

say "Comparing the replies byte for byte"
expected=$(($(grep -cv '^\(#\|$\)' "$requests")))
[ "$(wc -l <"$out/linux.replies")" -eq "$expected" ] || fail "the Linux agent sent $(wc -l <"$out/linux.replies") replies, not $expected"
grep -q '"date": "2024-03-08 09:30:00-05:00"' "$out/linux.replies" || fail "no winter-time bar in the replies"
grep -q '"date": "2024-03-11 09:30:00-04:00"' "$out/linux.replies" || fail "no summer-time bar in the replies"
# Once confirmed, the cancelled order is gone from the open orders shown next.
for name in linux windows; do
  at=$(grep -n '^📤 Agent sending: {"status": "success", "message": "Order [0-9]* cancelled"}$' \
    "$out/$name.replies" | cut -d: -f1)
  [ -n "$at" ] || fail "$name: no reply to cancel_order"
  id=$(sed -n "${at}p" "$out/$name.replies" | grep -o 'Order [0-9]*' | cut -d' ' -f2)
  shown=$(sed -n "$((at + 2))p" "$out/$name.replies")
  [[ $shown == '📤 Agent sending: {"type": "open_orders"'* ]] || fail "$name: no open orders after the cancel"
  [[ $shown != *"\"order_id\": $id,"* ]] || fail "$name: order $id is still open after TWS confirmed its cancel"
done
if ! cmp -s "$out/linux.replies" "$out/windows.replies"; then
  diff "$out/linux.replies" "$out/windows.replies" | head -20
  fail "the replies differ"
fi
echo "the $expected replies are identical ($(wc -c <"$out/windows.replies") bytes)"
# What the agents printed while the tour ran; how each noticed the console's leaving
# afterwards depends on timing alone.
last_reply() { grep -n '^📤 Agent sending: ' "$1" | tail -1 | cut -d: -f1; }
head -n "$(last_reply "$out/linux.lines")" "$out/linux.lines" >"$out/linux.tour"
head -n "$(last_reply "$out/windows.lines")" "$out/windows.lines" >"$out/windows.tour"
if ! diff -q "$out/linux.tour" "$out/windows.tour" >/dev/null; then
  diff "$out/linux.tour" "$out/windows.tour" | head -20
  fail "the agents' logs differ"
fi
echo "and so is everything else the agents printed during the tour ($(wc -l <"$out/windows.tour") lines)"

say "agent.exe and the console's other ways to stop it"
# Windows tells a console program of Ctrl+C, Ctrl+Break and the closing of its
# window by starting a thread in it at kernelbase's CtrlRoutine; console-event.exe
# does the same, since under Wine no key can be pressed and no window closed.
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -static \
  -o "$out/console-event.exe" tests/windows/console_event.cpp
# stop_check EVENT: the agent, linked to the console and to TWS, gets EVENT.
stop_check() {
  local event=$1
  $linux_build/tws-sim/tws-sim --port 7497 --seed 42 >"$out/stop-$event-tws-sim.log" 2>&1 &
  local tws=$!
  pids+=($tws)
  wait_listening 7497 $tws || fail "tws-sim did not start"
  # The console stays linked while its input is open; HOME keeps its history here.
  rm -f "$out/console-input" && mkfifo "$out/console-input"
  HOME=$out $linux_build/tools/backend-console/backend-console --port 8443 --cert "$out/certs/localhost.pem" \
    --key "$out/certs/localhost.key" <"$out/console-input" >"$out/stop-$event-console.log" 2>&1 &
  local console=$!
  pids+=($console)
  exec 3>"$out/console-input"
  echo "connect_ibkr mode=paper" >&3
  wait_listening 8443 $console || fail "backend-console did not start"
  SSL_CERT_FILE="Z:$out/certs/ca.pem" wine "$agent_exe" >"$out/stop-$event.log" 2>&1 &
  local agent=$!
  pids+=($agent)
  wait_for_line "$out/stop-$event.log" 'Agent sending: {"status": "Connected to IBKR"' ||
    { cat "$out/stop-$event.log"; fail "$event: the agent did not link to TWS"; }
  local sent_at=$(date +%s%N) status=0
  wine "$out/console-event.exe" "$event" agent.exe || fail "$event: the event did not reach agent.exe"
  for _ in $(seq 100); do kill -0 $agent 2>/dev/null || break; sleep 0.1; done
  if kill -0 $agent 2>/dev/null; then
    status=timeout
  else
    wait $agent || status=$?
  fi
  local took=$((($(date +%s%N) - sent_at) / 1000000))
  exec 3>&-
  stop_all
  tr -d '\r' <"$out/stop-$event.log" >"$out/stop-$event.lines"
  [ "$status" = 0 ] || { cat "$out/stop-$event.lines"; fail "$event: agent.exe did not stop with status 0 ($status)"; }
  grep -q '^👋 Shutting down agent\.\.\.$' "$out/stop-$event.lines" &&
    grep -q '^Disconnected from TWS$' "$out/stop-$event.lines" ||
    { cat "$out/stop-$event.lines"; fail "$event: agent.exe did not shut down in order"; }
  echo "$event: orderly shutdown, unlinked from TWS, status 0, $took ms after the event"
}
for event in c break close; do stop_check $event; done

say "agent.exe and Windows' certificate store"
# backend-console accepts one link and answers nothing: enough to see the handshake.
trust_check() {
  local name=$1
  printf 'get_positions\n' >"$out/one-request.txt"
  $linux_build/tools/backend-console/backend-console --port 8443 --cert "$out/certs/localhost.pem" \
    --key "$out/certs/localhost.key" --file "$out/one-request.txt" --timeout 20 --connect-timeout 20 \
    >"$out/$name-console.log" 2>&1 &
  local console=$!
  pids+=($console)
  wait_listening 8443 $console || fail "backend-console did not start"
  env -u SSL_CERT_FILE -u SSL_CERT_DIR wine "$agent_exe" >"$out/$name.log" 2>&1 &
  local agent=$!
  pids+=($agent)
  wait_for_line "$out/$name.log" 'Agent sending\|certificate verify failed' || true
  kill -INT $agent 2>/dev/null || true
  stop_all
  tr -d '\r' <"$out/$name.log"
}
if trust_check untrusted | grep -q 'certificate verify failed: unable to get local issuer certificate'; then
  echo "without SSL_CERT_FILE, the test authority unknown to Windows: refused"
else
  cat "$out/untrusted.log"; fail "agent.exe did not refuse a backend that no trusted authority vouches for"
fi
# Windows keeps each trusted root as a serialized certificate under its SHA-1
# thumbprint: property 32 (the certificate), reserved 1, length, DER bytes.
python3 - "$out/certs/ca.pem" "$out/trust-ca.reg" <<'PY'
import base64, hashlib, struct, sys
pem = open(sys.argv[1]).read()
der = base64.b64decode("".join(l for l in pem.splitlines() if l and not l.startswith("-----")))
blob = struct.pack("<III", 32, 1, len(der)) + der
thumb = hashlib.sha1(der).hexdigest().upper()
with open(sys.argv[2], "w") as f:
    f.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\n" % thumb)
    f.write('"Blob"=hex:' + ",".join("%02x" % b for b in blob) + "\n")
PY
wine regedit /S "Z:$out/trust-ca.reg"
wineserver -w
if trust_check trusted | grep -q '📤 Agent sending: {"type": "positions"'; then
  echo "with the test authority in the ROOT store: trusted, and the request answered"
else
  cat "$out/trusted.log"; fail "agent.exe did not trust a backend whose authority is in Windows' ROOT store"
fi
wine regedit /S /D "HKEY_CURRENT_USER\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$(
  openssl x509 -in "$out/certs/ca.pem" -outform DER | sha1sum | cut -c1-40 | tr a-f A-F)" 2>/dev/null || true

say "Windows end to end passed in $(($(date +%s) - started_at)) s"
