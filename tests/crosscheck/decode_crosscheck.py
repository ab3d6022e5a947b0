#!/usr/bin/env python3
"""Runs the decode cross-check: tws-sim with a market that stands still, the
independent npm client decoding its answers, and the simulator's own values for
the same seed; then compares the two. With a fourth argument, our own TWS
client's decoding (a program, see decode_plan.md) is compared too; its session
runs through a relay that slips in the account and PnL messages a real TWS
session carries unasked (foreign_messages.py), which must change nothing.

usage: decode_crosscheck.py TWS_SIM EXPECTED_PROGRAM NODE [CLIENT_PROGRAM]
"""
import datetime
import os
import socket
import subprocess
import sys
import tempfile

import foreign_messages

HERE = os.path.dirname(os.path.abspath(__file__))
PLAN = os.path.join(HERE, "decode_plan.json")
SEED = "42"
# Every decoder meets the same market: the simulators and the expected values
# start their clocks here.
START = datetime.datetime.now(datetime.timezone.utc).strftime("%Y%m%d-%H:%M:%S")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def decode_against_fresh_simulator(sim_binary, command, with_foreign_messages=False):
    """Starts a simulator, runs `command` + [port] against it, returns its output."""
    port = str(free_port())
    # A tick interval of an hour: no price moves while a decoder looks.
    sim = subprocess.Popen([sim_binary, "--port", port, "--seed", SEED, "--start", START, "--tick-ms", "3600000"],
                           stdout=subprocess.PIPE, text=True)
    try:
        first = sim.stdout.readline()
        if "listening" not in first:
            raise RuntimeError(f"tws-sim did not start: {first!r}")
        target = port
        if with_foreign_messages:
            relay = foreign_messages.Relay(int(port), foreign_messages.record(int(port)))
            target = str(relay.port)
        run = subprocess.run(command(target), capture_output=True, text=True, timeout=90)
        if run.returncode != 0:
            raise RuntimeError(f"{command(target)[0]} failed: {run.stderr}")
        if with_foreign_messages:
            print(f"{relay.slipped} foreign messages slipped into our client's session")
            if relay.slipped == 0:
                raise RuntimeError("the relay slipped in no message")
        return run.stdout
    finally:
        sim.terminate()
        sim.wait(timeout=10)


def compare(work, expected, actual, name, client=False):
    paths = []
    for label, text in (("expected", expected), (name, actual)):
        paths.append(os.path.join(work, f"{label}.json"))
        with open(paths[-1], "w") as f:
            f.write(text)
    flags = ["--client"] if client else []
    print(f"== {name}")
    sys.stdout.flush()
    return subprocess.run([sys.executable, os.path.join(HERE, "decode_compare.py"), *flags, *paths]).returncode


def main():
    sim_binary, expected_program, node = sys.argv[1:4]
    client_program = sys.argv[4] if len(sys.argv) > 4 else None
    expected = subprocess.run([expected_program, PLAN, SEED, START], capture_output=True, text=True, check=True).stdout
    status = 0
    with tempfile.TemporaryDirectory() as work:
        stoqey = decode_against_fresh_simulator(
            sim_binary, lambda port: [node, os.path.join(HERE, "decode_with_stoqey.js"), port, "3"])
        status |= compare(work, expected, stoqey, "stoqey")
        if client_program:
            ours = decode_against_fresh_simulator(sim_binary, lambda port: [client_program, port, "1", PLAN],
                                                  with_foreign_messages=True)
            # The client prints TWS's notices as lines of their own; the document is the last line.
            ours = ours.strip().splitlines()[-1] if ours.strip() else ours
            status |= compare(work, expected, ours, "twsclient", client=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
