/*
 * Exercises broker::find_contract, a coroutine that turns a request payload into either a
 * broker::Contract or an error Reply. The tests check the contract it asks the broker to qualify,
 * including its kind, its defaults and how non-string values are written. They also check that the
 * first qualified contract wins, and they cover the fallback through matching symbols when
 * qualification returns nothing. Malformed values raise PayloadError before any broker call. Each
 * case prints exactly one "Finding contract" line, and every call asks the broker again.
 */
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "agent/broker/find_contract.hpp"
#include "agent/runtime/payload.hpp"
#include "fake_broker.hpp"
#include "run_on_loop.hpp"

namespace {

using testing_support::FakeBroker;
using testing_support::printed_by;
namespace json = boost::json;

// What find_contract gave, as text a test can compare: the contract's fields, or
// the error reply's JSON.
std::string resolve(FakeBroker& ib, const json::value& payload) {
  // Runs find_contract to completion on a private io_context. The completion handler stores any
  // exception and the result, and the exception is rethrown after run() so callers' EXPECT_THROW
  // sees it.
  broker::ContractOrError result;
  boost::asio::io_context loop;
  std::exception_ptr failure;
  boost::asio::co_spawn(loop, broker::find_contract(ib, payload), [&](std::exception_ptr raised, broker::ContractOrError found) {
    failure = raised;
    result = std::move(found);
  });
  loop.run();
  if (failure) std::rethrow_exception(failure);
  // An error Reply comes back as its JSON. Otherwise the contract fields are joined with '|' in a
  // fixed order, with conId last and strike through std::to_string, which gives six decimals
  // (150.5 becomes "150.500000").
  if (const auto* reply = std::get_if<runtime::Reply>(&result)) return runtime::write_json(*reply);
  const auto& c = std::get<broker::Contract>(result);
  return c.symbol + "|" + c.secType + "|" + c.exchange + "|" + c.primaryExchange + "|" + c.currency + "|" +
         c.lastTradeDateOrContractMonth + "|" + std::to_string(c.strike) + "|" + c.right + "|" + std::to_string(c.conId);
}

struct RequestCase {
  const char* payload;
  const char* requested;  // the contract asked of TWS, as resolve() writes it (conId 0)
};

class RequestedContract : public ::testing::TestWithParam<RequestCase> {};

// The empty qualify answer makes every row end in the no-contract error. The row is then judged
// only by what was sent in ib.qualified[0], written without primaryExchange and conId.
TEST_P(RequestedContract, BuildsTheKindAndDefaultsAskedFor) {
  FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
  const json::value payload = json::parse(GetParam().payload);
  std::string found;
  const std::string out = printed_by([&] { found = resolve(ib, payload); });
  EXPECT_EQ(found, R"({"error": "No contract found for AAPL"})");
  EXPECT_EQ(out, "🔍 Finding contract for AAPL...\n");
  ASSERT_EQ(ib.qualified.size(), 1u);
  const auto& c = ib.qualified[0];
  EXPECT_EQ(c.symbol + "|" + c.secType + "|" + c.exchange + "|" + c.currency + "|" + c.lastTradeDateOrContractMonth +
                "|" + std::to_string(c.strike) + "|" + c.right,
            GetParam().requested);
}

// Falsy exchange or currency values (null, "", 0, false, [], {}) take SMART and USD, while truthy
// non-strings go as their JSON text, as true and 978 show. Only exact "OPT" keeps strike and
// right; lower-case "opt" or null gives STK and drops them. FUT keeps the expiry but drops strike
// and right.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RequestedContract,
    ::testing::Values(
        RequestCase{R"({"symbol": "AAPL"})", "AAPL|STK|SMART|USD||0.000000|"},
        RequestCase{R"({"symbol": "AAPL", "exchange": null, "currency": ""})", "AAPL|STK|SMART|USD||0.000000|"},
        RequestCase{R"({"symbol": "AAPL", "exchange": 0, "currency": false})", "AAPL|STK|SMART|USD||0.000000|"},
        RequestCase{R"({"symbol": "AAPL", "exchange": [], "currency": {}})", "AAPL|STK|SMART|USD||0.000000|"},
        RequestCase{R"({"symbol": "AAPL", "exchange": "ISLAND", "currency": "CAD"})", "AAPL|STK|ISLAND|CAD||0.000000|"},
        RequestCase{R"({"symbol": "AAPL", "sec_type": "opt", "strike": 150, "right": "C"})",
                    "AAPL|STK|SMART|USD||0.000000|"},
        RequestCase{R"({"symbol": "AAPL", "sec_type": null})", "AAPL|STK|SMART|USD||0.000000|"},
        RequestCase{R"({"symbol": "AAPL", "sec_type": "OPT", "lastTradeDateOrContractMonth": "20270115", )"
                    R"("strike": 150.5, "right": "C"})",
                    "AAPL|OPT|SMART|USD|20270115|150.500000|C"},
        RequestCase{R"({"symbol": "AAPL", "sec_type": "OPT", "lastTradeDateOrContractMonth": 202701, "strike": 150})",
                    "AAPL|OPT|SMART|USD|202701|150.000000|"},
        // Values go as written: a text strike as its number, numbers and true as their JSON text.
        RequestCase{R"({"symbol": "AAPL", "sec_type": "OPT", "strike": "152.5", "right": 1})",
                    "AAPL|OPT|SMART|USD||152.500000|1"},
        RequestCase{R"({"symbol": "AAPL", "sec_type": "OPT", "strike": "", "right": "P"})",
                    "AAPL|OPT|SMART|USD||0.000000|P"},
        RequestCase{R"({"symbol": "AAPL", "exchange": true, "currency": 978})", "AAPL|STK|true|978||0.000000|"},
        RequestCase{R"({"symbol": "AAPL", "sec_type": "FUT", "lastTradeDateOrContractMonth": "202703", )"
                    R"("strike": 150, "right": "C", "exchange": "CME"})",
                    "AAPL|FUT|CME|USD|202703|0.000000|"}));

