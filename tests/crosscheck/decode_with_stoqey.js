// Connects the independent @stoqey/ib client to tws-sim and prints, as one JSON
// document, what it decodes for every kind of request the agent's client makes.
// The request plan is decode_plan.json (described in decode_plan.md); the values go through no
// conversion beyond the JSON writer, so a comparison sees the decoder's work.
//
// usage: node decode_with_stoqey.js PORT CLIENT_ID
"use strict";
const { IBApi, EventName, ScanCode } = require("../npm/peers").peer("@stoqey/ib");

const port = Number(process.argv[2] || 7497);
const clientId = Number(process.argv[3] || 0);
const ib = new IBApi({ host: "127.0.0.1", port });

const stock = (symbol) => ({ symbol, secType: "STK", exchange: "SMART", currency: "USD" });
const plan = require("./decode_plan.json");

function fail(message) {
  process.stderr.write(`decode_with_stoqey: ${message}\n`);
  process.exit(1);
}
setTimeout(() => fail("timed out"), 30000).unref();

// Resolves with what `collect` gathered once `done(reqId)` fires, fails on an
// error for that id (unless it is a notice).
function request(start, events, reqId) {
  return new Promise((resolve, reject) => {
    const rows = [];
    const handlers = [];
    const on = (name, fn) => {
      ib.on(name, fn);
      handlers.push([name, fn]);
    };
    const finish = (fn) => (...args) => {
      for (const [name, h] of handlers) ib.off(name, h);
      fn(...args);
    };
    const ok = finish(resolve);
    const bad = finish(reject);
    for (const [name, fn] of Object.entries(events.rows || {})) on(name, (...a) => fn(rows, ...a));
    on(events.end, (...a) => {
      if (events.endId === undefined || a[0] === reqId) ok(rows);
    });
    on(EventName.error, (err, code, id) => {
      if (id === reqId && events.errorEnds) ok({ error: code });
      else if (id === reqId && code !== 10167) bad(new Error(`error ${code} for ${id}: ${err && err.message}`));
    });
    start();
  });
}

const detailsRow = (d) => ({
  conId: d.contract.conId,
  symbol: d.contract.symbol,
  secType: d.contract.secType,
  lastTradeDateOrContractMonth: d.contract.lastTradeDateOrContractMonth || "",
  strike: d.contract.strike,
  right: d.contract.right || "",
  exchange: d.contract.exchange,
  primaryExchange: d.contract.primaryExch,
  currency: d.contract.currency,
  localSymbol: d.contract.localSymbol,
  longName: d.longName,
  timeZoneId: d.timeZoneId,
});

