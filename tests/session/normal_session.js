// A mainstream client's whole normal session against tws-sim: the independent
// @stoqey/ib client connects, makes the start-up sync such clients make, then
// every account, order and market request, each answered within a second, and
// checks the values against each other and against the simulator's documented
// ledger (1,000,000 USD, 100 AAPL bought at 150.00, 20 SPY at 480.25).
//
// usage: node normal_session.js TWS_SIM [SIMULATOR_OPTION...]
"use strict";
const net = require("net");
const { spawn } = require("child_process");
const { peer } = require("../npm/peers");
const { IBApi, EventName, ScanCode } = peer("@stoqey/ib");
const { Decoder } = peer("@stoqey/ib/dist/core/io/decoder");

// @stoqey/ib 1.6.10 reads a completed order without the FA profile field, which
// TWS sends below server version 177 (in open orders the package reads it). The
// field is taken out before the package decodes, so the rest lines up as TWS meant.
const kFaProfileField = 30;  // contract (11) and order fields up to the FA percentage
const decodeCompleted = Decoder.prototype.decodeMsg_COMPLETED_ORDER;
Decoder.prototype.decodeMsg_COMPLETED_ORDER = function () {
  this.dataQueue.splice(kFaProfileField, 1);
  return decodeCompleted.call(this);
};

const kStartingCash = 1000000;
const kHeld = { AAPL: { quantity: 100, price: 150.0 }, SPY: { quantity: 20, price: 480.25 } };
const kAnswerWithin = 1000;
const clientId = 5;

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  return condition;
}
const near = (a, b, tolerance = 0.006) => Math.abs(a - b) <= tolerance;
const onGrid = (price) => Math.abs(price * 100 - Math.round(price * 100)) < 1e-6;
const stock = (symbol) => ({ symbol, secType: "STK", exchange: "SMART", currency: "USD" });

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function startSimulator(binary, port, extra) {
  const sim = spawn(binary, ["--port", String(port), "--seed", "42", "--tick-ms", "3600000", ...extra],
                    { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    sim.stdout.once("data", (line) => (String(line).includes("listening") ? resolve(sim) : reject(new Error(line))));
    sim.once("exit", (code) => reject(new Error(`tws-sim exited with ${code}`)));
  });
}

// Collects events until `done` says the answer is complete, within a second.
function ask(ib, what, start, listeners, done) {
  return new Promise((resolve, reject) => {
    const got = {};
    const handlers = Object.entries(listeners).map(([name, fn]) => [name, (...a) => {
      fn(got, ...a);
      if (done(got)) finish(null);
    }]);
    const timer = setTimeout(() => finish(new Error(`${what}: no complete answer within ${kAnswerWithin} ms`)),
                             kAnswerWithin);
    function finish(error) {
      clearTimeout(timer);
      for (const [name, h] of handlers) ib.off(name, h);
      if (error) reject(error);
      else resolve(got);
    }
    for (const [name, h] of handlers) ib.on(name, h);
    start();
  });
}
const push = (key) => (got, ...a) => (got[key] = got[key] || []).push(a);
const flag = (key) => (got) => (got[key] = true);

async function connect(ib) {
  const got = await ask(ib, "connect", () => ib.connect(clientId), {
    [EventName.nextValidId]: (g, id) => (g.nextId = id),
    [EventName.managedAccounts]: (g, accounts) => (g.accounts = accounts),
  }, (g) => g.nextId !== undefined && g.accounts !== undefined);
  return { nextId: got.nextId, account: got.accounts.split(",")[0] };
}

async function quote(ib, reqId, symbol) {
  const names = { 1: "bid", 2: "ask", 4: "last", 6: "high", 7: "low", 9: "close", 14: "open" };
  const q = await ask(ib, `quote ${symbol}`, () => ib.reqMktData(reqId, stock(symbol), "", true, false), {
    [EventName.tickPrice]: (g, rid, type, price) => { if (rid === reqId && names[type]) g[names[type]] = price; },
    [EventName.tickSnapshotEnd]: (g, rid) => { if (rid === reqId) g.end = true; },
  }, (g) => g.end);
  check(q.bid < q.last && q.last < q.ask, `${symbol}: bid ${q.bid} < last ${q.last} < ask ${q.ask}`);
  check(q.low <= q.last && q.last <= q.high, `${symbol}: low ${q.low} <= last ${q.last} <= high ${q.high}`);
  return q;
}

