// Cross-check of our request encoding: the independent @stoqey/ib client makes
// every request of encoding_plan.json against a small recording server that
// answers the handshake with version 176; our encoders make the same requests
// (crosscheck_encode); every frame must match byte for byte.
//
// usage: node encode_with_stoqey.js CROSSCHECK_ENCODE_BINARY
//
// Where @stoqey/ib cannot say a request the way the broker API's own defaults
// do, the difference is named below and the plan feeds it the same values:
//  - Order fields the agent never sets travel as "" from @stoqey/ib unless the
//    order object carries them; the broker API sends its defaults (origin 0,
//    exemptCode -1, the false flags as 0 ...). BROKER_ORDER_DEFAULTS gives
//    @stoqey/ib those defaults explicitly.
//  - Contract fields: @stoqey/ib sends an absent conId or strike as "", the
//    broker API as 0; includeExpired likewise. The contracts below carry 0/false.
//  - The scan code goes to @stoqey/ib as its ScanCode enum number, which it
//    writes back as the code's name.
//  - The greeting differs on purpose and is not compared: @stoqey/ib offers a
//    range of versions ("v100..193"), our client offers only "v176..176".
//  - CANCEL_MKT_DATA: the broker API (and ib_insync) write message version 2,
//    @stoqey/ib writes 1; TWS reads only the ticker id. KNOWN_DIFFERENCES
//    accepts exactly this field with exactly these values and nothing else.
"use strict";
const net = require("net");
const path = require("path");
const { execFileSync } = require("child_process");
const { peer } = require("../npm/peers");
const { IBApi, ScanCode } = peer("@stoqey/ib");
const { compareFrames } = require("./encode_compare");

const encoderBinary = process.argv[2];
if (!encoderBinary) {
  process.stderr.write("usage: node encode_with_stoqey.js CROSSCHECK_ENCODE_BINARY\n");
  process.exit(2);
}
const planPath = path.join(__dirname, "encoding_plan.json");
const plan = require(planPath);

function fail(message) {
  process.stderr.write(`encoding cross-check: ${message}\n`);
  process.exit(1);
}
setTimeout(() => fail("timed out"), 20000).unref();

const BROKER_ORDER_DEFAULTS = {
  origin: 0, transmit: true, parentId: 0, blockOrder: false, sweepToFill: false, displaySize: 0, triggerMethod: 0,
  outsideRth: false, hidden: false, discretionaryAmt: 0, shortSaleSlot: 0, exemptCode: -1, ocaType: 0,
  allOrNone: false, eTradeOnly: false, firmQuoteOnly: false, auctionStrategy: 0,
  overridePercentageConstraints: false, continuousUpdate: false, optOutSmartRouting: false, notHeld: false,
  whatIf: false, solicited: false, randomizeSize: false, randomizePrice: false, adjustableTrailingUnit: 0,
  dontUseAutoPriceForHedge: false, isOmsContainer: false, discretionaryUpToLimitPrice: false,
  autoCancelParent: false,
};

const contractOf = (c) => ({
  conId: c.conId ?? 0,
  symbol: c.symbol,
  secType: c.secType,
  lastTradeDateOrContractMonth: c.lastTradeDateOrContractMonth ?? "",
  strike: c.strike ?? 0,
  right: c.right ?? "",
  multiplier: c.multiplier ?? "",
  exchange: c.exchange,
  primaryExch: c.primaryExchange ?? "",
  currency: c.currency,
  localSymbol: "",
  tradingClass: "",
  includeExpired: false,
});

// The tag list our client asks for; "ALL_TAGS" in the plan stands for it.
const ALL_TAGS =
  "AccountType,NetLiquidation,TotalCashValue,SettledCash,AccruedCash,BuyingPower,EquityWithLoanValue," +
  "PreviousDayEquityWithLoanValue,GrossPositionValue,ReqTEquity,ReqTMargin,SMA,InitMarginReq,MaintMarginReq," +
  "AvailableFunds,ExcessLiquidity,Cushion,FullInitMarginReq,FullMaintMarginReq,FullAvailableFunds," +
  "FullExcessLiquidity,LookAheadNextChange,LookAheadInitMarginReq,LookAheadMaintMarginReq," +
  "LookAheadAvailableFunds,LookAheadExcessLiquidity,HighestSeverity,DayTradesRemaining,Leverage,$LEDGER";

