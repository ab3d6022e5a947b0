// Tokens of a strategy prompt and the lexicon of what carries trading content.
#include "prompt_words.hpp"

#include <cctype>
#include <map>
#include <regex>
#include <set>

namespace vantrel::prompt {

Tokens tokenize(const std::string& text) {
  static const std::regex token(
      R"(\$|\d+(?:\.\d+)?|[a-z]+(?:['’][a-z]+)?|->|=>|>=|<=|[()<>:,.;=\n!?&/+%])");
  Tokens out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
    std::string t = it->str();
    // Filled with characters, not copied from literals: GCC 12 at -O3 misreads those
    // copies into a short string as overlapping.
    if (t == "\n" || t == "!" || t == "?") t.assign(1, '.');
    const auto curly = t.find("’");
    if (curly != std::string::npos) t.replace(curly, std::string_view("’").size(), 1, '\'');
    out.push_back(t);
  }
  return out;
}

bool is_number(const std::string& t) { return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0])); }

std::string join(const Tokens& tokens, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < tokens.size(); ++i) {
    const bool tight = tokens[i] == "," || tokens[i] == ")" || tokens[i] == "." || (i > from && tokens[i - 1] == "(");
    out += (out.empty() || tight ? "" : " ") + tokens[i];
  }
  return out;
}

bool is_trading_word(const std::string& t) {
  static const std::set<std::string> words{
      "buy", "buying", "sell", "selling", "short", "shorting", "long", "exit", "enter", "entry", "cover", "covering",
      "flat", "sma", "ema", "ma", "rsi", "macd", "atr", "bollinger", "bb", "band", "bands", "average", "averages",
      "crosses", "cross", "crossing", "crossover", "above", "below", "over", "under", "signal", "histogram", "hist",
      "stop", "target", "profit", "trail", "trailing", "shares", "commission", "commissions", "slippage", "high",
      "low", "close", "price", "rises", "falls", "drops", "breaks", "exceeds", "reaches", "hits", "tops", "golden",
      "death", "<", ">", ">=", "<=", "=>", "->", "%", "rebalance", "hold"};
  return words.count(t) > 0 || is_number(t);
}

bool named_only_when_unread(const std::string& concept_word) {
  // Words that also turn up in a trader's asides ("banks can gap", "a momentum
  // thing", "whichever comes first"): named in a refusal, never a refusal alone.
  static const std::set<std::string> words{"gap", "gaps", "yield", "overnight", "swing", "cheap", "expensive",
                                           "bullish", "bearish", "momentum"};
  return words.count(concept_word) > 0;
}