// Qualification answers two contracts, and the first one's conId 1 and primaryExchange NASDAQ show
// up in the result. No symbol search runs because qualification succeeded.
TEST(FindContract, FirstQualifiedContractWinsAfterOneLine) {
  FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract& asked) {
    broker::Contract first = asked, second = asked;
    first.conId = 1;
    first.primaryExchange = "NASDAQ";
    second.conId = 2;
    return std::vector<broker::Contract>{first, second};
  };
  const json::value payload = json::parse(R"({"symbol": "AAPL"})");
  std::string found;
  const std::string out = printed_by([&] { found = resolve(ib, payload); });
  EXPECT_EQ(found, "AAPL|STK|SMART|NASDAQ|USD||0.000000||1");
  EXPECT_EQ(out, "🔍 Finding contract for AAPL...\n");
  EXPECT_TRUE(ib.symbol_searches.empty());
}

// Builds a search hit with conId 77 and exchange "WHATEVER". That exchange never appears in an
// expected result, because the fallback replaces it with primaryExchange, the requested exchange
// or SMART, in that order.
broker::SymbolMatch match(std::string symbol, std::string sec_type, std::string currency, std::string primary) {
  broker::SymbolMatch m;
  m.contract.conId = 77;
  m.contract.symbol = std::move(symbol);
  m.contract.secType = std::move(sec_type);
  m.contract.currency = std::move(currency);
  m.contract.primaryExchange = std::move(primary);
  m.contract.exchange = "WHATEVER";
  return m;
}

struct FallbackCase {
  const char* name;
  const char* payload;
  std::vector<broker::SymbolMatch> matches;
  const char* result;
};

class MatchingSymbolsFallback : public ::testing::TestWithParam<FallbackCase> {};

// Qualification answers nothing, which forces exactly one findMatchingSymbols search. Searching
// from index 1 checks that the magnifier appears only at the start, so the fallback prints no
// second line.
TEST_P(MatchingSymbolsFallback, TakesTheFirstMatchOfTheRequestedKindAndCurrency) {
  FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
  ib.matches = GetParam().matches;
  const json::value payload = json::parse(GetParam().payload);
  std::string found;
  const std::string out = printed_by([&] { found = resolve(ib, payload); });
  EXPECT_EQ(found, GetParam().result);
  EXPECT_EQ(ib.qualified.size(), 1u);  // the match is not qualified again
  ASSERT_EQ(ib.symbol_searches.size(), 1u);
  EXPECT_EQ(out.rfind("🔍 Finding contract for ", 0), 0u);
  EXPECT_EQ(out.find("🔍", 1), std::string::npos);
}

