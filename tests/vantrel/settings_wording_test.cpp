// Position size, costs, holding time and the side of the trade, said the many
// ways traders say them: each phrasing gives exactly the fields written beside
// it, wherever it stands around the rules.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <string>

#include "vantrel/schemas.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

// One rule pair, so that only the settings differ from case to case.
const std::string settings_rules = "Buy SPY when RSI(14) < 30, sell when RSI(14) > 70. ";

// The fields a case may set, as the configuration holds them.
json::object settings_of(const std::string& prompt) {
  const json::object got = vantrel::StrategyConfig(vantrel::parse_strategy(json::value(prompt))).to_json();
  json::object out;
  for (const char* field : {"position_size_pct", "position_size_shares", "initial_capital", "commission_pct",
                            "commission_per_trade", "slippage_pct", "exit_after_bars", "direction"}) {
    const json::value& v = got.at(field);
    out[field] = v.is_int64() ? json::value(v.to_number<double>()) : v;
  }
  return out;
}

struct Phrasing {
  const char* words;
  const char* expected;  // the fields that differ from the defaults
};

class ReadsSettings : public testing::TestWithParam<Phrasing> {};

TEST_P(ReadsSettings, GivesTheseFields) {
  json::object expected = settings_of(settings_rules);
  const json::value given = json::parse(GetParam().expected);
  for (const auto& [key, value] : given.as_object())
    expected[key] = value.is_int64() ? json::value(value.to_number<double>()) : value;
  for (const std::string& prompt : {settings_rules + GetParam().words, std::string(GetParam().words) + ". " + settings_rules}) {
    SCOPED_TRACE(prompt);
    EXPECT_EQ(json::value(settings_of(prompt)), json::value(expected)) << json::serialize(settings_of(prompt));
  }
}