std::string unsupported_concept(const Tokens& t, std::size_t i) {
  static const std::map<std::string, std::string, std::less<>> single{
      {"vwap", "VWAP"}, {"option", "options"}, {"options", "options"}, {"calls", "options"}, {"call", "options"},
      {"puts", "options"}, {"0dte", "options"}, {"dte", "options"}, {"spread", "spreads"}, {"pairs", "pairs"},
      {"pair", "pairs"}, {"earnings", "earnings"}, {"volume", "volume"}, {"vol", "volume"},
      {"stochastic", "the stochastic oscillator"}, {"stoch", "the stochastic oscillator"}, {"adx", "ADX"},
      {"fibonacci", "Fibonacci levels"}, {"fib", "Fibonacci levels"}, {"sentiment", "sentiment"},
      {"vix", "the VIX"}, {"divergence", "divergence"}, {"engulfing", "candle patterns"},
      {"doji", "candle patterns"}, {"hammer", "candle patterns"}, {"neural", "predictions"},
      {"predicts", "predictions"}, {"predict", "predictions"}, {"cpi", "economic data"}, {"yield", "yields"},
      {"dividend", "dividends"}, {"dividends", "dividends"}, {"rebalance", "rebalancing"},
      {"rebalancing", "rebalancing"}, {"portfolio", "portfolios"}, {"ratio", "ratios"}, {"ratios", "ratios"},
      {"vwma", "VWAP"}, {"obv", "volume"}, {"ichimoku", "Ichimoku"}, {"supertrend", "Supertrend"},
      {"keltner", "Keltner channels"}, {"donchian", "Donchian channels"}, {"cci", "CCI"}, {"mfi", "MFI"},
      {"williams", "Williams %R"}, {"parabolic", "parabolic SAR"}, {"sar", "parabolic SAR"},
      {"z", "z-scores"}, {"zscore", "z-scores"}, {"news", "news"}, {"tweet", "news"}, {"twitter", "news"},
      {"gainer", "scans"}, {"gainers", "scans"}, {"whichever", "choosing between symbols"},
      {"rotation", "choosing between symbols"}, {"premarket", "time of day"}, {"morning", "time of day"},
      {"afternoon", "time of day"}, {"eod", "time of day"}, {"bell", "time of day"}, {"overnight", "time of day"},
      {"monday", "days of the week"}, {"mondays", "days of the week"}, {"tuesdays", "days of the week"},
      {"wednesdays", "days of the week"}, {"thursdays", "days of the week"}, {"fridays", "days of the week"}, {"tuesday", "days of the week"}, {"tues", "days of the week"},
      {"wednesday", "days of the week"}, {"thursday", "days of the week"}, {"thurs", "days of the week"},
      {"friday", "days of the week"}, {"quarter", "fundamentals"}, {"revenue", "fundamentals"},
      {"gap", "gaps"}, {"gaps", "gaps"}, {"half", "partial exits"}, {"scale", "scaling in or out"},
      {"add", "adding to a position"}, {"pyramid", "adding to a position"}, {"pyramiding", "adding to a position"}, {"limit", "limit orders"}, {"cent", "per-share commissions"},
      {"cents", "per-share commissions"}, {"risk", "risk-based sizing"}, {"leverage", "leverage"},
      {"margin", "leverage"}, {"swing", "swing points"}, {"momentum", "momentum"}, {"cheap", "valuation"},
      {"expensive", "valuation"}, {"bullish", "market regimes"}, {"bearish", "market regimes"}};
  const std::string& w = t[i];
  const auto next = [&](std::size_t k) -> const std::string& {
    static const std::string none;
    return i + k < t.size() ? t[i + k] : none;
  };
  if (w == "p" && next(1) == "/" && next(2) == "e") return "valuation ratios";
  if (w == "put" && next(1) == "/" && next(2) == "call") return "options";
  if (w == "opening" && next(1) == "range") return "time of day";
  // "the first hour", "the last 30 minutes": a part of the trading day.
  if (in(w, {"first", "last", "final", "opening", "closing"}) &&
      (in(next(1), {"hour", "hours", "minute", "minutes", "mins", "half-hour"}) ||
       (is_number(next(1)) && in(next(2), {"hour", "hours", "minute", "minutes", "mins"}))))
    return "time of day";
  if ((w == "per" || w == "/") && in(next(1), {"share", "sh", "shs", "shr"})) return "per-share commissions";
  if ((w == "up" || w == "down" || w == "make" || w == "makes" || w == "made" || w == "lose" || w == "lost") &&
      next(1) == "$")
    return "exits in dollars";
  if (w == "made" && is_number(next(1))) return "exits in dollars";
  // "Good morning", "good evening all": a greeting, not a time of day.
  if (in(w, {"morning", "afternoon", "evening"}) && i > 0 && t[i - 1] == "good") return "";
  // "after my morning walk": the writer's day, not the market's.
  if (in(w, {"morning", "afternoon", "evening"}) && i > 0 && t[i - 1] == "my" &&
      in(next(1), {"walk", "coffee", "run", "jog", "commute", "routine", "workout", "shift", "break", "swim"}))
    return "";
  // "Morning.", "Hey, morning all!": the word alone opening the message greets.
  if (in(w, {"morning", "afternoon", "evening"}) && in(next(1), {".", ",", "all", "everyone", "folks", "guys", "team"}) &&
      (i == 0 || (i <= 2 && in(t[0], {"hi", "hey", "hello"}))))
    return "";
  // "add a 5% stop", "add a trailing stop": a setting added to the strategy, not to the position.
  if (w == "add" && (in(next(1), {"stop", "stops", "target", "commission", "commissions", "slippage", "fees", "trailing"}) ||
                     (in(next(1), {"a", "an", "the"}) &&
                      (in(next(2), {"stop", "target", "commission", "slippage", "trailing", "hard"}) ||
                       (is_number(next(2)) && in(next(3), {"%", "stop", "target"}))))))
    return "";
  // "add a time stop", "add a 'safety net'", "add condition: ...", "please add that in too", "let me know if
  // you'd add anything", "no hard stop in the original, but I'd like to add one at 5%": a setting or a rule
  // added to the strategy. Shares, contracts or more of the position added are adding to a position.
  if (w == "add") {
    for (std::size_t k = 1; k <= 4 && !in(next(k), {"", ",", ".", ";", "and", "when", "if", "on", "to", "whenever", "once"}); ++k) {
      if (in(next(k), {"shares", "share", "units", "unit", "contracts", "contract", "lot", "lots", "more", "position", "size"})) break;
      if (in(next(k), {"stop", "stops", "target", "targets", "profit", "commission", "commissions", "fee", "fees", "slippage",
                       "cost", "costs", "condition", "conditions", "filter", "rule", "rules", "safety"}))
        return "";
    }
    if (in(next(1), {"anything", "something"}) && in(next(2), {"", ".", ",", "else"})) return "";
    // "add a time stop of 10 days": the words after the article were read as a setting, and are gone.
    if (in(next(1), {"a", "an"}) && in(next(2), {"", ".", ",", ";"})) return "";
    if (in(next(1), {"that", "those", "this"}) && in(next(2), {"in", "too", "as", "."})) return "";
    if (next(1) == "one" && next(2) == "at")
      for (std::size_t k = 1; k <= 12 && k <= i; ++k)
        if (in(t[i - k], {"stop", "target", "commission", "slippage"})) return "";
  }
  // "Risk management: a 10% trailing stop" is a heading, not sizing by risk.
  if (w == "risk" && in(next(1), {"management", "control"})) return "";
  const auto found = single.find(w);
  return found == single.end() ? "" : found->second;
}

}  // namespace vantrel::prompt