// The account as reqAccountUpdates gives it: values by key, portfolio rows by symbol.
function accountListeners() {
  return {
    [EventName.updateAccountValue]: (g, key, value, currency) => ((g.values = g.values || {})[key] = value),
    [EventName.updatePortfolio]: (g, c, position, marketPrice, marketValue, avgCost, unrealized, realized) =>
      ((g.portfolio = g.portfolio || {})[c.symbol] = { position, marketPrice, marketValue, avgCost, unrealized,
                                                         realized, conId: c.conId }),
    [EventName.updateAccountTime]: (g, time) => (g.time = time),
    [EventName.accountDownloadEnd]: flag("end"),
  };
}

function checkPortfolio(account, quotes) {
  let unrealized = 0;
  for (const [symbol, row] of Object.entries(account.portfolio)) {
    if (quotes[symbol]) check(row.marketPrice === quotes[symbol].last, `${symbol} portfolio marks at the last price`);
    check(near(row.marketValue, row.position * row.marketPrice), `${symbol}: market value is position times mark`);
    check(near(row.unrealized, row.marketValue - row.position * row.avgCost), `${symbol}: unrealized PnL`);
    unrealized += row.unrealized;
  }
  check(near(unrealized, Number(account.values.UnrealizedPnL), 0.01),
        `portfolio unrealized ${unrealized} sums to UnrealizedPnL ${account.values.UnrealizedPnL}`);
  const gross = Object.values(account.portfolio).reduce((s, r) => s + Math.abs(r.marketValue), 0);
  check(near(gross, Number(account.values.GrossPositionValue), 0.01), "GrossPositionValue is the portfolio's");
  check(near(Number(account.values.TotalCashValue) + Object.values(account.portfolio).reduce((s, r) => s + r.marketValue, 0),
             Number(account.values.NetLiquidation), 0.01), "NetLiquidation is cash plus the portfolio");
}