const Phrasing phrasings[] = {
    // A share of the equity per trade, with or without the word "equity", the sign spaced or not.
    {"10% per trade", R"({"position_size_pct":10})"},
    {"25k acct, 10 % per trade", R"({"position_size_pct":10,"initial_capital":25000})"},
    {"put 20% on each trade", R"({"position_size_pct":20})"},
    {"15 percent of equity per trade", R"({"position_size_pct":15})"},
    {"trade a quarter of my equity", R"({"position_size_pct":25})"},
    {"use a tenth of the account per trade", R"({"position_size_pct":10})"},
    // The share as a fraction, of the account written short, or wanted per trade.
    {"1/4 of the account", R"({"position_size_pct":25})"},
    {"1/5 of my equity", R"({"position_size_pct":20})"},
    {"60% of acct", R"({"position_size_pct":60})"},
    {"I only want a tenth of my equity in each trade", R"({"position_size_pct":10})"},
    // The account the writer trades, said of themselves.
    {"I run a modest account ($40,000)", R"({"initial_capital":40000})"},
    {"I trade a small acct (25k)", R"({"initial_capital":25000})"},
    {"I have $8,000 to start with", R"({"initial_capital":8000})"},
    {"I have 12k to start", R"({"initial_capital":12000})"},
    // Dollars in words.
    {"2 bucks a trade", R"({"commission_per_trade":2})"},
    {"commission of 1.5 dollars per trade", R"({"commission_per_trade":1.5})"},
    {"assume a dollar in commission per trade", R"({"commission_per_trade":1})"},
    {"start with 10000 dollars", R"({"initial_capital":10000})"},
    {"start with 10 grand", R"({"initial_capital":10000})"},
    {"Account 25,000", R"({"initial_capital":25000})"},
    {"My account is about 30k and I put the full amount in each trade", R"({"initial_capital":30000,"position_size_pct":100})"},
    {"the account is roughly $25,000", R"({"initial_capital":25000})"},
    {"use the whole account per trade", R"({"position_size_pct":100})"},
    {"starting capital: 50000", R"({"initial_capital":50000})"},
    {"starting capital of 1.5 million dollars", R"({"initial_capital":1500000})"},
    // Costs in percent written out.
    {"slippage of 0.1 percent", R"({"slippage_pct":0.1})"},
    {"commission 0.05 pct", R"({"commission_pct":0.05})"},
    {"comms $1 per order", R"({"commission_per_trade":1})"},
    {"$1/trade commission", R"({"commission_per_trade":1})"},
    // A holding time however it is capped.
    {"cap each trade at 12 days", R"({"exit_after_bars":12})"},
    {"limit the holding time to 5 days", R"({"exit_after_bars":5})"},
    {"4 bar exit", R"({"exit_after_bars":4})"},
    // A holding time as the other way out, with its bound said.
    {"or after 12 days at most", R"({"exit_after_bars":12})"},
    {"exit after 7 bars at the latest", R"({"exit_after_bars":7})"},
    {"max 15 bars", R"({"exit_after_bars":15})"},
    {"12 candles max", R"({"exit_after_bars":12})"},
    {"I never hold more then 9 bars though", R"({"exit_after_bars":9})"},
    {"sell after one day", R"({"exit_after_bars":1})"},
    {"exit after 8 bars or at a 2% stop, whichever comes first", R"({"exit_after_bars":8})"},
    // Thousands and millions after the dollar sign, as a phrase of their own; shares counted in thousands
    // or written short.
    {"$75k", R"({"initial_capital":75000})"},
    {"$ 30 k, 10% per trade", R"({"initial_capital":30000,"position_size_pct":10})"},
    {"$1.5m", R"({"initial_capital":1500000})"},
    {"3k shares", R"({"position_size_shares":3000})"},
    {"1.5k shares per trade", R"({"position_size_shares":1500})"},
    {"150 shrs", R"({"position_size_shares":150})"},
    {"40 sh", R"({"position_size_shares":40})"},
    // An amount corrected with an explicit word: the correction replaces the amount of its kind before it.
    {"start with $50k... actually make that $80k", R"({"initial_capital":80000})"},
    {"a $20,000 account, no wait, $25,000", R"({"initial_capital":25000})"},
    {"commission 0.1%, or rather 0.05%", R"({"commission_pct":0.05})"},
    {"25k acct, 10% per trade. correction: 15%", R"({"initial_capital":25000,"position_size_pct":15})"},
    // A count of shares as order tickets label it; thousands in the account, or ending a phrase after "with".
    {"qty 100", R"({"position_size_shares":100})"},
    {"Size: 1,000 shares", R"({"position_size_shares":1000})"},
    {"quantity: 250 shares", R"({"position_size_shares":250})"},
    {"50k in the account", R"({"initial_capital":50000})"},
    {"test it with $25k", R"({"initial_capital":25000})"},
    // A part of one percent in words; thousands before "USD".
    {"half a percent commission", R"({"commission_pct":0.5})"},
    {"slippage of a quarter of a percent", R"({"slippage_pct":0.25})"},
    {"250k USD", R"({"initial_capital":250000})"},
    // The share said of each trade.
    {"each trade takes 25% of a $200,000 account", R"({"position_size_pct":25,"initial_capital":200000})"},
    {"every position gets 10% of the equity", R"({"position_size_pct":10})"},
    // The money put into the account, and all of it in each trade.
    {"I'd put in $200,000 and use all of it", R"({"initial_capital":200000,"position_size_pct":100})"},
    {"I'll invest $15k", R"({"initial_capital":15000})"},
    // "Actually" before an amount of another setting corrects nothing: both are read.
    {"commission 0.1%. Actually, 0.05% slippage too", R"({"commission_pct":0.1,"slippage_pct":0.05})"},
    // A share in words restated as a percent: the percent says it exactly.
    {"about a quarter of my equity, say 25%", R"({"position_size_pct":25})"},
    {"put a third of the account in (33%)", R"({"position_size_pct":33})"},
    {"use a third of my capital, let's say 35%", R"({"position_size_pct":35})"},
    // A percent after the share that belongs to something else is not its restatement.
    {"trade a quarter of my equity, 0.1% commission", R"({"position_size_pct":25,"commission_pct":0.1})"},
    // One bar held, said as the next day or bar; at its close when a fill is named.
    {"sell the next day", R"({"exit_after_bars":1})"},
    {"I hold for exactly 8 bars", R"({"exit_after_bars":8})"},
    {"exit: 12 bars", R"({"exit_after_bars":12})"},
    // Costs said loosely, and per side, as the backtest charges them.
    {"I'd also like to model some slippage, say 0.05 percent", R"({"slippage_pct":0.05})"},
    {"0.05% comms per side", R"({"commission_pct":0.05})"},
    {"fees 0.04% per fill", R"({"commission_pct":0.04})"},
    // Three decimals of a percent stay decimals.
    {"slippage 0.125%", R"({"slippage_pct":0.125})"},
    {"$2 commission per execution", R"({"commission_per_trade":2})"},
    {"3 bps of slippage per fill", R"({"slippage_pct":0.03})"},
    {"exit at the close of the next bar", R"({"exit_after_bars":1})"},
    {"get out on the following session's close", R"({"exit_after_bars":1})"},
    // A share per trade after the account, or put into each trade; a slip in "equity" or "account".
    {"10k acct 20% per trade", R"({"initial_capital":10000,"position_size_pct":20})"},
    {"I have a 30k account and want to put 25% into each trade", R"({"initial_capital":30000,"position_size_pct":25})"},
    {"put 15% in each trade", R"({"position_size_pct":15})"},
    {"10% of equtiy per trade", R"({"position_size_pct":10})"},
    {"5% of the acount per trade", R"({"position_size_pct":5})"},
    // The account said loosely, put into the account, or the money used ending a phrase.
    {"I'll put 20k into the account", R"({"initial_capital":20000})"},
    {"I'd deposit 40k in my account", R"({"initial_capital":40000})"},
    {"I manage a small account, about 20k", R"({"initial_capital":20000})"},
    {"Use $10k, which is my whole test account", R"({"initial_capital":10000})"},
    {"backtest it with $20,000", R"({"initial_capital":20000})"},
    {"using $15k", R"({"initial_capital":15000})"},
    // Holding time in days cut short.
    {"hold 5d", R"({"exit_after_bars":5})"},
    {"exit after 3 d", R"({"exit_after_bars":3})"},
    {"exit afer 15 bars", R"({"exit_after_bars":15})"},
    // A number between two cost labels goes with the one that has none.
    {"$2 comms 2bp slip", R"({"commission_per_trade":2,"slippage_pct":0.02})"},
    {"commission 0.1% slippage 0.05%", R"({"commission_pct":0.1,"slippage_pct":0.05})"},
    {"slippage 0.05% commission 0.1%", R"({"commission_pct":0.1,"slippage_pct":0.05})"},
    // The amount the backtest starts with, ending a phrase; a holding time given to the trade.
    {"Start 50k", R"({"initial_capital":50000})"},
    {"start at $20,000", R"({"initial_capital":20000})"},
    {"I just give it 10 bars and close it, no matter what", R"({"exit_after_bars":10})"},
    {"give each trade 5 days", R"({"exit_after_bars":5})"},
    // What kind of things the writer holds says nothing of the strategy.
    {"I'm retired and mostly hold ETFs", R"({})"},
    {"I just own index funds, but 25k acct", R"({"initial_capital":25000})"},
    // The money the writer has, said of themselves, loosely or with what it is for; a share of "it" each time.
    {"we've got like $40,000 to play with", R"({"initial_capital":40000})"},
    {"I have about 12k in my account", R"({"initial_capital":12000})"},
    {"I got $9,500.", R"({"initial_capital":9500})"},
    {"we have $60,000 and put 50% of it in each trade", R"({"initial_capital":60000,"position_size_pct":50})"},
    {"Account $50,000; use 40% of it every time", R"({"initial_capital":50000,"position_size_pct":40})"},
    // No commission, said in words.
    {"my broker charges nothing for trades", R"({"commission_pct":0})"},
    {"I pay nothing in fees", R"({"commission_pct":0})"},
    {"commissions are zero", R"({"commission_pct":0})"},
    {"comms: 0, slippage 0.02%", R"({"slippage_pct":0.02})"},
    // The decade the writer started in is neither a bar size nor a span of the test.
    {"I've been investing since the '90s", R"({})"},
    {"we started trading back in the 2000s", R"({})"},
    // The amount the backtest starts with, then "start"; money the writer has, with a word between.
    {"40k start", R"({"initial_capital":40000})"},
    {"$15k to start", R"({"initial_capital":15000})"},
    {"I just have about $12,000 to trade with", R"({"initial_capital":12000})"},
    {"we have 30k in a trading account", R"({"initial_capital":30000})"},
    {"with 20% of our money each time", R"({"position_size_pct":20})"},
    // A cost said of the broker, assumed, or charged on each order or ticket.
    {"the commission at my broker is 0.1% for every order", R"({"commission_pct":0.1})"},
    {"commissions assumed at $2 per ticket", R"({"commission_per_trade":2})"},
    // A holding time capped with "max" after the count or before it cut short.
    {"or 8 bars max", R"({"exit_after_bars":8})"},
    {"hold max 4d", R"({"exit_after_bars":4})"},
    // Never all in, beside the smaller size given.
    {"25% of equity per trade, since I never go all in", R"({"position_size_pct":25})"},
    {"my uncle traded them in the '70s", R"({})"},
    // A cost said loosely with "like"; no commission said of the broker.
    {"slippage is like 0.02%", R"({"slippage_pct":0.02})"},
    {"no commission at my broker, slippage 0.01%", R"({"slippage_pct":0.01})"},
    // Dots parting the thousands of dollars, as much of Europe writes them.
    {"Capital 40.000 dollars", R"({"initial_capital":40000})"},
    {"start with $1.250.000", R"({"initial_capital":1250000})"},
    // The capital by another name, or asked for "as" an amount.
    {"starting money 20000 dollars", R"({"initial_capital":20000})"},
    {"please use the capital as $30,000", R"({"initial_capital":30000})"},
    // The side said on its own agrees with the settings_rules.
    {"long only", R"({})"},
    {"Long-only.", R"({})"},
    {"no shorting", R"({})"},
};