// The skipped row passes over an OPT hit and a EUR hit, then takes the first STK/USD hit (NYSE)
// ahead of a later one. The future row shows the hit's own symbol (DAX) replacing the requested
// FDAX. An option request never accepts a stock hit.
INSTANTIATE_TEST_SUITE_P(
    Matches, MatchingSymbolsFallback,
    ::testing::Values(
        FallbackCase{"primary_exchange_replaces_exchange", R"({"symbol": "BRK.B"})",
                     {match("BRK B", "STK", "USD", "NYSE")}, "BRK B|STK|NYSE|NYSE|USD||0.000000||77"},
        FallbackCase{"no_primary_takes_the_requested_exchange", R"({"symbol": "BRK.B", "exchange": "ARCA"})",
                     {match("BRK B", "STK", "USD", "")}, "BRK B|STK|ARCA||USD||0.000000||77"},
        FallbackCase{"no_primary_and_no_exchange_gives_smart", R"({"symbol": "BRK.B"})",
                     {match("BRK B", "STK", "USD", "")}, "BRK B|STK|SMART||USD||0.000000||77"},
        FallbackCase{"other_kind_or_currency_skipped", R"({"symbol": "BRK.B", "currency": "USD"})",
                     {match("BRK B", "OPT", "USD", "CBOE"), match("BRK B", "STK", "EUR", "IBIS"),
                      match("BRK B", "STK", "USD", "NYSE"), match("BRKB", "STK", "USD", "ARCA")},
                     "BRK B|STK|NYSE|NYSE|USD||0.000000||77"},
        FallbackCase{"option_never_falls_back_to_the_stock", R"({"symbol": "AAPL", "sec_type": "OPT"})",
                     {match("AAPL", "STK", "USD", "NASDAQ")}, R"({"error": "No contract found for AAPL"})"},
        FallbackCase{"future_in_its_currency", R"({"symbol": "FDAX", "sec_type": "FUT", "currency": "EUR"})",
                     {match("DAX", "FUT", "USD", "CME"), match("DAX", "FUT", "EUR", "EUREX")},
                     "DAX|FUT|EUREX|EUREX|EUR||0.000000||77"},
        FallbackCase{"no_match_at_all", R"({"symbol": "ZZZZ"})", {}, R"({"error": "No contract found for ZZZZ"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The search uses the symbol exactly as given ("BRK.B"), not a rewritten form.
TEST(FindContract, SearchesTheRequestedSymbolText) {
  FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
  const json::value payload = json::parse(R"({"symbol": "BRK.B", "exchange": "NYSE"})");
  printed_by([&] { resolve(ib, payload); });
  ASSERT_EQ(ib.symbol_searches.size(), 1u);
  EXPECT_EQ(ib.symbol_searches[0], "BRK.B");
}

// A missing symbol is printed as null in both the line and the error, but goes to the broker as an
// empty symbol.
TEST(FindContract, AbsentSymbolReadsNullInTheLineAndTheError) {
  FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
  const json::value payload = json::object{};
  std::string found;
  const std::string out = printed_by([&] { found = resolve(ib, payload); });
  EXPECT_EQ(found, R"({"error": "No contract found for null"})");
  EXPECT_EQ(out, "🔍 Finding contract for null...\n");
  EXPECT_EQ(ib.qualified.at(0).symbol, "");
}

// The numeric symbol 7203 is printed and sent as its JSON text "7203".
TEST(FindContract, ANumberSymbolGoesAsItsJsonText) {
  FakeBroker ib;
  const json::value payload = json::parse(R"({"symbol": 7203, "exchange": "TSEJ", "currency": "JPY"})");
  std::string found;
  const std::string out = printed_by([&] { found = resolve(ib, payload); });
  EXPECT_EQ(out, "🔍 Finding contract for 7203...\n");
  ASSERT_EQ(ib.qualified.size(), 1u);
  EXPECT_EQ(ib.qualified[0].symbol, "7203");
}

// Lists or objects in text fields, strike text that does not read as a number ("150 C", "nan") and
// strings holding a NUL character all raise PayloadError after exactly one printed line and before
// any broker call.
TEST(FindContract, ValuesWithNoWrittenFormFailAfterTheLineBeforeAnythingIsSent) {
  const char* refused[] = {
      R"({"symbol": ["AAPL"]})",
      R"({"symbol": {"s": 1}})",
      R"({"symbol": "AAPL", "exchange": ["ISLAND"]})",
      R"({"symbol": "AAPL", "sec_type": "OPT", "strike": "150 C"})",
      R"({"symbol": "AAPL", "sec_type": "OPT", "strike": "nan"})",
      R"({"symbol": "AAPL", "sec_type": "OPT", "strike": [150]})",
      R"({"symbol": "AAPL", "sec_type": "OPT", "right": ["C"]})",
      R"({"symbol": "AA\u0000PL"})",
      R"({"symbol": "AAPL", "currency": "US\u0000D"})",
      R"({"symbol": "AAPL", "sec_type": "FUT", "lastTradeDateOrContractMonth": "2027\u000003"})",
  };
  for (const char* text : refused) {
    FakeBroker ib;
    const json::value payload = json::parse(text);
    std::string out = printed_by([&] { EXPECT_THROW(resolve(ib, payload), runtime::PayloadError) << text; });
    EXPECT_TRUE(ib.calls.empty()) << text;
    EXPECT_EQ(out.rfind("🔍 Finding contract for ", 0), 0u) << text << ": " << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << text << ": " << out;
  }
}

// Failures from either broker operation propagate as std::runtime_error. For findMatchingSymbols
// to run at all, qualification must first come back empty, which the qualify_answer ensures.
TEST(FindContract, BrokerFailuresPropagate) {
  for (const char* operation : {"qualifyContract", "findMatchingSymbols"}) {
    FakeBroker ib;
    ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
    ib.fail(operation, "link lost");
    const json::value payload = json::parse(R"({"symbol": "AAPL"})");
    printed_by([&] { EXPECT_THROW(resolve(ib, payload), std::runtime_error) << operation; });
  }
}

// Two identical requests produce two qualify calls, so no earlier answer is reused.
TEST(FindContract, NoCacheEveryCallAsksAfresh) {
  FakeBroker ib;
  const json::value payload = json::parse(R"({"symbol": "AAPL"})");
  printed_by([&] {
    resolve(ib, payload);
    resolve(ib, payload);
  });
  EXPECT_EQ(ib.qualified.size(), 2u);
}

}  // namespace