async function run(nextId) {
  const out = {};
  let reqId = 100;

  out.contractDetails = [];
  for (const c of plan.contractDetails) {
    const id = ++reqId;
    out.contractDetails.push(
      await request(() => ib.reqContractDetails(id, c), {
        rows: { [EventName.contractDetails]: (rows, rid, d) => rid === id && rows.push(detailsRow(d)) },
        end: EventName.contractDetailsEnd, endId: true, errorEnds: true,
      }, id));
  }

  out.matchingSymbols = [];
  for (const pattern of plan.matchingSymbols) {
    const id = ++reqId;
    out.matchingSymbols.push(await new Promise((resolve) => {
      const h = (rid, descriptions) => {
        if (rid !== id) return;
        ib.off(EventName.symbolSamples, h);
        resolve(descriptions.map((d) => ({
          conId: d.contract.conId, symbol: d.contract.symbol, secType: d.contract.secType,
          primaryExchange: d.contract.primaryExch, currency: d.contract.currency,
        })));
      };
      ib.on(EventName.symbolSamples, h);
      ib.reqMatchingSymbols(id, pattern);
    }));
  }

  {
    const id = ++reqId;
    out.accountSummary = await request(() => ib.reqAccountSummary(id, "All", plan.accountSummaryTags), {
      rows: { [EventName.accountSummary]: (rows, rid, account, tag, value, currency) =>
        rid === id && rows.push({ account, tag, value, currency }) },
      end: EventName.accountSummaryEnd, endId: true,
    }, id);
    ib.cancelAccountSummary(id);
  }

  out.positions = await request(() => ib.reqPositions(), {
    rows: { [EventName.position]: (rows, account, c, position, avgCost) =>
      rows.push({ account, symbol: c.symbol, secType: c.secType, exchange: c.exchange, currency: c.currency,
                  position, avgCost }) },
    end: EventName.positionEnd,
  }, -2);

  // Orders: each placed, then its status awaited.
  out.orders = [];
  let orderId = nextId;
  for (const o of plan.orders) {
    const id = orderId++;
    out.orders.push(await new Promise((resolve) => {
      const h = (oid, status, filled, remaining, avgFillPrice) => {
        if (oid !== id || status !== o.expectStatus) return;
        ib.off(EventName.orderStatus, h);
        resolve({ orderId: oid, status, filled, remaining, avgFillPrice });
      };
      ib.on(EventName.orderStatus, h);
      ib.placeOrder(id, stock(o.symbol), {
        action: o.action, totalQuantity: o.quantity, orderType: o.orderType, lmtPrice: o.lmtPrice,
        auxPrice: o.auxPrice, transmit: true,
      });
    }));
  }

  out.openOrders = await request(() => ib.reqOpenOrders(), {
    rows: { [EventName.openOrder]: (rows, id, c, o, state) =>
      rows.push({ orderId: id, symbol: c.symbol, action: o.action, totalQuantity: o.totalQuantity,
                  orderType: o.orderType, lmtPrice: o.lmtPrice, auxPrice: o.auxPrice, tif: o.tif,
                  parentId: o.parentId, status: state.status }) },
    end: EventName.openOrderEnd,
  }, -2);

  // Quotes: the first value of each kind, live or delayed.
  ib.reqMarketDataType(3);
  out.quotes = {};
  const names = { 1: "bid", 2: "ask", 4: "last", 9: "close", 66: "bid", 67: "ask", 68: "last", 75: "close" };
  for (const symbol of plan.quotes) {
    const id = ++reqId;
    const quote = {};
    const onPrice = (rid, type, price) => { if (rid === id && names[type] && !(names[type] in quote)) quote[names[type]] = price; };
    const onSize = (rid, type, size) => { if (rid === id && (type === 8 || type === 74) && !("volume" in quote)) quote.volume = size; };
    ib.on(EventName.tickPrice, onPrice);
    ib.on(EventName.tickSize, onSize);
    ib.reqMktData(id, stock(symbol), "", false, false);
    await new Promise((r) => setTimeout(r, 500));
    ib.cancelMktData(id);
    ib.off(EventName.tickPrice, onPrice);
    ib.off(EventName.tickSize, onSize);
    out.quotes[symbol] = quote;
  }

  out.historical = [];
  for (const h of plan.historical) {
    const id = ++reqId;
    out.historical.push(await request(
      () => ib.reqHistoricalData(id, stock(h.symbol), h.endDateTime, h.duration, h.barSize, "ADJUSTED_LAST", 1, 1, false),
      {
        rows: { [EventName.historicalData]: (rows, rid, date, open, high, low, close, volume) => {
          if (rid === id && !String(date).startsWith("finished")) rows.push({ date, open, high, low, close, volume });
          if (rid === id && String(date).startsWith("finished")) ib.emit("crosscheckBarsDone", id);
        } },
        end: "crosscheckBarsDone", endId: true,
      }, id));
  }

  out.fundamentals = {};
  for (const symbol of plan.fundamentals) {
    const id = ++reqId;
    out.fundamentals[symbol] = await request(() => ib.reqFundamentalData(id, stock(symbol), "ReportSnapshot"), {
      rows: { [EventName.fundamentalData]: (rows, rid, data) => {
        if (rid === id) { rows.push(data); ib.emit("crosscheckReportDone", id); }
      } },
      end: "crosscheckReportDone", endId: true, errorEnds: true,
    }, id);
  }

  out.scanner = [];
  for (const s of plan.scanner) {
    const id = ++reqId;
    out.scanner.push(await request(
      () => ib.reqScannerSubscription(id, { instrument: "STK", locationCode: "STK.US.MAJOR", scanCode: ScanCode[s.scanCode] },
                                      // the package takes its enum value and sends the name
                                      [], s.filters),
      {
        rows: { [EventName.scannerData]: (rows, rid, rank, d) =>
          rid === id && rows.push({ rank, conId: d.contract.conId, symbol: d.contract.symbol,
                                    secType: d.contract.secType, exchange: d.contract.exchange }) },
        end: EventName.scannerDataEnd, endId: true,
      }, id));
    ib.cancelScannerSubscription(id);
  }
  return out;
}

ib.once(EventName.nextValidId, (nextId) => {
  run(nextId).then((out) => {
    process.stdout.write(JSON.stringify(out, null, 1) + "\n");
    ib.disconnect();
    process.exit(0);
  }, (e) => fail(e.message));
});
ib.on(EventName.disconnected, () => fail("link lost"));
ib.connect(clientId);
