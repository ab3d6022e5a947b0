// Where traders put the symbol when they write it in lower case or by a fund's
// name: in a chat header, after a verb, as the fund's full name. Words in the
// same places that are no tickers stay words, and the prompt is refused.
#include <gtest/gtest.h>

#include <string>

#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

struct SymbolWritten {
  const char* prompt;
  const char* symbol;
  const char* timeframe;
};

class ReadsTheSymbol : public testing::TestWithParam<SymbolWritten> {};

TEST_P(ReadsTheSymbol, AndTheBarSize) {
  const json::object got = vantrel::parse_strategy(json::value(GetParam().prompt));
  EXPECT_EQ(got.at("symbol"), json::value(GetParam().symbol));
  EXPECT_EQ(got.at("timeframe"), json::value(GetParam().timeframe));
}

const SymbolWritten symbols_written[] = {
    // A header: the ticker, a short bar size, then a colon or a dash.
    {"nvda wkly: rsi(14) < 30 buy, rsi(14) > 70 sell", "NVDA", "1 week"},
    {"xom d: close > 50sma buy. exit close < 50sma.", "XOM", "1 day"},
    {"iwm h - rsi(2) < 10 buy, rsi(2) > 80 sell", "IWM", "1 hour"},
    {"tlt w, rsi(14) < 30 buy, rsi(14) > 70 sell", "TLT", "1 week"},
    {"ko: rsi(14)<30 buy, sell after 5 bars", "KO", "1 day"},
    {"nflx (daily): rsi(2) < 10 buy, rsi(2) > 80 sell", "NFLX", "1 day"},
    {"amd (15m) - rsi(2) < 10 buy, rsi(2) > 80 sell", "AMD", "15 mins"},
    {"cat dly golden cross in, death cross out", "CAT", "1 day"},
    // A bar size written the chart platforms' way ("d1", "h4"), a pair of lengths or a comparison on
    // the close right after the ticker.
    {"xom d1 - rsi(14) > 55 buy, rsi(14) < 45 sell", "XOM", "1 day"},
    // The bar's letter straight before the rule, and a few words asking for the test before the ticker.
    {"cost d long rsi(2) < 5, out rsi(2) > 60", "COST", "1 day"},
    {"mu h short when rsi(14) > 80, cover rsi(14) < 50", "MU", "1 hour"},
    {"qcom wk long close > 30wk sma, out close < 30wk sma", "QCOM", "1 week"},
    {"ok so xlf daily buy when close crosses above the 20 day sma sell when it crosses below it", "XLF", "1 day"},
    {"hey all, pls test: dis 4h buy rsi(14) < 30, sell rsi(14) > 60", "DIS", "4 hours"},
    {"uber 30s long ema 5 x above ema 13, ema 5 x below ema 13 out", "UBER", "30 secs"},
    // An English word shouted in capitals, or talk's acronym, is no second ticker.
    {"Buy AMD when RSI(14) crosses above 40 WHILE the close is above the 200 SMA, sell when RSI(14) > 70.", "AMD", "1 day"},
    {"META daily, EV positive I hope: buy when RSI(14) < 30, sell when RSI(14) > 70.", "META", "1 day"},
    // A well-known ticker after an introduction and its colon; seconds written short.
    {"lol anyone tried this one: qqq daily buy when rsi(2) < 10, sell when rsi(2) > 80", "QQQ", "1 day"},
    {"amd 30s scalp: ema 9 x above ema 21 long, ema 9 x below ema 21 out", "AMD", "30 secs"},
    // A futures root after a verb of trading.
    {"short nq on the 5 minute when rsi(14) > 75, cover rsi(14) < 50", "NQ", "5 mins"},
    {"qqq h4 long when close > ema 50, out when close < ema 50", "QQQ", "4 hours"},
    {"tlt 10/30 ema cross up = long, cross down = out", "TLT", "1 day"},
    {"slv close < lower bb(20,2) -> buy, close > upper bb(20,2) -> sell", "SLV", "1 day"},
    // A chat header opening a later sentence, after the settings.
    {"sl 1%, tp 2%. iwm 15m: rsi(2) < 10 buy, rsi(2) > 80 sell", "IWM", "15 mins"},
    // After a request to test it.
    {"pls backtest: dia 1h, buy when rsi(2) < 10, sell when rsi(2) > 80", "DIA", "1 hour"},
    {"can someone test this: xlk daily, buy when rsi(2) < 10, sell when rsi(2) > 80", "XLK", "1 day"},
    // A company's name with one slip in it.
    {"Buy Nvidai when RSI(14) < 30, sell when RSI(14) > 70.", "NVDA", "1 day"},
    {"Short Starbuks when RSI(14) > 70, cover when RSI(14) < 50.", "SBUX", "1 day"},
    {"Trade Pfzier on daily bars: buy when RSI(14) < 30, sell when RSI(14) > 70.", "PFE", "1 day"},
    // A fund described around its ticker.
    {"I trade the Global X Uranium ETF (URA): buy when RSI(14) < 30, sell when RSI(14) > 70.", "URA", "1 day"},
    {"Buy the VanEck ABC Tech fund (ABCT) when RSI(14) < 30, sell when RSI(14) > 70.", "ABCT", "1 day"},
    {"Short the semiconductor sector ETF, SMH, when RSI(14) > 70; cover when RSI(14) < 50.", "SMH", "1 day"},
    {"Short USO (the oil fund) when RSI(14) > 70, cover when RSI(14) < 50.", "USO", "1 day"},
    {"Buy the Nasdaq 100 fund QQQ (a tech ETF) when RSI(14) < 30, sell when RSI(14) > 70.", "QQQ", "1 day"},
    // After a label or a greeting opening the message.
    {"quick q: xlv 15m, rsi(2) < 10 buy, rsi(2) > 80 sell", "XLV", "15 mins"},
    {"hey all, smh daily: rsi(2) < 10 buy, rsi(2) > 80 sell", "SMH", "1 day"},
    // After a verb of testing or trading, inside a question too.
    {"anyone tested qqq with a 10/30 sma cross? long on cross up, flat on cross down", "QQQ", "1 day"},
    {"could someone backtest gld for me? buy when rsi(14) < 30, sell when rsi(14) > 70", "GLD", "1 day"},
    {"i want to test xle hourly, buy when rsi(14) < 30, sell when rsi(14) > 70", "XLE", "1 hour"},
    {"backtest: spy, buy when rsi(2) < 10, sell when rsi(2) > 80", "SPY", "1 day"},
    {"short the iwm when rsi(2) > 90, cover when rsi(2) < 50", "IWM", "1 day"},
    // In parentheses after what it names, or a well-known one.
    {"test the nasdaq etf (qqq): buy when rsi(2) < 10, sell when rsi(2) > 80", "QQQ", "1 day"},
    {"Buy the small-cap fund (iwm) when RSI(14) < 30, sell when RSI(14) > 70.", "IWM", "1 day"},
    // The side with two letters swapped is still the verb before the ticker.
    {"shrot tsla when rsi 14 > 80, cover when rsi 14 < 50", "TSLA", "1 day"},
    {"lnog xle when rsi 14 < 30 sell rsi 14 > 60", "XLE", "1 day"},
    // A fund by its full name, with the fund family in it.
    {"Trade the iShares Russell 2000 ETF on daily bars: buy when RSI(14) < 30, sell when RSI(14) > 70.", "IWM", "1 day"},
    {"Buy the Energy Select Sector SPDR fund when RSI(14) < 30, sell when RSI(14) > 70.", "XLE", "1 day"},
    {"Short the United States Oil Fund when RSI(14) > 70 and cover when RSI(14) < 50.", "USO", "1 day"},
    {"Weekly bars on the SPDR S&P 500 ETF Trust: buy when RSI(14) < 30, sell when RSI(14) > 70.", "SPY", "1 week"},
    // A well-known ticker opening a chat message after its filler, with a label or a description in
    // parentheses after it.
    {"ok lol. gld daily long when close > 50sma, out when close < 50sma", "GLD", "1 day"},
    {"tlt setup: rsi(2) < 10 buy, rsi(2) > 80 sell", "TLT", "1 day"},
    {"xlf (financials etf) daily: rsi(2) < 10 buy, rsi(2) > 80 sell", "XLF", "1 day"},
    // A fund described by what it holds, right before its ticker, or in parentheses after it.
    {"Buy the biotech ETF XBI when RSI(14) < 30, sell when RSI(14) > 70.", "XBI", "1 day"},
    {"Short the emerging markets fund EEM when RSI(14) > 70, cover when RSI(14) < 50.", "EEM", "1 day"},
    {"Trade the IWM fund (the Russell 2000 one): buy when RSI(14) < 30, sell when RSI(14) > 70.", "IWM", "1 day"},
    // What it holds, then the ticker it is held through, or said again more exactly.
    {"I mostly hold the total market via VTI. Buy when RSI(14) < 30, sell when RSI(14) > 70.", "VTI", "1 day"},
    {"Buy silver, well the silver ETF SLV, when RSI(14) < 30, sell when RSI(14) > 70.", "SLV", "1 day"},
    // A span of years before what a bond fund holds.
    {"Short the 20+ year Treasury fund TLT when RSI(14) > 70, cover when RSI(14) < 50.", "TLT", "1 day"},
    {"Buy the 7-10 year Treasury ETF IEF when RSI(14) < 30, sell when RSI(14) > 70.", "IEF", "1 day"},
    // The value of the symbol: "the close of Costco".
    {"When the RSI(2) of Microsoft is under 10, buy it. Sell when RSI(2) > 80.", "MSFT", "1 day"},
    {"If the close of Home Depot is above its 50-day SMA, buy it. Sell when RSI(14) > 70.", "HD", "1 day"},
};

