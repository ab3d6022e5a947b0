#!/usr/bin/env python3
"""Compares two decodings of the same tws-sim answers, member by member.

usage: decode_compare.py EXPECTED.json ACTUAL.json

Numbers compare by value (150 equals 150.0); every other difference, a missing or
extra member included, is reported with its path, and the exit status is 1.
"""
import json
import math
import sys


def differences(expected, actual, path="$"):
    if isinstance(expected, bool) or isinstance(actual, bool):
        if expected is not actual:
            yield f"{path}: expected {expected!r}, got {actual!r}"
    elif isinstance(expected, (int, float)) and isinstance(actual, (int, float)):
        if not math.isclose(expected, actual, rel_tol=1e-12, abs_tol=1e-12):
            yield f"{path}: expected {expected!r}, got {actual!r}"
    elif isinstance(expected, dict) and isinstance(actual, dict):
        for key in expected.keys() | actual.keys():
            if key not in actual:
                yield f"{path}.{key}: missing"
            elif key not in expected:
                yield f"{path}.{key}: not expected ({actual[key]!r})"
            else:
                yield from differences(expected[key], actual[key], f"{path}.{key}")
    elif isinstance(expected, list) and isinstance(actual, list):
        if len(expected) != len(actual):
            yield f"{path}: expected {len(expected)} items, got {len(actual)}"
        for i, (e, a) in enumerate(zip(expected, actual)):
            yield from differences(e, a, f"{path}[{i}]")
    elif expected != actual:
        yield f"{path}: expected {expected!r}, got {actual!r}"


def main():
    with open(sys.argv[1]) as f:
        expected = json.load(f)
    with open(sys.argv[2]) as f:
        actual = json.load(f)
    found = list(differences(expected, actual))
    for line in found:
        print(line)
    if not found:
        print(f"{len(expected)} request kinds decoded alike")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