INSTANTIATE_TEST_SUITE_P(Words, ReadsSettings, testing::ValuesIn(phrasings));

// The side said on its own decides an entry written without one, and refuses
// settings_rules of the other side.
TEST(SettingsWording, TheSideSaidAloneDecidesAndMustAgree) {
  EXPECT_EQ(vantrel::parse_strategy(json::value("SPY short only. Enter when RSI(14) > 70, exit when RSI(14) < 50."))
                .at("direction"),
            json::value("short"));
  EXPECT_EQ(vantrel::parse_strategy(json::value("SPY, only shorts. Enter when RSI(14) > 70, exit when RSI(14) < 50."))
                .at("direction"),
            json::value("short"));
  EXPECT_EQ(vantrel::parse_strategy(json::value("DIA weekly, long only: 10 wk SMA > 40 wk SMA. Out when 10 < 40."))
                .at("direction"),
            json::value("long"));
  // "only" inside a rule is no side said alone: "go long only when ..." is the long entry.
  EXPECT_EQ(json::serialize(vantrel::parse_strategy(json::value("SPY: go long only when RSI(14) < 30, sell when RSI(14) > 70."))
                                .at("entry")),
            R"([[{"left":{"indicator":"rsi","period":14},"op":"below","right":{"indicator":"value","value":3E1}}]])");
  for (const char* prompt : {
           "SPY long only. Short when RSI(14) > 70, cover when RSI(14) < 50.",
           "SPY, no shorting. Short when RSI(14) > 70, cover when RSI(14) < 50.",
           "SPY short-only: buy when RSI(14) < 30, sell when RSI(14) > 70.",
       }) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// Words close to these that say something else stay refused: risking a share of
// the account is sizing by risk, "a 20-day exit" may be the exit on a 20-day low,
// and a third of the equity has no exact share.
TEST(SettingsWording, NearbyWordsThatSaySomethingElseAreRefused) {
  for (const char* words : {"risk a quarter of my equity", "i want to risk a quarter of my equity", "or after 12 days at least", "exit after 12 days at least", "sell after 5 bars minimum", "1/3 of the account",
                            "1/4 of my shares", "I have 15 to start with", "I run a small account (15)", "risk 1% per trade", "a 20 day exit", "trade a third of my equity",
                            "expect 1% per trade", "aim for 3% per trade", "2% per trade max loss",
                            // Two capitals without a word that corrects; a correction with nothing before it to
                            // correct; a percent that does not restate the share in words; part of a share.
                            "$50k account, $80k", "use a $50k account and $80k", "actually make that $80k",
                            "about a third of my account, let's say 50%", "2.5 shares",
                            // The next open is another fill than a bar held to its close.
                            "sell at the next day's open", "exit the next day at the open",
                            // A cost for the round trip is not the same amount on each fill.
                            "commission 0.1% round trip", "$5 round-turn commission", "1 bp comm rt",
                            // Dollars put into each trade are no account, and no size the backtest has.
                            "commission 0.1%, slippage 0.05%. Actually 0.02%.",
                            "I'd put $5,000 in each trade", "I'd put $5,000 on it", "qty 10%", "with 25k shares of volume",
                            // Thousands put into each trade, used per trade, or a loss per trade after the account.
                            "I'll put 20k into each trade", "use $10k per trade", "10k acct, lose 2% per trade",
                            // A day count cut short that is a length, not a holding time.
                            "hold while close > 5d high",
                            // A start without thousands or dollars, or thousands put into each trade.
                            "start 50", "start 50k per trade",
                            // Dollars named for a target or a stop are an exit in dollars, not a cost per trade;
                            // what each trade "risks" of the account sizes by risk.
                            "tp $300 per trade", "stop at $150 a trade", "size it so each trade risks 0.5% of the account",
                            // Money the writer has in something else, or without dollars or thousands; "$5,000"
                            // is never cut to $5.
                            "I have $5,000 invested", "I have 15 to play with", "we have $5,000 in bonds",
                            "I have $5,000 per trade",
                            // No commission beside a commission; an amount of zero in another unit.
                            "no commissions, $3 per trade", "my broker charges nothing, commission 0.1%",
                            "$1 commission. Commissions are zero.", "commission: 0 per share",
                            // A decade said of the test, not of the writer; seconds as a decade without bars.
                            "backtest it since the 80s", "test it over the 1990s", "in the 30s",
                            // Never all in, with no smaller size given or with all of it.
                            "since I never go all in", "we never go all in, 100% of equity per trade",
                            // Risking a share of the account is the position's share or the loss allowed: not said.
                            "risk 30% of capital per trade", "risk half of the account on each trade",
                            "stop 4%, and I'll risk 35% of my account per trade",
                            // "start" after an amount that is not a phrase of its own.
                            "25k start per trade", "the commission of my broker is 0.1% per share"}) {
    const std::string prompt = settings_rules + words;
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// "10m" before an average is its length: months on monthly bars; on minute bars it is not said whether it
// counts minutes or bars, and is refused. Before a rule's own indicator it stays the bar size.
TEST(SettingsWording, AnAveragesLengthWithAnMIsMonthsOnMonthlyBars) {
  const json::object monthly =
      vantrel::parse_strategy(json::value("qqq monthly: buy close > 12m sma, sell close < 12m sma"));
  EXPECT_EQ(monthly.at("timeframe"), json::value("1 month"));
  EXPECT_EQ(json::serialize(monthly.at("entry")),
            R"([[{"left":{"indicator":"close"},"op":"above","right":{"indicator":"sma","period":12}}]])");
  EXPECT_EQ(vantrel::parse_strategy(json::value("qqq 15m ema 8 > ema 21 buy, ema 8 < ema 21 sell")).at("timeframe"),
            json::value("15 mins"));
  EXPECT_THROW(vantrel::parse_strategy(json::value("qqq 5m: buy close > 10m sma, sell close < 10m sma")),
               vantrel::StrategyParseError);
}

// An amount counted in a unit the backtest has no cost, size or stop for ("per share", "/sh",
// "a contract") is not the amount per trade: the whole phrase is refused, never read without its unit.
TEST(SettingsWording, AnAmountInAnUnreadUnitIsRefusedNotDropped) {
  for (const char* words : {"comms $0.005/sh.", "comms $0.005 / share", "commission $0.01 per share", "$0.005 per sh commission",
                            "commission 0.1% per contract", "fees $1 per lot", "commission $0.65 a contract",
                            "slippage 2 bps per share", "10% of equity per leg"}) {
    const std::string prompt = settings_rules + words;
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

}  // namespace