function makeRequest(ib, r) {
  switch (r.kind) {
    case "reqPositions": return ib.reqPositions();
    case "reqOpenOrders": return ib.reqOpenOrders();
    case "reqMarketDataType": return ib.reqMarketDataType(r.type);
    case "reqContractDetails": return ib.reqContractDetails(r.id, contractOf(r.contract));
    case "reqMatchingSymbols": return ib.reqMatchingSymbols(r.id, r.pattern);
    case "reqAccountSummary": return ib.reqAccountSummary(r.id, r.group, r.tags === "ALL_TAGS" ? ALL_TAGS : r.tags);
    case "cancelAccountSummary": return ib.cancelAccountSummary(r.id);
    case "placeOrder": {
      const { conId, symbol, secType, lastTradeDateOrContractMonth, strike, right, multiplier, exchange, primaryExch,
              currency, localSymbol, tradingClass } = contractOf(r.contract);
      const contract = { conId, symbol, secType, lastTradeDateOrContractMonth, strike, right, multiplier, exchange,
                         primaryExch, currency, localSymbol, tradingClass };
      return ib.placeOrder(r.id, contract, { ...BROKER_ORDER_DEFAULTS, ...r.order });
    }
    case "cancelOrder": return ib.cancelOrder(r.id);
    case "reqMktData": return ib.reqMktData(r.id, contractOf(r.contract), "", false, false);
    case "cancelMktData": return ib.cancelMktData(r.id);
    case "reqHistoricalData": {
      const b = r.bars;
      return ib.reqHistoricalData(r.id, contractOf(r.contract), b.endDateTime, b.durationStr, b.barSizeSetting,
                                  b.whatToShow, b.useRTH ? 1 : 0, b.formatDate, false);
    }
    case "cancelHistoricalData": return ib.cancelHistoricalData(r.id);
    case "reqFundamentalData": return ib.reqFundamentalData(r.id, contractOf(r.contract), r.reportType);
    case "cancelFundamentalData": return ib.cancelFundamentalData(r.id);
    case "reqScannerSubscription": {
      const s = r.subscription;
      const subscription = { numberOfRows: -1, instrument: s.instrument, locationCode: s.locationCode,
                             scanCode: ScanCode[s.scanCode], excludeConvertible: false };
      return ib.reqScannerSubscription(r.id, subscription, [], r.filters);
    }
    case "cancelScannerSubscription": return ib.cancelScannerSubscription(r.id);
    default: fail(`unknown request kind ${r.kind}`);
  }
}

const frame = (fields) => {
  const payload = Buffer.from(fields.map((f) => `${f}\0`).join(""), "utf8");
  const length = Buffer.alloc(4);
  length.writeUInt32BE(payload.length);
  return Buffer.concat([length, payload]);
};

// Frames @stoqey/ib sends after the greeting, in order, as hex.
function recordStoqey() {
  return new Promise((resolve) => {
    const recorded = [];
    const expected = plan.requests.length + 1;  // start api, then the plan
    let ib;
    const server = net.createServer((socket) => {
      let buffer = Buffer.alloc(0);
      let greeted = false;
      socket.on("data", (data) => {
        buffer = Buffer.concat([buffer, data]);
        if (!greeted) {
          if (buffer.length < 8) return;
          const length = buffer.readUInt32BE(4);
          if (buffer.length < 8 + length) return;
          buffer = buffer.subarray(8 + length);
          greeted = true;
          socket.write(frame(["176", "20260612 09:30:00 EST"]));
        }
        while (buffer.length >= 4 && buffer.length >= 4 + buffer.readUInt32BE(0)) {
          const size = 4 + buffer.readUInt32BE(0);
          const message = buffer.subarray(0, size);
          buffer = buffer.subarray(size);
          recorded.push(message.toString("hex"));
          if (message.subarray(4).toString("utf8").split("\0")[0] === "71") {
            socket.write(frame(["9", "1", "1"]));
            socket.write(frame(["15", "1", "DU123"]));
          }
          if (recorded.length === expected) {
            ib.disconnect();
            server.close();
            resolve(recorded);
          }
        }
      });
    });
    server.listen(0, "127.0.0.1", () => {
      ib = new IBApi({ host: "127.0.0.1", port: server.address().port });
      ib.on("error", () => {});
      ib.once("nextValidId", () => {
        for (const r of plan.requests) makeRequest(ib, r);
      });
      ib.connect(plan.clientId);
    });
  });
}

recordStoqey().then((stoqey) => {
  const ours = JSON.parse(execFileSync(encoderBinary, [planPath], { encoding: "utf8" }));
  const names = ["start api", ...plan.requests.map((r) => r.name)];
  const result = compareFrames(names, ours, stoqey);
  for (const line of result.lines) process.stdout.write(`${line}\n`);
  process.exit(result.ok ? 0 : 1);
});
