#!/usr/bin/env python3
"""The decode comparison must not pass by accident: a faithful decoding passes,
and a decoding with one member dropped or changed fails, naming it.

usage: decode_compare_test.py
"""
import copy
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import decode_compare  # noqa: E402

# The simulator's values for a small plan, as decode_expected_from_seed prints them.
EXPECTED = {
    "contractDetails": [
        [{"conId": 265598, "symbol": "AAPL", "secType": "STK", "lastTradeDateOrContractMonth": "", "strike": 0,
          "right": "", "exchange": "SMART", "primaryExchange": "NASDAQ", "currency": "USD", "localSymbol": "AAPL",
          "longName": "APPLE INC", "timeZoneId": "US/Eastern"}],
        {"error": 200},
    ],
    "matchingSymbols": [[{"conId": 265598, "symbol": "AAPL", "secType": "STK", "primaryExchange": "NASDAQ",
                          "currency": "USD"}]],
    "accountSummary": [{"account": "DU1234567", "tag": "NetLiquidation", "value": "1000000.00", "currency": "USD"}],
    "positions": [{"account": "DU1234567", "symbol": "AAPL", "secType": "STK", "exchange": "NASDAQ",
                   "currency": "USD", "position": 100, "avgCost": 150}],
    "orders": [{"orderId": 1, "status": "Filled", "filled": 3, "remaining": 0, "avgFillPrice": 189.25}],
    "openOrders": [{"orderId": 1, "symbol": "AAPL", "action": "BUY", "totalQuantity": 3, "orderType": "MKT",
                    "lmtPrice": 0, "auxPrice": 0, "tif": "DAY", "parentId": 0, "status": "Filled"}],
    "quotes": {"AAPL": {"bid": 189.24, "ask": 189.26, "last": 189.25, "close": 187.5, "volume": 1200}},
    "historical": [[{"date": "20261216", "open": 1.5, "high": 2, "low": 1, "close": 1.75, "volume": 10}]],
    "fundamentals": {"AAPL": ["<ReportSnapshot/>"], "NOPE": {"error": 430}},
    "scanner": [[{"rank": 0, "conId": 265598, "symbol": "AAPL", "secType": "STK", "exchange": "SMART"}]],
}


def client_view():
    """What our client prints for the same answers (see decode_plan.md)."""
    view = copy.deepcopy(EXPECTED)
    view["contractDetails"][1] = []
    view["historical"][0][0]["date"] = "2026-12-16"
    view["fundamentals"] = {"AAPL": "<ReportSnapshot/>", "NOPE": ""}
    view["orders"][0]["orderId"] = view["openOrders"][0]["orderId"] = 7
    return view


def drop(path):
    def doctor(doc):
        *parents, last = path
        target = doc
        for step in parents:
            target = target[step]
        del target[last]
    return doctor


def change(path, value):
    def doctor(doc):
        *parents, last = path
        target = doc
        for step in parents:
            target = target[step]
        target[last] = value
    return doctor


def compare(actual, client, expected=EXPECTED):
    with tempfile.TemporaryDirectory() as work:
        paths = []
        for name, doc in (("expected", expected), ("actual", actual)):
            paths.append(os.path.join(work, f"{name}.json"))
            with open(paths[-1], "w") as f:
                json.dump(doc, f)
        out = io.StringIO()
        with redirect_stdout(out):
            status = decode_compare.main((["--client"] if client else []) + paths)
        return status, out.getvalue()


DOCTORINGS = [
    ("long name dropped", drop(["contractDetails", 0, 0, "longName"]), "contractDetails[0][0].longName"),
    ("primary exchange dropped", drop(["contractDetails", 0, 0, "primaryExchange"]),
     "contractDetails[0][0].primaryExchange"),
    ("a quote value dropped", drop(["quotes", "AAPL", "bid"]), "quotes.AAPL.bid"),
    ("an order status field dropped", drop(["orders", 0, "filled"]), "orders[0].filled"),
    ("an open order's status dropped", drop(["openOrders", 0, "status"]), "openOrders[0].status"),
    ("a position's average cost dropped", drop(["positions", 0, "avgCost"]), "positions[0].avgCost"),
    ("a bar's close changed", change(["historical", 0, 0, "close"], 1.76), "historical[0][0].close"),
    ("a section dropped", drop(["scanner"]), "$.scanner"),
    ("an extra member", change(["quotes", "AAPL", "open"], 188.0), "quotes.AAPL.open"),
]


class DecodeCompare(unittest.TestCase):
    def test_faithful_decodings_pass(self):
        self.assertEqual(compare(copy.deepcopy(EXPECTED), client=False)[0], 0)
        self.assertEqual(compare(client_view(), client=True)[0], 0)

    def test_every_doctored_decoding_fails_naming_the_member(self):
        for client in (False, True):
            for name, doctor, where in DOCTORINGS:
                with self.subTest(name, client=client):
                    actual = client_view() if client else copy.deepcopy(EXPECTED)
                    doctor(actual)
                    status, report = compare(actual, client)
                    self.assertEqual(status, 1, report)
                    self.assertIn(where, report)

    def test_only_listed_members_may_be_left_out_by_the_client(self):
        actual = client_view()
        del actual["scanner"][0][0]["conId"]
        self.assertEqual(compare(actual, client=True)[0], 0)

    def test_empty_order_lists_compare_without_a_crash(self):
        actual = client_view()
        actual["orders"] = []
        status, report = compare(actual, client=True)
        self.assertEqual(status, 1)
        self.assertIn("$.orders: expected 1 items, got 0", report)
        # A plan without orders: both lists empty.
        expected = copy.deepcopy(EXPECTED)
        expected["orders"], expected["openOrders"] = [], []
        actual["openOrders"] = []
        self.assertEqual(compare(actual, client=True, expected=expected)[0], 0)


if __name__ == "__main__":
    unittest.main()
