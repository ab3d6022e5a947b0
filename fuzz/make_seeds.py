#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs in fuzz/corpus/ from real frames and texts:

- sim_requests_fuzz: every request frame of the encoder cross-check plan, as our
  client's encoders make it (crosscheck_encode), and the account, execution and
  order requests other clients send (as @stoqey/ib and the reference clients
  write them at server version 176);
- tws_messages_fuzz: every frame tws-sim sends back for those requests, one seed
  per message id and reply, and the whole session as one seed;
- json_round_trip_fuzz: the request and reply examples of docs/protocol.md;
- strategy_reader_fuzz: prompts of the strategy corpus's development set.

Seeds that hold a fault the fuzzers found are kept by hand beside these and are
not touched. Usage: python3 fuzz/make_seeds.py BUILD_DIR (a build with tws-sim
and the cross-check programs, e.g. build/clang).
"""
import hashlib
import json
import pathlib
import re
import socket
import struct
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
PORT = 17497
MESSAGE_SEPARATOR = b"\n~~\n"  # tws_messages_fuzz's message separator

# (message id, fields after the id) of requests the client itself never sends.
OTHER_CLIENTS = [
    (6, ["2", "1", "DU1234567"]),                       # account updates
    (76, ["1", "9", "DU1234567", "", "1"]),             # account updates, multi
    (92, ["3", "DU1234567", ""]),                       # PnL
    (94, ["4", "DU1234567", "", "265598"]),             # PnL of one position
    (7, ["3", "5", "0", "", "", "", "", "", ""]),       # executions
    (99, ["0"]),                                        # completed orders
    (8, ["1", "1"]),                                    # next valid id
    (77, ["1", "9"]),
    (93, ["3"]),
    (95, ["4"]),
    (58, ["1"]),                                        # global cancel, last
]


def frame(payload: bytes) -> bytes:
    return struct.pack(">I", len(payload)) + payload


def fields_frame(message_id, fields):
    return frame("".join(f"{f}\0" for f in [message_id, *fields]).encode())


def read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("tws-sim closed the link")
        data += chunk
    return data


def frames_until_quiet(sock, quiet=1.0, longest=3.0):
    sock.settimeout(quiet)
    out = []
    deadline = time.monotonic() + longest
    try:
        while time.monotonic() < deadline:
            (length,) = struct.unpack(">I", read_exactly(sock, 4))
            out.append(read_exactly(sock, length))
    except socket.timeout:
        pass
    return out


def as_seed(payload: bytes) -> bytes:
    """"id\\0field\\0..." to the targets' form: the id as one byte, then the fields."""
    message_id, rest = payload.split(b"\0", 1)
    return bytes([int(message_id)]) + rest


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def clear_generated(target, prefix):
    for old in (CORPUS / target).glob(prefix + "*"):
        old.unlink()


def record_session(build):
    plan = ROOT / "tests" / "crosscheck" / "encoding_plan.json"
    encoded = json.loads(subprocess.check_output([str(build / "tests" / "crosscheck" / "crosscheck_encode"), str(plan)]))
    requests = [bytes.fromhex(hex_frame) for _, hex_frame in encoded]
    requests += [fields_frame(i, f) for i, f in OTHER_CLIENTS]

    # A market that stands still, so a subscription's ticks end.
    sim = subprocess.Popen([str(build / "tws-sim" / "tws-sim"), "--port", str(PORT), "--seed", "42",
                            "--tick-ms", "3600000"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                sock = socket.create_connection(("127.0.0.1", PORT), timeout=5)
                break
            except OSError:
                time.sleep(0.05)
        else:
            raise SystemExit("tws-sim did not start")
        with sock:
            sock.sendall(b"API\0" + frame(b"v176..176"))
            (length,) = struct.unpack(">I", read_exactly(sock, 4))
            read_exactly(sock, length)  # server version and connection time
            replies = []
            for request in requests:
                sock.sendall(request)
                replies += frames_until_quiet(sock, 0.3)
            replies += frames_until_quiet(sock, 1.0)
    finally:
        sim.terminate()
        sim.wait()
    return [r[4:] for r in requests], replies


def tws_seeds(build):
    requests, replies = record_session(build)
    clear_generated("sim_requests_fuzz", "request_")
    for i, payload in enumerate(requests):
        message_id = payload.split(b"\0", 1)[0].decode()
        write("sim_requests_fuzz", f"request_{i:02d}_{message_id}", as_seed(payload))

    clear_generated("tws_messages_fuzz", "reply_")
    clear_generated("tws_messages_fuzz", "session")
    seen = set()
    for payload in replies:
        digest = hashlib.sha1(payload).hexdigest()[:8]
        message_id = payload.split(b"\0", 1)[0].decode()
        # Ticks and position rows repeat with other numbers; a few of each are enough.
        if sum(1 for s in seen if s[0] == message_id) >= 4 or (message_id, digest) in seen:
            continue
        seen.add((message_id, digest))
        write("tws_messages_fuzz", f"reply_{message_id}_{digest}", as_seed(payload))
    write("tws_messages_fuzz", "session", MESSAGE_SEPARATOR.join(as_seed(p) for p in replies))
    return len(requests), len(seen)


def json_seeds():
    text = (ROOT / "docs" / "protocol.md").read_text()
    clear_generated("json_round_trip_fuzz", "doc_")
    count = 0
    for block in re.findall(r"```json\n(.*?)```", text, re.S):
        try:
            json.loads(block)
        except ValueError:
            continue  # a block with elisions
        # The first byte picks the case: 0 reads a text message.
        write("json_round_trip_fuzz", f"doc_{count:02d}", b"\0" + block.strip().encode())
        count += 1
    return count


def strategy_seeds():
    corpus = ROOT / "tests" / "vantrel" / "corpus" / "development.jsonl"
    clear_generated("strategy_reader_fuzz", "prompt_")
    count = 0
    # Every eighth prompt: all the styles, and a reading of the seeds that takes
    # seconds, not most of a short run.
    for line in corpus.read_text().splitlines()[::8]:
        entry = json.loads(line)
        write("strategy_reader_fuzz", f"prompt_{entry['id']}", entry["prompt"].encode())
        count += 1
    return count


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    build = pathlib.Path(sys.argv[1]).resolve()
    requests, replies = tws_seeds(build)
    print(f"sim_requests_fuzz: {requests} requests; tws_messages_fuzz: {replies} replies and the session")
    print(f"json_round_trip_fuzz: {json_seeds()} documents")
    print(f"strategy_reader_fuzz: {strategy_seeds()} prompts")


if __name__ == "__main__":
    main()