async function run(ib, sim) {
  const { nextId, account } = await connect(ib);
  check(account === "DU1234567", `managed account ${account}`);
  let reqId = 1000;

  // The start-up sync of a mainstream client.
  const positions = await ask(ib, "positions", () => ib.reqPositions(), {
    [EventName.position]: push("rows"), [EventName.positionEnd]: flag("end"),
  }, (g) => g.end);
  check(positions.rows.length === 2, "two positions held before the session");
  await ask(ib, "open orders", () => ib.reqOpenOrders(), { [EventName.openOrderEnd]: flag("end") }, (g) => g.end);
  const noFills = await ask(ib, "executions", () => ib.reqExecutions(++reqId, {}), {
    [EventName.execDetails]: push("rows"), [EventName.execDetailsEnd]: flag("end"),
  }, (g) => g.end);
  check(!noFills.rows, "no executions before the first order");
  await ask(ib, "completed orders", () => ib.reqCompletedOrders(false), {
    [EventName.completedOrdersEnd]: flag("end"),
  }, (g) => g.end);

  // Qualifying a contract, as such clients do before they trade it.
  const detailsId = ++reqId;
  const details = await ask(ib, "contract details", () => ib.reqContractDetails(detailsId, stock("AAPL")), {
    [EventName.contractDetails]: (g, rid, d) => rid === detailsId && (g.rows = g.rows || []).push(d),
    [EventName.contractDetailsEnd]: (g, rid) => rid === detailsId && (g.end = true),
  }, (g) => g.end);
  check(details.rows.length === 1 && details.rows[0].longName === "APPLE INC" && details.rows[0].contract.primaryExch === "NASDAQ",
        "AAPL qualifies to one contract with its name and listing exchange");
  const samplesId = ++reqId;
  const samples = await ask(ib, "matching symbols", () => ib.reqMatchingSymbols(samplesId, "MSF"), {
    [EventName.symbolSamples]: (g, rid, list) => rid === samplesId && (g.list = list),
  }, (g) => g.list !== undefined);
  check(samples.list.length > 0 && samples.list[0].contract.symbol === "MSFT", "MSF finds MSFT first");

  const quotes = {};
  for (const symbol of ["AAPL", "SPY", "MSFT"]) quotes[symbol] = await quote(ib, ++reqId, symbol);

  let accountNow = await ask(ib, "account updates", () => ib.reqAccountUpdates(true, account), accountListeners(),
                             (g) => g.end);
  check(/^\d\d:\d\d$/.test(accountNow.time), `account time ${accountNow.time}`);
  check(accountNow.portfolio.AAPL.position === 100 && accountNow.portfolio.AAPL.avgCost === 150, "AAPL held at 150");
  check(accountNow.portfolio.SPY.position === 20 && accountNow.portfolio.SPY.avgCost === 480.25, "SPY held at 480.25");
  checkPortfolio(accountNow, quotes);
  const openingNetLiquidation = kStartingCash + Object.entries(kHeld).reduce(
      (s, [symbol, h]) => s + h.quantity * (quotes[symbol].close - h.price), 0);

  const multiId = ++reqId;
  const multi = await ask(ib, "account updates multi", () => ib.reqAccountUpdatesMulti(multiId, account, "", false), {
    [EventName.accountUpdateMulti]: (g, rid, acct, model, key, value) => rid === multiId && ((g.values = g.values || {})[key] = value),
    [EventName.accountUpdateMultiEnd]: (g, rid) => Number(rid) === multiId && (g.end = true),
  }, (g) => g.end);
  check(multi.values.NetLiquidation === accountNow.values.NetLiquidation, "multi and single account updates agree");
  ib.cancelAccountUpdatesMulti(multiId);

  const pnlId = ++reqId;
  const pnlListeners = {
    [EventName.pnl]: (g, rid, daily, unrealized, realized) => rid === pnlId && (g.pnl = { daily, unrealized, realized }),
  };
  let pnl = (await ask(ib, "PnL", () => ib.reqPnL(pnlId, account, ""), pnlListeners, (g) => g.pnl)).pnl;
  const checkPnl = (when) => {
    check(near(pnl.unrealized, Number(accountNow.values.UnrealizedPnL)), `${when}: PnL unrealized is UnrealizedPnL`);
    check(near(pnl.realized, Number(accountNow.values.RealizedPnL)), `${when}: PnL realized is RealizedPnL`);
    check(near(pnl.daily, Number(accountNow.values.NetLiquidation) - openingNetLiquidation, 0.01),
          `${when}: daily PnL ${pnl.daily} is the change of the net liquidation since the previous close`);
  };
  checkPnl("start");
  const singleId = ++reqId;
  const single = await ask(ib, "PnL single", () => ib.reqPnLSingle(singleId, account, "", accountNow.portfolio.AAPL.conId), {
    [EventName.pnlSingle]: (g, rid, pos, daily, unrealized, realized, value) => rid === singleId && Object.assign(g, { pos, daily, unrealized, realized, value }),
  }, (g) => g.pos !== undefined);
  const aapl = accountNow.portfolio.AAPL;
  check(single.pos === 100 && near(single.unrealized, aapl.unrealized) && near(single.value, aapl.marketValue),
        "PnL single agrees with the AAPL portfolio row");
  check(near(single.daily, 100 * (quotes.AAPL.last - quotes.AAPL.close)), "AAPL daily PnL is its move since the close");
  ib.cancelPnLSingle(singleId);

  // Orders on MSFT, which stands still at its last price.
  const L = quotes.MSFT.last;
  const cents = (x) => Math.round(x * 100) / 100;
  const statuses = {};
  const fills = [];
  const commissions = {};
  ib.on(EventName.orderStatus, (id, status, filled, remaining, avgFillPrice, permId) => (statuses[id] = { status, filled, avgFillPrice, permId }));
  ib.on(EventName.execDetails, (rid, c, exec) => rid === -1 && fills.push(exec));
  ib.on(EventName.commissionReport, (r) => (commissions[r.execId] = r));
  const trailStops = {};
  ib.on(EventName.openOrder, (id, c, o) => o.orderType === "TRAIL" && (trailStops[id] = o.trailStopPrice));
  ib.on(EventName.updateAccountValue, (key, value) => (accountNow.values[key] = value));
  ib.on(EventName.updatePortfolio, (c, position, marketPrice, marketValue, avgCost, unrealized, realized) =>
    (accountNow.portfolio[c.symbol] = { position, marketPrice, marketValue, avgCost, unrealized, realized, conId: c.conId }));
  ib.on(EventName.pnl, (rid, daily, unrealized, realized) => rid === pnlId && (pnl = { daily, unrealized, realized }));

  const place = (id, order, expected) => ask(ib, `order ${id} ${order.orderType}`,
    () => ib.placeOrder(id, stock("MSFT"), { transmit: true, ...order }),
    { [EventName.orderStatus]: () => {} }, () => expected.every(([oid, status]) => statuses[oid] && statuses[oid].status === status));
  const n = nextId;
  await place(n, { action: "BUY", totalQuantity: 10, orderType: "MKT" }, [[n, "Filled"]]);
  await place(n + 1, { action: "BUY", totalQuantity: 5, orderType: "LMT", lmtPrice: cents(L * 0.8) }, [[n + 1, "Submitted"]]);
  await place(n + 2, { action: "SELL", totalQuantity: 5, orderType: "STP", auxPrice: cents(L * 0.8) }, [[n + 2, "Submitted"]]);
  await place(n + 3, { action: "BUY", totalQuantity: 5, orderType: "STP LMT", auxPrice: cents(L * 1.2), lmtPrice: cents(L * 1.21) },
              [[n + 3, "Submitted"]]);
  await place(n + 4, { action: "SELL", totalQuantity: 5, orderType: "TRAIL", trailingPercent: 1.37 }, [[n + 4, "Submitted"]]);
  check(trailStops[n + 4] !== undefined && onGrid(trailStops[n + 4]) && trailStops[n + 4] <= L * (1 - 0.0137) &&
        trailStops[n + 4] > L * (1 - 0.0137) - 0.01, `trailing stop ${trailStops[n + 4]} on the cent grid below ${L}`);
  // A bracket whose take-profit fills as soon as the parent does: its stop must go.
  await place(n + 5, { action: "BUY", totalQuantity: 10, orderType: "LMT", lmtPrice: cents(L * 1.05), transmit: false }, [[n + 5, "PreSubmitted"]]);
  await place(n + 6, { action: "SELL", totalQuantity: 10, orderType: "LMT", lmtPrice: cents(L * 0.95), parentId: n + 5, transmit: false },
              [[n + 6, "PreSubmitted"]]);
  await place(n + 7, { action: "SELL", totalQuantity: 10, orderType: "STP", auxPrice: cents(L * 0.8), parentId: n + 5 },
              [[n + 5, "Filled"], [n + 6, "Filled"], [n + 7, "Cancelled"]]);
  // A one-cancels-all pair: the second fills at once and cancels the first.
  const group = `oca-${n}`;
  await place(n + 8, { action: "SELL", totalQuantity: 5, orderType: "LMT", lmtPrice: cents(L * 1.3), ocaGroup: group, ocaType: 1 },
              [[n + 8, "Submitted"]]);
  await place(n + 9, { action: "SELL", totalQuantity: 5, orderType: "LMT", lmtPrice: cents(L * 0.95), ocaGroup: group, ocaType: 1 },
              [[n + 9, "Filled"], [n + 8, "Cancelled"]]);

  const filledIds = [n, n + 5, n + 6, n + 9];
  check(fills.length === filledIds.length, `${fills.length} execution reports for ${filledIds.length} fills`);
  for (const exec of fills) {
    const st = statuses[exec.orderId] || {};
    check(filledIds.includes(exec.orderId) && exec.permId === st.permId, `execution of order ${exec.orderId} names its permId`);
    check(exec.price === L && exec.avgPrice === st.avgFillPrice && exec.cumQty === exec.shares && exec.acctNumber === account,
          `execution ${exec.execId}: price, average, cumulative quantity and account`);
    check(exec.side === (exec.orderId === n || exec.orderId === n + 5 ? "BOT" : "SLD"), `execution ${exec.execId} side`);
    check(/^\d{8} \d\d:\d\d:\d\d/.test(exec.time), `execution time ${exec.time}`);
    check(commissions[exec.execId] !== undefined, `commission report for ${exec.execId}`);
  }
  check(new Set(fills.map((x) => x.execId)).size === fills.length, "execution ids are unique");

  const executions = await ask(ib, "executions after fills", () => ib.reqExecutions(++reqId, {}), {
    [EventName.execDetails]: push("rows"), [EventName.execDetailsEnd]: flag("end"),
  }, (g) => g.end);
  check(executions.rows.length === fills.length && executions.rows.every(([rid]) => rid === reqId),
        "reqExecutions lists every fill under its request id");

  // The account followed the fills: 10 + 10 - 10 - 5 MSFT at one price.
  const msft = accountNow.portfolio.MSFT;
  check(msft && msft.position === 5 && near(msft.avgCost, L, 1e-6), "the portfolio shows the MSFT position");
  checkPortfolio(accountNow, quotes);
  checkPnl("after the fills");

  await ask(ib, "global cancel", () => ib.reqGlobalCancel({}), { [EventName.orderStatus]: () => {} },
            () => [1, 2, 3, 4].every((k) => statuses[n + k].status === "Cancelled"));
  const open = await ask(ib, "open orders after the global cancel", () => ib.reqOpenOrders(), {
    [EventName.openOrder]: push("rows"), [EventName.openOrderEnd]: flag("end"),
  }, (g) => g.end);
  check(!open.rows, "no order left working after the global cancel");

  const completed = await ask(ib, "completed orders", () => ib.reqCompletedOrders(false), {
    [EventName.completedOrder]: push("rows"), [EventName.completedOrdersEnd]: flag("end"),
  }, (g) => g.end);
  const done = Object.fromEntries((completed.rows || []).map(([c, o, s]) => [o.permId, { symbol: c.symbol, status: s.status, o }]));
  for (let id = n; id <= n + 9; ++id) {
    const row = done[statuses[id].permId];
    check(row && row.symbol === "MSFT" && row.status === statuses[id].status,
          `completed order ${id}: ${row && row.status} as its last status ${statuses[id].status}`);
  }

  // Market data beside the orders.
  const barsId = ++reqId;
  const bars = await ask(ib, "bars", () => ib.reqHistoricalData(barsId, stock("AAPL"), "", "5 D", "1 day", "TRADES", 1, 1, false), {
    [EventName.historicalData]: (g, rid, date, open, high, low, close) => {
      if (rid !== barsId) return;
      if (String(date).startsWith("finished")) g.end = true;
      else (g.rows = g.rows || []).push({ date, open, high, low, close });
    },
  }, (g) => g.end);
  check(bars.rows.length >= 4 && bars.rows.every((b) => b.low <= Math.min(b.open, b.close) && b.high >= Math.max(b.open, b.close)),
        "daily bars are well formed");
  // One price path: the quote continues the bars. During a session the last bar
  // is today's, still open; between sessions it is the one just closed.
  const [before, latest] = bars.rows.slice(-2);
  const a = quotes.AAPL;
  const inSession = a.close === before.close && a.last === latest.close;
  check(inSession || a.close === latest.close,
        `AAPL previous close ${a.close} is the last complete daily bar's (${before.close}, ${latest.close})`);
  check(a.open === latest.open && a.high >= latest.high && a.low <= latest.low,
        `AAPL open ${a.open}, high ${a.high}, low ${a.low} follow the session's bar`);
  const fundamentalsId = ++reqId;
  const report = await ask(ib, "fundamentals", () => ib.reqFundamentalData(fundamentalsId, stock("AAPL"), "ReportSnapshot"), {
    [EventName.fundamentalData]: (g, rid, data) => rid === fundamentalsId && (g.data = data),
  }, (g) => g.data !== undefined);
  check(report.data.includes("<ReportSnapshot"), "a company report");
  const scanId = ++reqId;
  const scan = await ask(ib, "scanner",
    () => ib.reqScannerSubscription(scanId, { instrument: "STK", locationCode: "STK.US.MAJOR", scanCode: ScanCode.TOP_PERC_GAIN }, [], []), {
      [EventName.scannerData]: push("rows"), [EventName.scannerDataEnd]: flag("end"),
    }, (g) => g.end);
  check(scan.rows && scan.rows.length > 0, "scan rows");
  ib.cancelScannerSubscription(scanId);

  // A request tws-sim does not serve is answered with an error, not silence.
  // (The package reports errors that belong to no request as "info".)
  const unsupported = await ask(ib, "unsupported request", () => ib.reqCurrentTime(), {
    [EventName.info]: (g, message, code) => code === 320 && (g.code = code),
  }, (g) => g.code !== undefined);
  check(unsupported.code === 320, "error 320 for an unsupported request");

  // A second program with the same client id is refused with 326 and closed.
  const twin = new IBApi({ host: "127.0.0.1", port: ib.controller.options.port });
  const refused = await ask(twin, "second connection with client id in use", () => twin.connect(clientId), {
    [EventName.info]: (g, message, code) => code === 326 && (g.code = code),
    [EventName.disconnected]: flag("closed"),
  }, (g) => g.code === 326 && g.closed);
  check(refused.code === 326, "error 326 for a client id in use");
}

async function main() {
  const binary = process.argv[2];
  const port = await freePort();
  const sim = await startSimulator(binary, port, process.argv.slice(3));
  const ib = new IBApi({ host: "127.0.0.1", port });
  ib.on(EventName.error, (err, code, id) => {
    if (code === 326 || code === 320 || code === 202 || code === 10167 || (code >= 2100 && code < 2200)) return;
    failures.push(`unexpected error ${code} for ${id}: ${err && err.message}`);
  });
  let status = 0;
  try {
    await run(ib, sim);
  } catch (e) {
    failures.push(e.message);
  } finally {
    ib.disconnect();
    sim.kill("SIGTERM");
  }
  for (const f of failures) process.stderr.write(`FAILED: ${f}\n`);
  if (failures.length) status = 1;
  else process.stdout.write("normal session: every request answered in time, every value consistent\n");
  process.exit(status);
}

main();
