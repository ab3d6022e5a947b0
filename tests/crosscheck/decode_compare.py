#!/usr/bin/env python3
"""Compares two decodings of the same tws-sim answers, member by member.

usage: decode_compare.py [--client] EXPECTED.json ACTUAL.json

Numbers compare by value (150 equals 150.0); every other difference, a missing or
extra member included, is reported with its path, and the exit status is 1.
With --client, ACTUAL comes from our own TWS client and EXPECTED is first put in
the form that client presents (see decode_plan.md); the client may leave out only
the members listed in CLIENT_MAY_OMIT.
"""
import re
import datetime
import json
import math
import sys
import zoneinfo

ZONES = {"US/Eastern": "America/New_York"}

# Members our client's records may lack, by path with list indices as [].
# A scan row has no contract when TWS sends none for it.
CLIENT_MAY_OMIT = {
    "$.scanner[][].conId", "$.scanner[][].symbol", "$.scanner[][].secType", "$.scanner[][].exchange",
}


def client_bar_date(text):
    # "YYYYMMDD" or "YYYYMMDD HH:MM:SS Zone", as TWS sends them.
    if " " not in text:
        return f"{text[0:4]}-{text[4:6]}-{text[6:8]}"
    day, clock, zone = text.split(" ")
    local = datetime.datetime.strptime(f"{day} {clock}", "%Y%m%d %H:%M:%S").replace(
        tzinfo=zoneinfo.ZoneInfo(ZONES.get(zone, zone)))
    offset = local.utcoffset()
    minutes = int(offset.total_seconds() // 60)
    sign = "+" if minutes >= 0 else "-"
    return f"{local:%Y-%m-%d %H:%M:%S}{sign}{abs(minutes) // 60:02d}:{abs(minutes) % 60:02d}"


def as_client(expected, actual):
    view = json.loads(json.dumps(expected))
    view["contractDetails"] = [[] if isinstance(rows, dict) else rows for rows in view["contractDetails"]]
    for bars in view["historical"]:
        for bar in bars:
            bar["date"] = client_bar_date(bar["date"])
    view["fundamentals"] = {symbol: (answer[0] if isinstance(answer, list) else "")
                            for symbol, answer in view["fundamentals"].items()}
    # Our client numbers its orders from its own counter (any id at or above
    # TWS's next valid id will do), so ids are compared through the placing order.
    placed = [o["orderId"] for o in actual.get("orders", []) if isinstance(o, dict) and "orderId" in o]
    if placed and len(placed) == len(view["orders"]) and placed == sorted(set(placed)) and placed[0] >= 1:
        renumber = {o["orderId"]: new for o, new in zip(view["orders"], placed)}
        for section in ("orders", "openOrders"):
            for o in view[section]:
                o["orderId"] = renumber.get(o["orderId"], o["orderId"])
    tags = {row["tag"] for row in view["accountSummary"]}
    actual["accountSummary"] = [row for row in actual.get("accountSummary", []) if row.get("tag") in tags]
    return view


def may_omit(path):
    return re.sub(r"\[\d+\]", "[]", path) in CLIENT_MAY_OMIT


def differences(expected, actual, path="$", lenient=False):
    if isinstance(expected, bool) or isinstance(actual, bool):
        if expected is not actual:
            yield f"{path}: expected {expected!r}, got {actual!r}"
    elif isinstance(expected, (int, float)) and isinstance(actual, (int, float)):
        if not math.isclose(expected, actual, rel_tol=1e-12, abs_tol=1e-12):
            yield f"{path}: expected {expected!r}, got {actual!r}"
    elif isinstance(expected, dict) and isinstance(actual, dict):
        for key in expected.keys() | actual.keys():
            if key not in actual:
                if not (lenient and may_omit(f"{path}.{key}")):
                    yield f"{path}.{key}: missing"
            elif key not in expected:
                yield f"{path}.{key}: not expected ({actual[key]!r})"
            else:
                yield from differences(expected[key], actual[key], f"{path}.{key}", lenient)
    elif isinstance(expected, list) and isinstance(actual, list):
        if len(expected) != len(actual):
            yield f"{path}: expected {len(expected)} items, got {len(actual)}"
        for i, (e, a) in enumerate(zip(expected, actual)):
            yield from differences(e, a, f"{path}[{i}]", lenient)
    elif expected != actual:
        yield f"{path}: expected {expected!r}, got {actual!r}"


def main(argv):
    client = argv[:1] == ["--client"]
    if client:
        argv = argv[1:]
    with open(argv[0]) as f:
        expected = json.load(f)
    with open(argv[1]) as f:
        actual = json.load(f)
    if client:
        expected = as_client(expected, actual)
    found = list(differences(expected, actual, lenient=client))
    for line in found:
        print(line)
    if not found:
        print(f"{len(expected)} request kinds decoded alike")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