INSTANTIATE_TEST_SUITE_P(Prompts, ReadsTheSymbol, testing::ValuesIn(symbols_written));

// The same places hold English words, and descriptions that fit several funds: no symbol is made of them.
TEST(SymbolWording, WordsInATickersPlaceAreNoTicker) {
  for (const char* prompt : {"all wkly: rsi(14) < 30 buy, rsi(14) > 70 sell",
                             "it d: close > 50sma buy. exit close < 50sma.",
                             "so d long when rsi(14) < 30, sell when rsi(14) > 70",
                             "rules for now: cat daily buy when rsi(14) < 30, sell when rsi(14) > 70",
                             "ok so it daily buy when rsi(14) < 30, sell when rsi(14) > 70",
                             "anyone backtest this? buy when rsi(14) < 30, sell when rsi(14) > 70",
                             "quick q: is rsi(2) < 10 a good buy? sell when rsi(2) > 80",
                             "short it when rsi(14) > 70, cover when rsi(14) < 50",
                             "test on daily bars: buy when rsi(14) < 30, sell when rsi(14) > 70",
                             "backtest the gold ETF: buy when rsi(14) < 30, sell when rsi(14) > 70",
                             "Trade the SPDR fund: buy when RSI(14) < 30, sell when RSI(14) > 70.",
                             // A lower-case word after a verb is a ticker only when it is a known one.
                             "buy zzzq when rsi(14) < 30, sell when rsi(14) > 70",
                             // A word in parentheses after no name of a company or fund.
                             "Buy when rsi(2) < 10 (oversold), sell when rsi(2) > 80",
                             "Buy the stock (it) when rsi(2) < 10, sell when rsi(2) > 80",
                             "two rules: (a) buy when rsi(2) < 10, (c) sell when rsi(2) > 80",
                             // A setting's label opening a chat message is no ticker.
                             "sl .5%, tp 1%. rsi(2) < 10 buy, rsi(2) > 80 sell",
                             // English words in a ticker's place before a bar size or a comparison.
                             "use h1 - rsi(14) > 55 buy, rsi(14) < 45 sell",
                             "rsi(2) < 10 buy. hold 5d, then sell",
                             "Googled this one: buy when RSI(14) < 30, sell when RSI(14) > 70.",
                             "after close < lower bb(20,2) buy, close > upper bb(20,2) sell",
                             "sl 1%, tp 2%. use 15m: rsi(2) < 10 buy, rsi(2) > 80 sell",
                             "pls backtest: this 1h, buy when rsi(2) < 10, sell when rsi(2) > 80",
                             // Words one slip from a company's name that are English, or a name of five
                             // letters and less with a slip, or a slip written in lower case.
                             "Modern traders buy when RSI(14) < 30, sell when RSI(14) > 70.",
                             "Being careful, buy when RSI(14) < 30, sell when RSI(14) > 70.",
                             "Buy Tesal when RSI(14) < 30, sell when RSI(14) > 70.",
                             "buy microsft when rsi(14) < 30, sell when rsi(14) > 70",
                             "Buy Microsofts when RSI(14) < 30, sell when RSI(14) > 70.",
                             // A slip other than two letters swapped makes no verb.
                             "shot uso when rsi 7 > 85 cover rsi 7 < 40 sl 5%",
                             // Before a label, only a well-known ticker that is no English word.
                             "quick idea: buy when rsi(2) < 10, sell when rsi(2) > 80",
                             "cost basis: buy when rsi(2) < 10, sell when rsi(2) > 80",
                             // What a fund holds, with no ticker: several funds hold it.
                             "Buy the health care ETF when RSI(14) < 30, sell when RSI(14) > 70.",
                             "Buy gold via the futures when RSI(14) < 30, sell when RSI(14) > 70."}) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// A second ticker written in lower case, beside one found, is a second symbol: the prompt is refused
// rather than read for the first one alone.
TEST(SymbolWording, ASecondLowerCaseTickerIsASecondSymbol) {
  for (const char* prompt : {"qqq, or maybe spy, daily: rsi(2) < 10 buy, rsi(2) > 80 sell",
                             "For TSLA and nvda: buy when rsi(2) < 10, sell when rsi(2) > 80",
                             "Buy XLE when rsi(2) < 10 and xlk is above its 50-day SMA, sell when rsi(2) > 80"}) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
  // The same ticker written twice, in either case, is one symbol.
  EXPECT_EQ(vantrel::parse_strategy(json::value("SPY daily: buy spy when rsi(2) < 10, sell when rsi(2) > 80")).at("symbol"),
            json::value("SPY"));
}

// A company named beside another company's ticker is a second symbol, whichever way the two are
// written; the company beside its own ticker is one.
TEST(SymbolWording, ACompanyBesideAnotherTickerIsASecondSymbol) {
  for (const char* prompt :
       {"I trade NQ and want to see how it looks on Apple. Buy when RSI(14) < 30, sell when RSI(14) > 70.",
        "Buy MSFT when Nvidia is above its 50-day SMA and RSI(14) < 30, sell when RSI(14) > 70."}) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
  EXPECT_EQ(vantrel::parse_strategy(json::value("Nvidia (NVDA): buy when RSI(14) < 30, sell when RSI(14) > 70.")).at("symbol"),
            json::value("NVDA"));
}

// A ticker the writer plainly speaks of as their past or background is not the symbol: the one the
// rules are for is read.
TEST(SymbolWording, ATickerOfTheWritersPastIsNoSecondSymbol) {
  const std::pair<const char*, const char*> read[] = {
      {"I used to trade NQ off the 4 hour chart and want to see how it looks on Apple. Buy when RSI(14) < 30, sell "
       "when RSI(14) > 70.",
       "AAPL"},
      {"CL guy here, testing USO. Buy when RSI(14) < 30, sell when RSI(14) > 70.", "USO"},
      {"I traded ES for years; now SPY: buy when RSI(14) < 30, sell when RSI(14) > 70.", "SPY"},
      {"Coming from ZN, I want to test TLT. Buy when RSI(14) < 30, sell when RSI(14) > 70.", "TLT"},
      {"My old GC system, ported to GLD. Buy when RSI(14) < 30, sell when RSI(14) > 70.", "GLD"},
      {"I spent 9 years on the ES desk. Trade SPY: buy when RSI(14) < 30, sell when RSI(14) > 70.", "SPY"},
      {"Retired CBOT local here. QQQ daily: buy when RSI(14) < 30, sell when RSI(14) > 70.", "QQQ"},
  };
  for (const auto& [prompt, symbol] : read) {
    SCOPED_TRACE(prompt);
    EXPECT_EQ(vantrel::parse_strategy(json::value(prompt)).at("symbol"), json::value(symbol));
  }
  for (const char* prompt : {
           // The past ticker in a rule: which one the rules are for is not plain.
           "I used to trade NQ. Buy QQQ when NQ is above its 50-day SMA, sell when RSI(14) > 70.",
           "My old GC system, ported to GLD: buy when RSI(14) < 30, sell when RSI(14) > 70.",
           // Two tickers, one of them past, beside a third: still two.
           "I used to trade NQ and ES. Buy SPY when RSI(14) < 30, sell when RSI(14) > 70.",
           // Not said to be past.
           "I like NQ and want to see how it looks on SPY. Buy when RSI(14) < 30, sell when RSI(14) > 70."}) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// A kind of account marked as the writer's ("my IRA", "a Roth IRA", "the HSA account") is no ticker; the
// same word that a rule trades is the symbol, and one beside another ticker without such a mark is a second.
TEST(SymbolWording, AnAccountOfTheWriterIsNoTicker) {
  const std::pair<const char*, const char*> read[] = {
      {"This is for my IRA. Buy QQQ when RSI(14) < 30, sell when RSI(14) > 70.", "QQQ"},
      {"I run this in a ROTH IRA. Buy SCHD when RSI(14) < 30, sell when RSI(14) > 70.", "SCHD"},
      {"Buy DIA when RSI(14) < 30, sell when RSI(14) > 70, in our HSA account.", "DIA"},
      {"In my IRA I'd buy IRA when RSI(14) < 30, sell when RSI(14) > 70.", "IRA"},
  };
  for (const auto& [prompt, symbol] : read) {
    SCOPED_TRACE(prompt);
    EXPECT_EQ(vantrel::parse_strategy(json::value(prompt)).at("symbol"), json::value(symbol));
  }
  EXPECT_THROW(vantrel::parse_strategy(json::value("IRA and QQQ: buy when RSI(14) < 30, sell when RSI(14) > 70.")),
               vantrel::StrategyParseError);
}

// A fund named by its full name and a ticker written beside it: the ticker wins, as for companies;
// two different tickers stay two symbols.
TEST(SymbolWording, AFundsNameBesideATicker) {
  EXPECT_EQ(vantrel::parse_strategy(json::value("Buy the SPDR Gold fund (GLD) when RSI(14) < 30, sell when RSI(14) > 70."))
                .at("symbol"),
            json::value("GLD"));
  EXPECT_THROW(vantrel::parse_strategy(json::value("Buy the SPDR Gold fund when AAPL and MSFT RSI(14) < 30, sell when RSI(14) > 70.")),
               vantrel::StrategyParseError);
  // A capital word of a fund's name written elsewhere too is a ticker of its own.
  EXPECT_THROW(vantrel::parse_strategy(json::value(
                   "Buy the ARK Innovation fund (ARKK) when ARK is above its 50-day SMA, sell when RSI(14) > 70.")),
               vantrel::StrategyParseError);
  // Two tickers, neither inside a fund's name, stay two symbols.
  EXPECT_THROW(vantrel::parse_strategy(json::value("Buy AAPL and the fund (MSFT) when RSI(14) < 30, sell when RSI(14) > 70.")),
               vantrel::StrategyParseError);
}

}  // namespace
