// Entry, exit and filter rules of a strategy prompt, wherever they stand:
// sentences are split into clauses, each clause into a role ("buy", "exit",
// "only take trades") and a condition, in either order; a condition and a role
// in neighbouring clauses of one sentence make one rule ("When RSI < 30, I buy").
#include <boost/json/array.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "condition_reader.hpp"
#include "prompt_parts.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace vantrel::prompt {

namespace json = boost::json;

namespace {

enum class Role { none, long_entry, short_entry, entry, exit, filter, only_entry };

struct RoleMatch {
  Role role = Role::none;
  std::size_t at = 0, length = 0;
};

// Words that open a value: "trend filter close > 200 sma" labels the condition after it.
bool operand_start(const std::string& w) {
  return is_number(w) || in(w, {"the", "close", "price", "rsi", "macd", "sma", "ema", "ma", "high", "low", "open", "upper",
                                "lower", "middle", "bb", "bollinger"});
}

// The role a trading verb starts at tokens[i], or Role::none.
RoleMatch role_at(const Tokens& t, std::size_t i, std::size_t end) {
  const auto at = [&](std::size_t k) -> const std::string& {
    static const std::string none;
    return i + k < end ? t[i + k] : none;
  };
  const std::string& prev = i > 0 ? t[i - 1] : at(end);
  const std::string& w = at(0);
  const auto match = [&](Role role, std::size_t length) {
    // "short it", "cover the position", "sell everything": the object goes with the verb.
    while (in(at(length), {"it", "them", "everything", "there"}) ||
           (at(length) == "the" && in(at(length + 1), {"trade", "position", "stock", "shares"})))
      length += at(length) == "the" ? 2 : 1;
    // "cover the short", "close my long position": the trade an exit ends, named by its side.
    if (role == Role::exit && in(at(length), {"the", "my", "a"}) && in(at(length + 1), {"short", "long"}) &&
        !operand_start(at(length + 2)))
      length += in(at(length + 2), {"position", "trade"}) ? 3 : 2;
    // "close it out", "close the position out".
    if (in(w, {"close", "closing"}) && length > 1 && at(length) == "out") ++length;
    // "I buy at the close": when a signal is read anyway, said at the end of the rule.
    if (in(at(length), {"at", "on"}) && at(length + 1) == "the" && at(length + 2) == "close" && i + length + 3 == end) length += 3;
    return RoleMatch{role, i, length};
  };
  if (w == "only") {
    std::size_t k = 1;
    // "I only want to buy ...": the wish is the verb's.
    if (at(k) == "want" && at(k + 1) == "to" && (in(at(k + 2), {"buy", "enter"}) || (at(k + 2) == "go" && at(k + 3) == "long")))
      return match(Role::only_entry, at(k + 2) == "go" ? 5 : 4);
    // "only long while close > 200 sma", "only long above the 50 ema": the side, for a condition its entries meet.
    if (at(k) == "long" && in(at(k + 1), {"while", "when", "if", "whenever", "above", "below", "over", "under"}))
      return match(Role::only_entry, 2);
    // "only buy while ...", "only short when ...": the entry's own verb, for a condition every entry meets.
    if (in(at(k), {"take", "trade", "trades", "longs", "enter", "buy", "short", "go", "be", "want"})) {
      const bool buys = in(at(k), {"buy", "enter", "short"}) || (at(k) == "go" && in(at(k + 1), {"long", "short"}));
      if (buys) return match(Role::only_entry, at(k) == "go" ? 3 : 2);
      while (in(at(k), {"take", "trade", "trades", "longs", "shorts", "short", "that", "the", "long", "a", "positions",
                        "signals", "entries", "to", "be", "in", "want", "these", "those", "such", "my", "any", "new"}))
        ++k;
      return RoleMatch{Role::filter, i, k};
    }
    // "only above 200d": a filter said with its comparison straight after.
    if (in(at(k), {"above", "below", "over", "under"})) return RoleMatch{Role::filter, i, 1};
    return {};
  }
  // "filter: rsi14 > 50", "trend filter - close > 200 sma": a condition every entry must meet, labelled.
  // The colon may also end the words the role is looked for in.
  if (in(w, {"filter", "filters"}) && i + 1 < t.size() && in(t[i + 1], {":", "-", "="})) {
    // "filter: only long while close > 200 sma": the label, then the filter said in words.
    const RoleMatch inner = role_at(t, i + 2, end);
    if (inner.at == i + 2 && (inner.role == Role::filter || inner.role == Role::only_entry))
      return RoleMatch{Role::filter, i, 2 + inner.length};
    return RoleMatch{Role::filter, i, 2};
  }
  if (w == "filter" && in(prev, {"trend", "regime"}) && i + 1 < end && operand_start(t[i + 1])) return RoleMatch{Role::filter, i, 1};
  // "Entry: short when ...", "Exit: cover when ...": the label, then the verb that says the side.
  if (in(w, {"entry", "exit"}) && at(1) == ":") {
    const RoleMatch inner = role_at(t, i + 2, end);
    const bool same_kind = w == "exit" ? inner.role == Role::exit
                                       : inner.role == Role::long_entry || inner.role == Role::short_entry || inner.role == Role::entry;
    if (inner.at == i + 2 && same_kind) return RoleMatch{inner.role, i, 2 + inner.length};
  }
  // "is", "would be", "will be": the words that name what a role is.
  const auto copula = [&](std::size_t k) -> std::size_t {
    if (at(k) == "is") return 1;
    return in(at(k), {"would", "will", "should"}) && at(k + 1) == "be" ? 2 : 0;
  };
  // "the signal to buy is ...", "my buy signal is ...", "entry trigger:": a role named as a noun.
  if (in(w, {"signal", "trigger"}) && at(1) == "to" && in(at(3), {"is", ":", "=", "comes"})) {
    const RoleMatch inner = role_at(t, i + 2, end);
    if (inner.role != Role::none) return RoleMatch{inner.role, i, 4};
  }
  // "... as my signal to exit": the role named after its condition.
  if (in(w, {"signal", "trigger"}) && at(1) == "to" && i > 1 && in(prev, {"my", "the", "a", "an"}) && t[i - 2] == "as") {
    const RoleMatch inner = role_at(t, i + 2, end);
    if (inner.role != Role::none) return RoleMatch{inner.role, i, 3};
  }
  // "The signal is the death cross, ...": the signal a strategy is about, opening its sentence, is its entry.
  if (w == "signal" && in(prev, {"the", "my", "our"}) && (i == 1 || in(t[i - 2], {".", ";", "!", "?"})) && copula(1) > 0)
    return RoleMatch{Role::entry, i, 1 + copula(1)};
  // "The trigger would be the close crossing below the 20-day EMA": the entry, its side said elsewhere.
  if (w == "trigger" && in(prev, {"the", "my", "our"}) && (copula(1) > 0 || at(1) == ":"))
    return RoleMatch{Role::entry, i, 1 + std::max<std::size_t>(copula(1), 1)};
  if (in(w, {"buy", "sell", "entry", "exit", "short", "cover"}) && in(at(1), {"signal", "trigger", "condition", "setup"})) {
    // The colon may also end the words the role is looked for in ("short setup: ...").
    const std::size_t named = in(at(2), {"is", ":", "=", "comes"}) || (i + 2 < t.size() && t[i + 2] == ":") ? 3 : 2;
    // "X is an early buy signal", "X gives a buy signal": the condition stands before the noun.
    std::size_t before = i;
    while (before > 0 && in(t[before - 1], {"a", "an", "my", "the", "early", "good", "strong", "great", "clean", "valid",
                                            "reliable", "classic"}))
      --before;
    const bool said_of_before = in(at(1), {"signal", "trigger"}) && before > 0 && before <= i &&
                                in(t[before - 1], {"is", "as", "gives", "give", "triggers", "generates", "means", "="});
    if (named == 3 || said_of_before) {
      const Role role = w == "buy" || w == "entry" ? Role::entry
                        : w == "short"             ? Role::short_entry
                                                   : Role::exit;
      return RoleMatch{w == "buy" ? Role::long_entry : role, i, named};
    }
    return {};
  }
  if (in(w, {"buy", "sell"}) && in(at(1), {"signal", "signals", "side", "zone", "and"})) return {};
  // "purchase", "liquidate", "what if I bought ... and sold ...": the same roles in other words.
  if (in(w, {"purchase", "bought"}) && !in(at(1), {"price", "signal"})) return match(Role::long_entry, 1);
  if (in(w, {"liquidate", "sold"}) && at(1) != "short") return match(Role::exit, 1);
  // "exit long when ...", "close short when ...": the side of the trade closed, said with the verb.
  if (in(w, {"exit", "close", "cover"}) && in(at(1), {"long", "longs", "short", "shorts"}) && in(at(2), {"when", "if", "once", "on", "whenever", ":", "at"}))
    return match(Role::exit, 2);
  // "take profits when RSI > 70": the exit, named by what it does.
  if (w == "take" && in(at(1), {"profit", "profits"}) && in(at(2), {"when", "if", "once", "whenever", "on"})) return match(Role::exit, 2);
  if (w == "buy" || w == "buying" || w == "buys") {
    if (at(1) == "to" && at(2) == "cover") return match(Role::exit, 3);
    if (at(1) == "back" || ((at(1) == "it" || at(1) == "them") && at(2) == "back")) return match(Role::exit, at(1) == "back" ? 2 : 3);
    return match(Role::long_entry, 1);
  }
  if ((w == "sell" || w == "selling") && at(1) == "short") return match(Role::short_entry, 2);
  if (in(w, {"sell", "sells", "selling", "exit", "exits", "exiting", "cover", "covers", "covering", "flat"})) {
    if (w == "exit" && in(at(1), {"is", "rule"})) return RoleMatch{Role::exit, i, 2};
    if (w == "exit" && copula(1) == 2) return RoleMatch{Role::exit, i, 3};
    return match(Role::exit, 1);
  }
  if (w == "out" && !in(prev, {"breaks", "break", "breaking", "me", "us", "of"}) && !in(at(1), {"of", "above", "below"}))
    return match(Role::exit, 1);
  // "long if close > 30 ema, out below the 50 ema", "..., out below": "out" opening a rule, with its comparison.
  if (w == "out" && in(at(1), {"above", "below"}) && (i == 0 || in(prev, {",", ";", ".", ":", "and", "then", "->"})))
    return match(Role::exit, 1);
  // "long above 100 sma out below 100 sma": "out", right after the rule before, with its condition.
  if (w == "out" && in(at(1), {"above", "below"}) && i > 0 && (is_number(prev) || in(prev, {")", "sma", "ema", "ma", "band", "high", "low"})))
    return match(Role::exit, 1);
  if ((w == "get" || w == "getting" || w == "stop") && at(1) == "out") return match(Role::exit, 2);
  // "I step aside when ...", "stand aside if ...": out of the trade.
  if (in(w, {"step", "steps", "stepping", "stand", "stands", "standing"}) && at(1) == "aside") return match(Role::exit, 2);
  // "I hold JNJ while the 20-week EMA is above the 50-week EMA", "hold it as long as ...": in the trade for as
  // long as the state lasts (its end is the way out, read with the rules).
  if (in(w, {"hold", "holds"}) && (i == 0 || in(prev, {"i", "we", "he", "she", ",", ".", ";", ":"}))) {
    std::size_t k = 1;
    while (in(at(k), {"it", "them", "the", "stock", "shares", "position"})) ++k;
    if (at(k) == "while") return RoleMatch{Role::long_entry, i, k};
    if (in(at(k), {"as", "so"}) && at(k + 1) == "long" && at(k + 2) == "as") return RoleMatch{Role::long_entry, i, k + 3};
  }
  if ((w == "i'm" || w == "im") && at(1) == "out") return match(Role::exit, 2);
  // "the close the day before", "yesterday's close": the price, not the verb.
  const bool close_noun = in(prev, {"the", "a", "its", "today's", "yesterday's", "previous", "prior", "last", "daily", "weekly", "monthly"});
  if (w == "close" && !close_noun && in(at(1), {"position", "trade"}) && in(at(2), {"when", "if", "once", "on", "whenever", ":", "at"}))
    return match(Role::exit, 2);
  // "open long when ...", "open a short if ...": an entry of that side.
  if (w == "open" && in(at(1), {"long", "short"}) && in(at(2), {"when", "if", "once", "on", "whenever", ":", "at", "->"}))
    return match(at(1) == "long" ? Role::long_entry : Role::short_entry, 2);
  // "When ..., open long position.": the trade named without its article.
  if (w == "open" && in(at(1), {"long", "short"}) && in(at(2), {"position", "trade"}))
    return match(at(1) == "long" ? Role::long_entry : Role::short_entry, 3);
  // "close my short position when ...": the trade closed, named by its side.
  if (w == "close" && !close_noun && in(at(1), {"my", "the"}) && in(at(2), {"short", "long"})) return match(Role::exit, 1);
  if (w == "close" && !close_noun && (in(at(1), {"the", "it", "out", "everything", "positions"}) && !in(at(2), {"is", "crosses"})))
    return match(Role::exit, at(1) == "the" ? 3 : 2);
  if (w == "close" && in(at(1), {"when", "once", "if", "on"}) && (i == 0 || in(prev, {",", ".", "and", "then", "i", ":"})))
    return match(Role::exit, 1);
  if (in(w, {"go", "going", "get", "be", "i'm", "im", "enter", "entering", "goes", "stay", "stays", "remain", "remains"}) && in(at(1), {"long", "short"}))
    return match(at(1) == "long" ? Role::long_entry : Role::short_entry, 2);
  // "enter a long position", "open a short trade"
  if (in(w, {"enter", "open", "take"}) && at(1) == "a" && in(at(2), {"long", "short"}) && in(at(3), {"position", "trade"}))
    return match(at(2) == "long" ? Role::long_entry : Role::short_entry, 4);
  // "= short entry", "long entry:", "short setup:": the role named as a noun.
  if (in(w, {"long", "short"}) && (in(at(1), {"entry", "entries"}) || (in(at(1), {"setup", "signal", "trigger"}) && i + 2 < t.size() && t[i + 2] == ":")))
    return match(w == "long" ? Role::long_entry : Role::short_entry, 2);
  // "21 ema > 55 ema = long bias": a condition every entry of that side meets.
  if (in(w, {"long", "short"}) && at(1) == "bias") return RoleMatch{Role::filter, i, 2};
  if (in(w, {"long", "longs"})) {
    if (in(prev, {"as", "so", "how", "too"}) || in(at(1), {"only", "term", "stretches", "time", "way", "run", "history", "setup", "strategy", "approach", "side"}))
      return {};
    return match(Role::long_entry, 1);
  }
  if (in(w, {"short", "shorts", "shorting"})) {
    // "try a short on XLU when ...": a short trade is a short entry.
    if (prev == "a" && in(at(1), {"on", "when", "whenever", "if", "position", "trade", "entry"})) return match(Role::short_entry, 1);
    // "So short INTC when ...": the verb after "so" (not "so short a time").
    if (prev == "so" && in(at(1), {"when", "whenever", "if", "once"})) return match(Role::short_entry, 1);
    if (in(prev, {"a", "as", "so", "how"}) || in(at(1), {"only", "term", "setup", "strategy", "approach", "side", "idea", "squeeze", "interest", "version"}))
      return {};
    return match(Role::short_entry, 1);
  }
  if (in(w, {"enter", "entry", "entries", "entering"})) {
    // "the entry is long when ...": the entry, its side said with it.
    if (w == "entry" && at(1) == "is" && in(at(2), {"long", "short"}))
      return RoleMatch{at(2) == "long" ? Role::long_entry : Role::short_entry, i, 3};
    if (w == "entry" && in(at(1), {"is", "rule"})) return RoleMatch{Role::entry, i, 2};
    if (w == "entry" && copula(1) == 2) return RoleMatch{Role::entry, i, 3};
    return match(Role::entry, 1);
  }
  if (w == "get" && at(1) == "in") return match(Role::entry, 2);
  // "I take the trade off once ..."
  if (w == "take" && in(at(1), {"the", "my"}) && in(at(2), {"trade", "position"}) && at(3) == "off") return match(Role::exit, 4);
  if (w == "in" && (i + 1 == end || in(at(1), {",", "."}))) return match(Role::entry, 1);
  // "out when close < 50 sma, in when close > 50 sma", "in on the golden cross": "in", opening a rule, as the entry.
  if (w == "in" && in(at(1), {"when", "if", "once", "whenever", "on"}) && (i == 0 || in(prev, {",", ".", ";", ":", "->", "and", "then"})))
    return match(Role::entry, 1);
  // "golden cross in death cross out": the entry after a named cross.
  if (w == "in" && i >= 2 && t[i - 1] == "cross" && in(t[i - 2], {"golden", "death"})) return match(Role::entry, 1);
  return {};
}

// Words that stand between a role and its condition or around them.
bool connector(const std::string& w) {
  return in(w, {"when", "whenever", "if", "once", "every", "each", "time", "times", "on", "at",
                "upon", "->", "=", ":", "then", "i", "we", "i'll", "i'd", "you", "so", "and", "is", "there", "here",
                "trade", "position", "the", "only", "my", "rule", "a", "an", "to", "it's",
                "just", "also", "rather", "we'll", "do", "will", "would", "should", "can", "please", "want", "like", "i'm",
                "be", ",", "of", "$", "bars", "bar", "candles", "chart", "timeframe", "using", "use", "with", "dips",
                "dip", "scalp", "scalping", "setup", "idea", "plan", "system", "it", "them", "or", "while",
                "basically", "really", "simply", "usually", "always", "generally", "typically", "actually",
                "honestly", "wanna", "see", "what", "happens", "happends", "let's", "lets", "let", "me", "try", "trying",
                "testing", "run", "this", "that", "here's", "how", "does", "works", "work", "could", "love",
                "prefer", "think", "guess", "well", "ok", "okay", "alright", "now", "first", "pretty", "simple",
                "old", "school", "rules", "approach", "strategy", "for", "in", "i've", "heard", "read", "weakness",
                "strength", "overbought", "oversold", "moves", "curious", "about", "protect", "plain", "got",
                "i'm", "going", "gonna", "need", "needs", "my", "our", "your", "whole", "thing", "one", "same",
                "stock", "shares", "breakout", "breakouts", "reversal", "mean", "reversion", "trend", "following",
                "quick", "fast", "everything", "trades", "positions", "can", "test", "backtest", "but", "early", "good",
                "great", "nice", "classic", "clean", "reliable", "valid", "solid", "decent", "so", "tho", "though"});
}

// A connector at the end of a condition, unless it ends a value: "than on the
// previous bar", "two bars" stay.
bool trailing_connector(const Tokens& t, std::size_t k, std::size_t from) {
  // "the bearish one", "the opposite one": the cross that word names.
  if (t[k] == "one" && k > from && in(t[k - 1], {"bull", "bullish", "bear", "bearish", "opposite", "reverse", "other"}))
    return false;
  // "... and the close is above it": "it" after a comparison is the value compared with.
  if (in(t[k], {"it", "them"}) && k > from &&
      in(t[k - 1], {"above", "below", "over", "under", "than", "through", "thru", "crosses", "cross", "reaches", "hits",
                    "touches", "beneath", "before"}))
    return false;
  if (in(t[k], {"bar", "bars", "candle", "candles"}) && k > from &&
      (in(t[k - 1], {"previous", "prior", "last", "a", "one"}) || is_number(t[k - 1])))
    return false;
  // "the golden cross as the entry": "as" before the role named after the condition.
  if (t[k] == "as") return true;
  return connector(t[k]);
}

// "20 crosses below 50 is my exit", "RSI > 70 is the sell signal": words from `from` to the end of
// the clause that close with the role they make.
bool role_named_at_end(const Tokens& t, std::size_t from) {
  std::size_t e = from;
  while (e < t.size() && !in(t[e], {".", ";", ",", "and", "but"})) ++e;
  std::size_t k = e;
  // "its crossing above zero to enter": the purpose said with the verb.
  if (k > from + 2 && t[k - 2] == "to" && in(t[k - 1], {"enter", "exit", "buy", "sell", "cover", "short"})) return true;
  if (k > from && in(t[k - 1], {"signal", "trigger", "rule", "condition"})) --k;
  if (!(k > from && in(t[k - 1], {"exit", "entry", "buy", "sell", "cover", "short"}))) return false;
  --k;
  if (k > from && in(t[k - 1], {"my", "the", "our", "his", "her", "an", "a"})) --k;
  return k > from + 1 && in(t[k - 1], {"is", "=", "gives", "means", "as"});
}

struct Clause {
  std::size_t begin, end;
  std::size_t sentence;
};

bool sentence_end(const std::string& t) { return t == "." || t == ";"; }

// "no death-cross exit", "without a golden cross entry", "no exit on the death cross": a rule said
// not to be a named cross. Gives the role and where the cross is named, or Role::none.
std::pair<Role, std::size_t> named_cross_denied(const Tokens& t, std::size_t from, std::size_t to) {
  std::size_t k = from;
  while (k < to && in(t[k], {"but", "and", "so"})) ++k;
  if (!(k < to && in(t[k], {"no", "without"}))) return {Role::none, 0};
  ++k;
  const auto role_noun = [&](std::size_t at) {
    return at >= to ? Role::none
           : in(t[at], {"exit", "exits"}) ? Role::exit
           : in(t[at], {"entry", "entries"}) ? Role::entry
                                             : Role::none;
  };
  const auto cross_at = [&](std::size_t at) {
    while (at < to && in(t[at], {"a", "an", "the", "any"})) ++at;
    return at + 1 < to && in(t[at], {"golden", "death"}) && in(t[at + 1], {"cross", "crossover"}) ? at : to;
  };
  // "no exit on the death cross"
  if (const Role role = role_noun(k); role != Role::none && k + 1 < to && in(t[k + 1], {"on", "at"})) {
    const std::size_t cross = cross_at(k + 2);
    return cross + 2 == to ? std::pair(role, cross) : std::pair(Role::none, std::size_t{0});
  }
  // "no death-cross exit"
  const std::size_t cross = cross_at(k);
  if (cross == to || cross + 3 != to) return {Role::none, 0};
  return {role_noun(cross + 2), cross};
}

// "The idea is a mean reversion short:", "my plan is a simple long:": the side of the trade, named
// as a noun before the colon that opens the rules; the rules after it are clauses of their own.
bool side_announced(const Tokens& t, std::size_t from, std::size_t colon) {
  if (colon < from + 3 || !in(t[colon - 1], {"short", "long"}) || role_at(t, colon - 1, colon).role == Role::none) return false;
  std::size_t article = colon - 1;
  while (article > from && !in(t[article - 1], {"a", "an"})) {
    if (--article + 4 < colon) return false;
    if (is_trading_word(t[article]) || is_number(t[article]) || role_at(t, article, colon - 1).role != Role::none) return false;
  }
  return article > from;
}

// Splits the tokens into clauses: at sentence ends, at commas (not those that
// continue a condition list with "and"/"or"), and before "and"/"then"/"but"
// when a new rule starts there ("... under 25 and exit when ...").
std::vector<Clause> clauses_of(const Tokens& t) {
  std::vector<Clause> out;
  std::size_t sentence = 0, begin = 0;
  int depth = 0;
  const auto close = [&](std::size_t end) {
    if (end > begin) out.push_back({begin, end, sentence});
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == "(") ++depth;
    if (t[i] == ")") depth = std::max(0, depth - 1);
    if (depth > 0) continue;
    if (sentence_end(t[i])) {
      close(i);
      begin = i + 1;
      ++sentence;
      continue;
    }
    // "My rule is simple: buy when ...": a preamble without a role ends at its colon.
    if (t[i] == ":") {
      bool role_before = false;
      for (std::size_t k = begin; k < i; ++k) role_before = role_before || role_at(t, k, i).role != Role::none;
      if (!role_before || side_announced(t, begin, i)) {
        close(i);
        begin = i + 1;
      }
      continue;
    }
    // A reason is an aside: "... because that's really stretched".
    if (in(t[i], {"because", "since", "cause", "coz"})) {
      close(i);
      begin = i;
      continue;
    }
    // "the 20-period, 2-deviation lower band": a comma inside a value's settings.
    if (t[i] == "," && i + 2 < t.size() && is_number(t[i + 1]) &&
        in(t[i + 2], {"deviation", "deviations", "std", "sd", "standard", "stdev", "sigma"}))
      continue;
    if (t[i] == ",") {
      std::size_t k = i + 2;
      while (k < t.size() && in(t[k], {"the", "my", "only"})) ++k;
      const bool continues = i + 1 < t.size() && in(t[i + 1], {"and", "or"}) &&
                             role_at(t, k, t.size()).role == Role::none &&
                             !(i + 2 < t.size() && in(t[i + 2], {"i", "i'd", "i'll", "we", "we'd", "then", "when", "if", "once", "whenever"}));
      if (!continues) {
        close(i);
        begin = i + 1;
      }
      continue;
    }
    // A rule with its own role stands before token i in this clause.
    const auto role_before = [&] {
      for (std::size_t k = begin; k < i; ++k)
        if (role_at(t, k, i).role != Role::none) return true;
      return false;
    };
    // "golden cross in death cross out", "short death cross cover golden cross": the rules of named
    // crosses in chat, one after the other without a comma.
    if (i >= begin + 2 && t[i - 1] == "cross" && in(t[i - 2], {"golden", "death"})) {
      const RoleMatch r = role_at(t, i, t.size());
      if (r.role != Role::none && r.role != Role::filter) {
        bool verb_before = false;
        for (std::size_t k = begin; k + 2 < i && !verb_before; ++k) verb_before = role_at(t, k, i).role != Role::none;
        const std::size_t after = i + r.length;
        if (verb_before) {
          close(i);
          begin = i;
          continue;
        }
        if (after + 1 < t.size() && in(t[after], {"golden", "death"}) && t[after + 1] == "cross") {
          close(after);
          begin = after;
          i = after - 1;
          continue;
        }
      }
    }
    // "x up long x down flat", "rsi < 30 buy rsi > 70 sell": in chat, a condition and its verb, then another
    // condition and its verb closing the clause, without a comma between the two rules.
    // Not a role named after its condition ("RSI < 30 as the entry and as the exit").
    const auto names_a_role = [&](std::size_t k) { return in(t[k - 1], {"as", "the", "my", "a", "an", "is", "=", "to"}); };
    if (i > begin && !names_a_role(i) && !role_before()) {
      const RoleMatch first = role_at(t, i, t.size());
      std::size_t e = i;
      for (int inside = 0; e < t.size() && (inside > 0 || !in(t[e], {".", ";", ","})); ++e)
        inside += t[e] == "(" ? 1 : t[e] == ")" ? -1 : 0;
      const std::size_t next = i + first.length;
      if (first.role != Role::none && first.role != Role::filter && first.role != Role::only_entry && next + 1 < e) {
        RoleMatch last;
        for (std::size_t k = next + 1; k < e && last.role == Role::none; ++k)
          if (const RoleMatch r = role_at(t, k, e); r.role != Role::none && k + r.length == e) last = r;
        bool between = false;
        for (std::size_t k = next; k < last.at && !between; ++k)
          between = role_at(t, k, last.at).role != Role::none || in(t[k], {"and", "but", "or", "then", "&"});
        if (last.role != Role::none && last.role != Role::filter && last.role != Role::only_entry && !between &&
            !names_a_role(last.at) &&
            (last.role == Role::exit) != (first.role == Role::exit)) {
          close(next);
          begin = next;
          i = next - 1;
          continue;
        }
      }
    }
    // "buy rsi(14) < 30 sell rsi(14) > 70": a verb straight after a number starts a new rule; so does
    // "out" or "flat" after a rule with its own role ("long above 100 sma out below 100 sma").
    if (i > begin &&
        (is_number(t[i - 1]) || in(t[i - 1], {")", "sma", "ema", "ma", "rsi", "macd", "band", "high", "low", "average",
                                                "signal", "line", "histogram", "zero", "atr", "bb", "level"})) &&
        (in(t[i], {"buy", "sell", "short", "cover", "exit"}) || (in(t[i], {"out", "flat"}) && role_before())) &&
        role_at(t, i, t.size()).role != Role::none && i + 1 < t.size() && !sentence_end(t[i + 1]) && t[i + 1] != ",") {
      close(i);
      begin = i;
      continue;
    }
    // "... I go long, and 20 crosses below 50 is my exit": a rule whose role is named at its end.
    // Only after a rule with its own role: in "low < lower bb and rsi < 30 = buy" the role takes both.
    // "short when 9 ema < 21 ema -> cover on the cross back": an arrow after a rule with its own role,
    // before another role, starts the next rule; "rsi < 30 -> buy" stays one rule, as does the role
    // said again ("close < 20d low -> short").
    if (t[i] == "->" && i > begin && i + 1 < t.size()) {
      RoleMatch first;
      for (std::size_t k = begin; k < i && first.role == Role::none; ++k) first = role_at(t, k, i);
      const Role next = role_at(t, i + 1, t.size()).role;
      if (first.role != Role::none && next != Role::none && next != first.role && next != Role::filter &&
          next != Role::only_entry) {
        close(i);
        begin = i + 1;
        continue;
      }
    }
    // "buy the golden cross but without a death-cross exit": what the rule before is not, said after it.
    if (in(t[i], {"and", "but"}) && i > begin) {
      std::size_t e = i + 1;
      while (e < t.size() && !in(t[e], {".", ";", ","})) ++e;
      if (named_cross_denied(t, i, e).first != Role::none) {
        close(i);
        begin = i;
        continue;
      }
    }
    if (in(t[i], {"and", "but"}) && i > begin && role_named_at_end(t, i + 1) && role_before()) {
      close(i);
      begin = i + 1;
      continue;
    }
    if (in(t[i], {"and", "then", "but", "&"}) && i > begin) {
      std::size_t k = i + 1;
      while (k < t.size() && in(t[k], {"then", "i", "we", "i'll", "i'd", "we'd", "we'll", "to", "also", "the", "my", "go", "going"})) ++k;
      if (k < t.size() && role_at(t, k, t.size()).role != Role::none && role_at(t, k, t.size()).role != Role::filter &&
          role_at(t, k, t.size()).role != Role::only_entry) {
        close(i);
        begin = i + 1;
      }
    }
  }
  close(t.size());
  return out;
}

[[noreturn]] void refuse_words(const Tokens& t, std::size_t from, std::size_t to, const std::string& why) {
  throw StrategyParseError("could not read '" + join(t, from, to) + "': " + why);
}

struct ReadClause {
  Role role = Role::none;
  std::optional<json::array> condition;  // alternatives
  bool opens_with_when = false;
  std::size_t begin = 0, end = 0, sentence = 0;
  bool event = false;          // a golden or death cross standing alone
  std::string event_direction; // long or short for such an event
  bool after = false;          // "after X, ...": X happened before the rule that follows
  bool further = false;        // "as long as X", "but only if X": one more condition of the rule before
  bool joins = false;          // "when both are true": the conditions said just before
  bool otherwise = false;      // "otherwise flat": out whenever the entry's condition does not hold
  bool restricts = false;      // "but only in the first hour": a restriction that must be read
  bool restates = false;       // ", meaning ...": the rule before, said again in other words
  std::string side;            // "only short while ...": the side an only-entry's verb names, or ""
  bool bare = false;           // a condition alone, no word before it
  bool signal = false;         // "the signal is ...": an entry only when no other is written
  bool refers_back = false;    // "short when that happens", "buying on that": the condition said just before
  bool holds = false;          // "I hold while X": the entry X, and out when it ends
};

bool has_trading_content(const Tokens& t, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    // "a short setup", "long stretches": the words of a role that is not one here.
    if (in(t[i], {"short", "long", "buy", "sell", "out", "close", "entry", "exit"}) && role_at(t, i, to).role == Role::none)
      continue;
    if (is_trading_word(t[i])) return true;
  }
  return false;
}

// "I'm looking for a breakout with confirmation:", "what I want is a long entry:": the clause
// before a colon announces the entry that the conditions after it spell out. A breakout is
// bought; an entry or setup takes its side from elsewhere. Anything more is no announcement.
Role announced_entry(const Tokens& t, std::size_t from, std::size_t to) {
  if (to >= t.size() || t[to] != ":") return Role::none;
  static const std::vector<std::vector<std::string>> openings{
      {"i'm", "looking", "for"}, {"i", "am", "looking", "for"}, {"we're", "looking", "for"}, {"i", "look", "for"},
      {"looking", "for"}, {"what", "i", "want", "is"}, {"what", "i'm", "looking", "for", "is"}};
  std::size_t k = from;
  const auto opening = std::find_if(openings.begin(), openings.end(), [&](const std::vector<std::string>& o) {
    return to - from >= o.size() && std::equal(o.begin(), o.end(), t.begin() + static_cast<std::ptrdiff_t>(from));
  });
  if (opening == openings.end()) return Role::none;
  k += opening->size();
  if (k < to && in(t[k], {"a", "an"})) ++k;
  bool long_side = false;
  if (k < to && t[k] == "long") long_side = true, ++k;
  if (!(k < to && in(t[k], {"breakout", "entry", "setup", "buy"}))) return Role::none;
  long_side = long_side || in(t[k], {"breakout", "buy"});
  ++k;
  if (k + 1 < to && t[k] == "with" && t[k + 1] == "confirmation") k += 2;
  return k == to ? (long_side ? Role::long_entry : Role::entry) : Role::none;
}

// Words that tell nothing about a rule: "my friend swears by", "the strategy I
// have in mind is to wait for". Trading words, numbers and words that could
// make a condition of their own ("the market is weak", "in an uptrend") are not.
bool chatter(const Tokens& t, std::size_t k, std::size_t to) {
  const std::string& w = t[k];
  // "I think Boeing breaks down when ...": what the price does, said before the condition that marks it.
  const auto breaks_when = [&](std::size_t b) {
    return b + 2 < to && in(t[b], {"breaks", "break"}) && in(t[b + 1], {"down", "out"}) &&
           in(t[b + 2], {"when", "once", "if", "whenever"});
  };
  if (breaks_when(k) || (k > 0 && breaks_when(k - 1))) return true;
  if (is_trading_word(w) || !unsupported_concept(t, k).empty()) return false;
  if (in(w, {"is", "was"})) return k + 1 < to && in(t[k + 1], {"to", "that"});
  if (in(w, {"has", "have", "had"})) return !(k + 1 < to && in(t[k + 1], {"to", "been", "got"}));
  if (in(w, {"until", "till"})) return k > 0 && in(t[k - 1], {"wait", "waiting"});  // "wait until ..."
  // "I've noticed that when ...": what the writer knows, before the condition.
  if (w == "that")
    return k > 0 && in(t[k - 1], {"noticed", "notice", "think", "believe", "found", "seen", "read", "heard", "feel",
                                  "know", "figured", "guess", "suspect", "observed", "learned", "realized"});
  if (in(w, {"the", "a", "an"})) return k + 1 < to && chatter(t, k + 1, to);
  return !in(w, {"and", "or", "but", "while", "unless", "not", "no", "never", "without", "except", "until", "before",
                 "after", "only", "if", "when", "once", "whenever", "are", "were", "be", "been", "being", "gets", "turns", "goes", "opens", "opened", "closes", "closed", "market", "markets", "trend", "trending", "uptrend", "downtrend",
                 "regime", "volatility", "volatile", "sector", "index", "breadth", "bull", "bear", "dollar", "bitcoin",
                 "oil", "rates", "fed", "economy", "it", "its", "it's", "both", "either", "neither", "up", "down",
                 "green", "red", "strong", "weak", "rising", "falling", "zero", "open", "it'll", "its", "+", "-",
                 "/", "(", ")", "=", "->", "&", "yesterday", "yesterday's", "today", "today's", "otherwise",
                 "else", "each", "every", "all", "any", "both", "those", "these", "that", "this", "same", "stock",
                 "stocks", "shares", "histogram", "line", "lines", "level", "middle", "upper", "lower", "bb",
                 "relative", "strength", "moving", "simple", "exponential", "true", "range", "x", "back"});
}

// "which I'll define as", "the signal is", "in practice:": words that say the
// next ones define, precisely, what the words before said loosely. Returns how
// many tokens the marker takes at `k`, or 0.
std::size_t definition_marker(const Tokens& t, std::size_t k) {
  static const std::vector<std::vector<std::string>> markers{
      {"which", "i'll", "define", "as"}, {"which", "i", "define", "as"}, {"which", "i'd", "define", "as"},
      {"which", "i", "call"}, {"defined", "as"}, {"i", "define", "that", "as"}, {"i", "define", "it", "as"},
      {"meaning"}, {"that", "is"}, {"in", "practice"}, {"concretely"}, {"specifically"}, {"precisely"},
      {"to", "be", "precise"}, {"to", "be", "specific"}, {"in", "other", "words"}, {"by", "that", "i", "mean"},
      {"by", "which", "i", "mean"}, {"the", "signal", "is"}, {"my", "signal", "is"}, {"the", "trigger", "is"},
      {"the", "signal", "being"}, {"the", "exact", "rule", "is"}, {"the", "actual", "rule", "is"},
      {"mechanically"}, {"in", "concrete", "terms"}, {"in", "rules"}, {"as", "a", "rule"}};
  for (const auto& m : markers) {
    std::size_t n = 0;
    while (n < m.size() && k + n < t.size() && t[k + n] == m[n]) ++n;
    if (n == m.size()) return n + (k + n < t.size() && in(t[k + n], {":", ","}) ? 1 : 0);
  }
  return 0;
}

// "that's my trend filter", "that's my buy", "this is the exit signal": the words name the role of the
// condition before. Role::none when they do not.
Role names_role(const Tokens& t, std::size_t from, std::size_t to) {
  std::size_t k = from;
  while (k < to && in(t[k], {"that's", "thats", "that", "this", "which", "it's", "is", "acts", "as", "serves", "works"})) ++k;
  if (k == from) return Role::none;
  // "that's the whole entry": the condition before is all of it.
  while (k < to && in(t[k], {"my", "his", "her", "their", "our", "the", "a", "trend", "regime", "whole", "entire", "full",
                             "complete"}))
    ++k;
  if (k < to && in(t[k], {"filter", "filters"}) && k + 1 == to) return Role::filter;
  const std::size_t noun = k + 1 < to && in(t[k + 1], {"signal", "trigger", "rule", "condition"}) ? k + 2 : k + 1;
  if (noun != to || k >= to) return Role::none;
  if (in(t[k], {"buy", "entry"})) return t[k] == "buy" ? Role::long_entry : Role::entry;
  if (t[k] == "short") return Role::short_entry;
  if (in(t[k], {"exit", "sell"})) return Role::exit;
  return Role::none;
}

// "I buy on pullbacks: when the close is under the 20-day EMA", "short rips: RSI(2) > 95": a word or two
// naming the rule, defined by the condition after the colon. Returns where the definition starts, or 0.
// The name may add nothing: no value, no comparison, no kind of market ("dips in an uptrend: ..."
// stays refused).
std::size_t definition_after_name(const Tokens& t, std::size_t from, std::size_t to) {
  const std::size_t colon = std::find(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to), ":") - t.begin();
  if (colon == from || colon > from + 2 || colon + 1 >= to) return 0;
  for (std::size_t k = from; k < colon; ++k)
    if (is_trading_word(t[k]) || is_number(t[k]) || !unsupported_concept(t, k).empty() || named_only_when_unread(t[k]) ||
        in(t[k], {"in", "during", "on", "at", "uptrend", "uptrends", "downtrend", "downtrends", "trend", "trends", "trending",
                  "market", "markets", "bull", "bear", "strong", "weak", "only", "not", "no", "after", "before", "up", "down",
                  "higher", "lower", "rising", "falling", "big", "small", "days", "weeks", "green", "red", "new"}))
      return 0;
  std::size_t defined = colon + 1;
  while (defined < to && in(t[defined], {"when", "if", "once", "whenever"})) ++defined;
  return defined < to ? defined : 0;
}

// "both are true", "all three hold", "these conditions are met": the rule's
// condition is the conditions said just before it.
bool joins_previous(const Tokens& t, std::size_t from, std::size_t to) {
  std::size_t k = from;
  while (k < to && in(t[k], {"the", "when", "if", "once", "whenever", "on"})) ++k;
  if (k >= to || !in(t[k], {"both", "all", "these", "those"})) return false;
  ++k;
  while (k < to && in(t[k], {"of", "the", "these", "those", "them", "two", "three", "conditions", "signals", "rules",
                             "things"}))
    ++k;
  while (k < to && in(t[k], {"are", "is", "become", "hold", "happen", "agree", "line", "up", "true", "met", "happened",
                             "align", "at", "once", "together", "same", "time"}))
    ++k;
  return k == to && to > from + 1;
}

// "if neither happens", "and if neither gets hit", "when none of them triggers": the ways out said
// before (a stop and a target, an exit rule) have not closed the trade. Returns where the words
// after it start, or 0 when the clause does not open so.
std::size_t neither_hit(const Tokens& t, std::size_t from, std::size_t to) {
  std::size_t k = from;
  while (k < to && in(t[k], {"and", "so", "but", "then", ","})) ++k;
  if (!(k < to && in(t[k], {"if", "when", "once"}))) return 0;
  ++k;
  if (!(k < to && in(t[k], {"neither", "none"}))) return 0;
  ++k;
  if (k + 1 < to && t[k] == "of" && in(t[k + 1], {"them", "those", "these", "the", "it"})) {
    k += 2;
    while (k < to && in(t[k], {"two", "exits", "orders", "levels"})) ++k;
  }
  if (!(k < to && in(t[k], {"happens", "happen", "happends", "occurs", "hits", "hit", "triggers", "trigger", "fires", "gets",
                            "get", "is", "are", "does"})))
    return 0;
  const bool passive = in(t[k], {"gets", "get", "is", "are"});
  ++k;
  if (passive) {
    if (!(k < to && in(t[k], {"hit", "triggered", "reached", "touched", "filled"}))) return 0;
    ++k;
  }
  return k;
}

// "when that happens", "once this happens", "on that", "on that signal": the words that give a role the
// condition said just before it, standing in tokens [from, to) among words that say nothing else.
bool says_when_that_happens(const Tokens& t, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k + 1 < to; ++k) {
    if (!in(t[k + 1], {"that", "this", "it"})) continue;
    const std::string next = k + 2 < to ? t[k + 2] : "";
    if (in(t[k], {"when", "once", "if", "whenever"}) && in(next, {"happens", "happends", "happen", "occurs", "does"})) return true;
    if (in(t[k], {"on", "after"}) && t[k + 1] != "it" && (next.empty() || in(next, {"signal", "setup", ",", "."}))) return true;
  }
  return false;
}

// The conditions of an "after X, buy when Y" pair: Y crossing back over the
// line that X crossed implies X, so X adds nothing; any other X is an order of
// events the backtest cannot test.
bool implied_by(const json::array& before, const json::array& rule) {
  if (before.size() != 1 || rule.size() != 1 || before[0].as_array().size() != 1 || rule[0].as_array().size() != 1)
    return false;
  const json::object& x = before[0].as_array()[0].as_object();
  const json::object& y = rule[0].as_array()[0].as_object();
  const std::string xo(x.at("op").as_string()), yo(y.at("op").as_string());
  const bool x_down = xo == "below" || xo == "crosses_below", x_up = xo == "above" || xo == "crosses_above";
  if (x.at("left") == y.at("left") && x.at("right") == y.at("right"))
    return (x_down && yo == "crosses_above") || (x_up && yo == "crosses_below");
  if (x.at("left") == y.at("right") && x.at("right") == y.at("left"))
    return (x_down && yo == "crosses_below") || (x_up && yo == "crosses_above");
  return false;
}

}  // namespace

Rules read_rules(const std::string& text, const std::string& timeframe, const json::object& settings) {
  const Tokens t = tokenize(text);
  bool has_exit_order = false;
  for (const char* field : {"stop_loss_pct", "take_profit_pct", "trailing_stop_pct", "stop_loss_atr", "take_profit_atr",
                            "exit_after_bars"})
    has_exit_order = has_exit_order || settings.contains(field);
  // A topic: indicators named without a number or a comparison ("I like MACD
  // crossovers", "using Bollinger Bands"), or a stop the settings already hold.
  const auto is_topic = [&](std::size_t from, std::size_t to) {
    const bool names_one = std::any_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to), [&](const std::string& w) {
      return in(w, {"bollinger", "bb", "band", "bands", "macd", "crossover", "crossovers", "ema", "sma", "rsi", "average",
                    "averages"}) || (in(w, {"trailing", "trail"}) && settings.contains("trailing_stop_pct"));
    });
    return names_one && std::all_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to),
                       [&](const std::string& w) {
                         // A length ("use RSI 10", "the 50 SMA") says which indicator: read or refused.
                         if (is_number(w)) return false;
                         // Any word that compares makes it a condition, read or refused.
                         if (in(w, {"positive", "negative", "up", "down", "higher", "lower", "greater", "less", "more",
                                    "turns", "turn", "goes", "gets", "dips", "pops", "climbs", "rises", "falls", "drops",
                                    "tops", "hits", "reaches", "exceeds", "back", "through", "between", "x", "=", "->",
                                    "is", "are", "was", "crossing", "crossed", "touches", "breaks", "zero"}))
                           return false;
                         if (in(w, {"trailing", "trail"}) || (w == "stop" && settings.contains("trailing_stop_pct")))
                           return settings.contains("trailing_stop_pct");
                         return !is_trading_word(w) || in(w, {"bollinger", "bb", "band", "bands", "macd", "crossover",
                                                              "crossovers", "ema", "sma", "rsi", "average", "averages"});
                       });
  };

  // Concepts the engine lacks are refused by name, wherever they stand.
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string concept_name = unsupported_concept(t, i);
    if (!concept_name.empty() && !named_only_when_unread(t[i]))
      throw StrategyParseError("the strategy uses " + concept_name + " ('" + t[i] +
                               "'), which the backtest does not have");
  }

  Referents referents;
  // Settings said apart from the rules are those of every mention without its own.
  if (settings.contains("macd")) referents.last_macd = settings.at("macd").as_object();
  if (settings.contains("bollinger")) referents.last_bands = settings.at("bollinger").as_object();
  if (settings.contains("rsi")) referents.last_rsi_period = static_cast<int>(settings.at("rsi").as_int64());
  struct Restriction {
    std::size_t begin, end;
    int way;  // 1 an up market, -1 a down one, 0 neither said
  };
  std::vector<Restriction> restrictions;
  // Values named on their own with a length ("I like a 10-period RSI"): some rule must use them.
  struct LoneName {
    std::size_t begin, end;
    json::object operand;
  };
  std::vector<LoneName> lone_names;
  // Rules said not to be a named cross ("no death-cross exit") or a rule not taken ("instead of waiting for a death cross"): checked once all are read.
  struct Denied {
    std::size_t begin, end;
    Role role;
    json::array condition;
  };
  std::vector<Denied> denied;
  // Reads one clause; nullopt when it holds nothing for the rules. Throws the refusal.
  // Sides named by talk about the writer ("I know shorts can run away from you"), which the rules must take,
  // and named crosses believed in ("I read that the golden cross works"), which some rule must be.
  std::vector<std::string> talk_sides;
  struct TalkPattern {
    std::size_t begin, end;
    std::string pattern;
  };
  std::vector<TalkPattern> talk_patterns;
  const auto talk = [&](std::size_t from, std::size_t to) {
    const auto said = personal_talk(t, from, to, has_exit_order, settings.contains("exit_after_bars"));
    if (!said) return false;
    if (!said->side.empty()) talk_sides.push_back(said->side);
    if (!said->pattern.empty()) talk_patterns.push_back({from, to, said->pattern});
    if (said->trend != 0) restrictions.push_back({from, to, said->trend});
    return true;
  };
  // "..., and if neither gets hit I want out after 16 bars": the time exit, for the trades the ways out
  // said before have not closed. Where it was said, once all rules are read.
  std::optional<Clause> neither;
  const auto read_clause = [&](const Clause& c) -> std::optional<ReadClause> {
    if (talk(c.begin, c.end)) return std::nullopt;
    // "so if neither happens just close it (after 24 bars)": the time exit, already read; the words
    // after "neither" may name its exit again, nothing more.
    if (const std::size_t after = neither_hit(t, c.begin, c.end); after > 0 && settings.contains("exit_after_bars")) {
      std::size_t k = after;
      while (k < c.end) {
        const RoleMatch r = role_at(t, k, c.end);
        if (r.role == Role::exit) k += r.length;
        else if (connector(t[k]) && !in(t[k], {"when", "if", "once", "whenever", "while", "or"})) ++k;
        else break;
      }
      if (k == c.end) {
        neither = Clause{c.begin, c.end, c.sentence};
        return std::nullopt;
      }
    }
    ReadClause rc{};
    rc.begin = c.begin, rc.end = c.end, rc.sentence = c.sentence;
    // "otherwise flat", "else stay in cash": out whenever the entry's condition fails.
    if (in(t[c.begin], {"otherwise", "else"})) {
      const bool out = std::any_of(t.begin() + static_cast<std::ptrdiff_t>(c.begin), t.begin() + static_cast<std::ptrdiff_t>(c.end), [](const std::string& w) {
        return in(w, {"flat", "out", "cash", "sidelines", "sell", "exit", "close", "nothing"});
      });
      if (!out) refuse_words(t, c.begin, c.end, "not understood");
      rc.role = Role::exit;
      rc.otherwise = true;
      return rc;
    }
    // "because shorting can get ugly", "since I read that's a good momentum signal", "since TSLA can keep
    // falling for a long time", "because it tends to keep falling once it breaks": a reason that names no
    // line or value and compares nothing is talk. A reason that compares ("since the close is above the
    // 200-day") is read, and refused when it belongs to no rule. "because I only want to buy dips in an
    // uptrend": a kind of market, which the rules must spell out.
    if (in(t[c.begin], {"because", "since", "cause", "coz"})) {
      bool names = false, only = false, role = false;
      int trend = 0;
      for (std::size_t k = c.begin; k < c.end; ++k) {
        const std::string& w = t[k];
        names = names || is_number(w) ||
                in(w, {"above", "below", "over", "under", "crosses", "cross", "crossing", "crossed", ">", "<", ">=", "<=", "=>",
                       "->", "positive", "negative", "higher", "lower", "exceeds", "reaches", "hits", "unless", "if",
                       "whenever", "while", "than", "trend", "trending", "bull", "bear", "sma", "ema", "ma", "rsi", "macd",
                       "atr", "bollinger", "bb", "band", "bands", "average", "averages", "close", "price", "high", "low", "open",
                       "histogram", "signal", "level", "zero", "line", "golden", "death", "stop", "target", "%", "exit", "sell",
                       "cover", "hold"}) ||
                !unsupported_concept(t, k).empty();
        only = only || in(w, {"only", "solely"});
        // "because I buy when it's stretched": a rule of its own; "buy dips in an uptrend" only sums them up.
        // "because I sell when it gets stretched": a verb of a rule, said by its subject; not "shorts can
        // squeeze", "these trades should be short", "buy dips in an uptrend" (which sums the rules up).
        const std::string& before = t[k - 1];
        role = role ||
               (in(w, {"buy", "sell", "short", "cover", "exit", "enter", "buying", "selling", "shorting"}) &&
                in(before, {"i", "we", "i'll", "i'd", "we'll", "to", "then", "i'm", "im", "we're"}) &&
                !(k + 1 < c.end && in(t[k + 1], {"dips", "rallies"}))) ||
               (w == "out" && in(before, {"get", "i'm", "im", "we're"}));
        if (in(w, {"uptrend", "uptrends"})) trend = trend == 0 ? 1 : 2;
        if (in(w, {"downtrend", "downtrends"})) trend = trend == 0 ? -1 : 2;
      }
      if (!names && !role && trend == 0 && !only) return std::nullopt;
      if (!names && only && (trend == 1 || trend == -1)) {
        restrictions.push_back({c.begin, c.end, trend});
        return std::nullopt;
      }
    }
    // The first role in the clause; a second one splits it.
    RoleMatch role;
    for (std::size_t i = c.begin; i < c.end; ++i) {
      role = role_at(t, i, c.end);
      if (role.role != Role::none) break;
    }
    std::size_t from = c.begin, to = c.end;
    std::optional<std::pair<std::size_t, std::size_t>> also;  // "A -> buy if B": B joins A
    if (role.role != Role::none) {
      rc.role = role.role;
      rc.signal = role.role == Role::entry && t[role.at] == "signal" && role.at + 1 < c.end &&
                  in(t[role.at + 1], {"is", "would", "will", "should"});
      rc.holds = in(t[role.at], {"hold", "holds"});
      for (std::size_t k = role.at; (rc.role == Role::only_entry || rc.role == Role::filter) && k < role.at + role.length; ++k)
        if (in(t[k], {"short", "long", "buy"})) rc.side = t[k] == "short" ? "short" : "long";
      // The condition is on the side of the role that holds words.
      std::size_t before_to = role.at;
      std::size_t after_from = role.at + role.length;
      std::size_t b0 = c.begin;
      while (b0 < before_to && connector(t[b0]) &&
             (!in(t[b0], {"the", "a", "an"}) || (b0 + 1 < before_to && connector(t[b0 + 1]))))
        ++b0;
      while (before_to > b0 && trailing_connector(t, before_to - 1, b0)) --before_to;
      std::size_t a1 = c.end;
      // A leading "the" stays when a value follows ("the close"), not when chatter does ("the chart").
      const auto strippable = [&](std::size_t k, std::size_t limit) {
        return connector(t[k]) && (!in(t[k], {"the", "a", "an"}) || (k + 1 < limit && connector(t[k + 1])));
      };
      const bool if_after = after_from < a1 && in(t[after_from], {"if", "when", "while", "only"});
      while (after_from < a1 && strippable(after_from, a1)) ++after_from;
      // "long on either A or B": the "or" says it.
      if (after_from < a1 && t[after_from] == "either" &&
          std::find(t.begin() + static_cast<std::ptrdiff_t>(after_from), t.begin() + static_cast<std::ptrdiff_t>(a1), "or") !=
              t.begin() + static_cast<std::ptrdiff_t>(a1))
        ++after_from;
      while (a1 > after_from && trailing_connector(t, a1 - 1, after_from)) --a1;
      // "xom short: close < 20d low -> short": the role said again at the end.
      for (std::size_t p = after_from; p < a1; ++p) {
        const RoleMatch again = role_at(t, p, a1);
        if (again.role == role.role && p > after_from && in(t[p - 1], {"->", "=", ":"})) {
          a1 = p;
          while (a1 > after_from && connector(t[a1 - 1])) --a1;
          break;
        }
      }
      // "I think it's a buy whenever ...": chatter before the role is no condition.
      std::size_t chat = b0;
      while (chat < before_to && chatter(t, chat, before_to)) ++chat;
      if (chat == before_to) b0 = before_to;
      // "I've noticed that when RSI < 30 I buy": the chatter goes, the condition after "when" stays.
      else if (chat > b0 && in(t[chat], {"when", "if", "once", "whenever"})) b0 = chat + 1;
      const bool words_before = before_to > b0, words_after = a1 > after_from;
      if (words_before && words_after) {
        // "A -> buy if B" is A and B; "buy when A, then B" reads after; "A -> buy" reads before.
        const bool arrow = std::any_of(t.begin() + static_cast<std::ptrdiff_t>(before_to), t.begin() + static_cast<std::ptrdiff_t>(role.at),
                                       [](const std::string& w) { return in(w, {"->", "=", ":"}); });
        if (!arrow || !if_after)
          refuse_words(t, c.begin, c.end, "a rule with words on both sides of '" + join(t, role.at, role.at + role.length) + "'");
        also = std::pair(after_from, a1);
      }
      from = words_before ? b0 : after_from;
      to = words_before ? before_to : a1;
      // "as an exit I'd rather use the close below the 100-day SMA instead of waiting for a death cross":
      // the rule not taken, which the rules must not hold.
      for (std::size_t p = from + 1; p + 2 < to; ++p) {
        if (!((t[p] == "instead" && t[p + 1] == "of") || (t[p] == "rather" && t[p + 1] == "than"))) continue;
        std::size_t q = p + 2;
        while (q < to && in(t[q], {"waiting", "wait", "for", "using", "use", "on"})) ++q;
        try {
          ConditionReader other(t, q, to, referents, timeframe);
          denied.push_back({c.begin, c.end, rc.role, other.read()});
        } catch (const Unread& u) {
          refuse_words(t, c.begin, c.end, u.what + (u.at < to ? " at '" + join(t, u.at, to) + "'" : ""));
        }
        to = p;
        break;
      }
      // "..., but only when RSI is under 30 so I'm buying": a condition every entry of that side must
      // meet, however the verb after it is worded; never an entry of its own.
      if (words_before && (rc.role == Role::long_entry || rc.role == Role::short_entry || rc.role == Role::entry)) {
        std::size_t k = c.begin;
        while (k < before_to && in(t[k], {"but", "and", ","})) ++k;
        const bool only = k + 1 < before_to && t[k] == "only" && in(t[k + 1], {"when", "if", "while", "whenever"});
        const bool as_long = k + 2 < before_to && in(t[k], {"as", "so"}) && t[k + 1] == "long" && t[k + 2] == "as";
        if (only || as_long) {
          if (rc.role != Role::entry) rc.side = rc.role == Role::long_entry ? "long" : "short";
          rc.role = Role::only_entry;
          from = std::max(from, k + (only ? 2 : 3));
        }
      }
      // "long if close > 30 ema, out below": the comparison alone takes both sides from the rule before,
      // which must have one condition to take them from.
      if (to > from && to <= from + 2 && in(t[from], {"above", "below", "under", "over"}) &&
          (to == from + 1 || in(t[from + 1], {"it", "that", "there"})) && referents.last_rule_conditions > 1)
        refuse_words(t, c.begin, c.end, "past which line? The rule before compares more than one: name it");
      // "I want to short SPY using Bollinger Bands": a verb and a topic, no condition.
      // "exit at the middle band" is no topic: a line to reach, read or refused.
      const bool at_a_line = !words_before && std::any_of(t.begin() + static_cast<std::ptrdiff_t>(role.at + role.length), t.begin() + static_cast<std::ptrdiff_t>(from),
                                                         [](const std::string& w) { return in(w, {"at", "on", "near", "to", "into"}); });
      rc.refers_back = !words_before && !words_after && says_when_that_happens(t, c.begin, c.end);
      if ((!words_before && !words_after) || (is_topic(from, to) && !at_a_line)) from = to = c.end;
      // "I hold for 8 bars and then close it out no matter what": the time exit, said again.
      if (rc.role == Role::exit && settings.contains("exit_after_bars") && !words_before &&
          in(join(t, from, c.end), {"no matter what", "regardless", "whatever happens"}))
        from = to = c.end;
    } else {
      // "The close has to be above the 100-day SMA", "must cross": a condition that must hold is a filter.
      for (std::size_t i = c.begin; i + 1 < c.end; ++i)
        if ((in(t[i], {"has", "have", "needs", "need"}) && t[i + 1] == "to") || t[i] == "must") rc.role = Role::filter;
      while (from < to && connector(t[from]) && !in(t[from], {"the", "a", "an", "if", "when", "once", "whenever", "only", "so"})) ++from;
      // "as long as X", "but only if X", "provided X": one more condition of the rule before.
      for (const std::vector<std::string>& lead : std::initializer_list<std::vector<std::string>>{
               {"as", "long", "as"}, {"so", "long", "as"}, {"only", "if"}, {"only", "when"}, {"only", "while"},
               {"provided", "that"}, {"provided"}, {"providing"}}) {
        std::size_t n = 0;
        while (n < lead.size() && from + n < to && t[from + n] == lead[n]) ++n;
        if (n == lead.size()) {
          // "Buy when A. Only if B.": "only" opening a sentence of its own is a filter of every entry.
          if (lead[0] == "only" && (c.begin == 0 || sentence_end(t[c.begin - 1]))) rc.role = Role::filter;
          else rc.further = true;
          from += n;
          break;
        }
      }
      // "but only in the first hour", "only on up days", "except in December", "never on a
      // Monday": a restriction of the rule before. Read or refused, never an aside.
      if (!rc.further && from < to) {
        const std::string& lead = t[from];
        const std::string& next = from + 1 < to ? t[from + 1] : t[from];
        rc.restricts = (lead == "only" && !in(next, {"take", "trade", "buy", "sell", "go", "long", "short", "enter", "exit"})) ||
                       in(lead, {"except", "excluding", "outside", "avoid", "avoiding", "skip", "skipping"}) ||
                       (in(lead, {"not", "never", "but"}) && in(next, {"in", "during", "on", "at", "before", "after", "between", "within", "around", "near"})) ||
                       ((lead == "apart" || lead == "other") && in(next, {"from", "than"}));
      }
      // "after X, buy when Y", "wait for X, then buy when Y": X happens first.
      rc.after = !rc.further && from < to && in(t[from], {"after", "following", "wait", "waiting"});
      if (rc.after) ++from;
      if (rc.after && from < to && in(t[from], {"for", "until", "till"})) {
        ++from;
        // "wait for the close to be above the 200-day SMA, and for RSI(5) to be under 10": both, the second
        // with its own "for".
        if (t[from - 1] == "for")
          for (std::size_t p = from + 1, depth = 0; p + 1 < to; ++p) {
            depth += t[p] == "(" ? 1 : 0;
            if (t[p] == ")" && depth > 0) --depth;
            if (depth == 0 && t[p] == "and" && t[p + 1] == "for") {
              also = std::pair(p + 2, to);
              to = t[p - 1] == "," ? p - 1 : p;
              break;
            }
          }
      }
      rc.opens_with_when = !rc.further && from < to && in(t[from], {"if", "when", "once", "whenever", "every", "each"});
      // "when it pulls back far enough that its close is below the lower band": the move, measured by the
      // condition after "that", which must go the move's way.
      for (std::size_t p = from + 1; p + 2 < to; ++p) {
        if (!(t[p] == "enough" && t[p + 1] == "that")) continue;
        bool down = false, up = false, only_move = true;
        for (std::size_t k = from; k < p; ++k) {
          down = down || in(t[k], {"pulls", "pull", "drops", "drop", "falls", "fall", "dips", "dip", "sells", "sinks"});
          up = up || in(t[k], {"rallies", "rally", "rises", "rise", "climbs", "climb", "runs", "pops"});
          only_move = only_move && (in(t[k], {"pulls", "pull", "drops", "drop", "falls", "fall", "dips", "dip", "sells", "sinks",
                                              "rallies", "rally", "rises", "rise", "climbs", "climb", "runs", "pops", "back",
                                              "off", "up", "down", "far", "it", "the", "stock", "price", "when", "if", "once",
                                              "whenever"}));
        }
        if (!only_move || up == down) break;
        bool below = false, above = false;
        for (std::size_t k = p + 2; k < to; ++k) {
          below = below || in(t[k], {"below", "under", "<", "beneath"});
          above = above || in(t[k], {"above", "over", ">"});
        }
        if ((down && (!below || above)) || (up && (!above || below)))
          refuse_words(t, c.begin, c.end, "the move goes one way and the condition after it the other");
        from = p + 2;
        rc.opens_with_when = true;
        break;
      }
      while (from < to && connector(t[from]) && !in(t[from], {"the", "a", "an"})) ++from;
      while (to > from && trailing_connector(t, to - 1, from)) --to;
      // "My friend swears by the golden cross", "the idea is to wait for ...": chatter before the condition.
      std::size_t chat = from;
      while (chat < to && chatter(t, chat, to)) ++chat;
      if (chat > from && chat < to) {
        rc.after = rc.after || std::any_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(chat),
                                           [](const std::string& w) { return in(w, {"wait", "waiting"}); });
        from = chat;
        while (from < to && connector(t[from]) && !in(t[from], {"the", "a", "an"})) ++from;
        if (!rc.opens_with_when) rc.opens_with_when = from > 0 && in(t[from - 1], {"if", "when", "once", "whenever"});
      }
    }
    // "sell when it isn't", "exit when that's no longer true": the entry's state ends.
    if (rc.role == Role::exit && from < to) {
      const std::string words = join(t, from, to);
      for (const char* negation : {"isn't", "is not", "not", "isn't true", "is not true", "not true", "is no longer true",
                                   "no longer true", "that's no longer true", "no longer", "it's not", "that's not true",
                                   "isn't the case", "is not the case", "is no longer the case", "that's not the case",
                                   "no longer holds", "stops", "stops being true", "changes"})
        if (words == negation) {
          rc.otherwise = true;
          return rc;
        }
    }
    // "When both are true, buy": the role in the next clause (paired once all are read).
    if (from < to && joins_previous(t, from, to)) {
      rc.joins = true;
      return rc;
    }
    rc.bare = rc.role == Role::none && from == c.begin && !rc.opens_with_when;
    if (from < to) {
      try {
        // "only when the market is in an uptrend", "if the sector is strong": a condition
        // by its form, read or refused even without a trading word.
        const auto any_of = [&](std::size_t a, std::size_t b, std::initializer_list<const char*> words) {
          return std::any_of(t.begin() + static_cast<std::ptrdiff_t>(a), t.begin() + static_cast<std::ptrdiff_t>(b),
                             [&](const std::string& w) { return in(w, words); });
        };
        const bool condition_form =
            rc.further || rc.restricts || any_of(c.begin, c.end, {"unless", "except", "excluding"}) ||

            // "wait for a gap down": an event first; "wait for a pullback" alone only sums up the rules.
            (rc.after && std::any_of(t.begin() + static_cast<std::ptrdiff_t>(c.begin), t.begin() + static_cast<std::ptrdiff_t>(c.end),
                                     [](const std::string& w) { return named_only_when_unread(w); })) ||
            (any_of(c.begin, c.end, {"when", "if", "whenever", "while", "once"}) &&
             any_of(c.begin, c.end, {"is", "are", "was", "were", "turns", "gets", "goes", "rises", "falls", "stays", "looks",
                                     "drops", "moves", "gaps", "gapped", "opens", "closes"}));
        // "I only do this in bull markets", "but only in an uptrend": a restriction to a kind of
        // market, which stands only if the rules spell it out (checked once all are read).
        if (rc.role == Role::none && !rc.further && !has_trading_content(t, from, to) && any_of(c.begin, c.end, {"only", "solely"}) &&
            any_of(c.begin, c.end, {"bull", "bear", "bullish", "bearish", "market", "markets", "uptrend", "uptrends",
                                    "downtrend", "downtrends", "trend", "trends", "trending", "regime", "regimes",
                                    "environment", "environments", "volatile", "volatility", "calm", "season"})) {
          restrictions.push_back({c.begin, c.end, any_of(c.begin, c.end, {"bull", "bullish", "uptrend", "uptrends"})
                                                      ? 1
                                                      : any_of(c.begin, c.end, {"bear", "bearish", "downtrend", "downtrends"}) ? -1 : 0});
          return std::nullopt;
        }
        if (rc.role == Role::none && !condition_form && !has_trading_content(t, from, to)) {
          // An aside: "I've been watching it for a while".
        } else if (ConditionReader pair(t, from, to, referents, timeframe); rc.role == Role::none && pair.read_pair()) {
          // "QQQ 10/30 SMA cross.": the pair later words call "the cross up". On the short side ("short
          // only") the pair's cross is the one down, which "the reverse cross" turns back up.
          if (settings.contains("direction") && settings.at("direction") == "short")
            for (auto* named : {&referents.last_pair, &referents.last_cross})
              if (*named) (**named)["op"] = "crosses_below";
          return std::nullopt;
        } else if (rc.role == Role::none && !rc.opens_with_when && !rc.after && !rc.further && !rc.restricts && std::none_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to), [](const std::string& w) {
                     return in(w, {">", "<", ">=", "<=", "=>", "above", "below", "over", "under", "crosses", "cross", "golden", "death", "between", "positive", "negative", "higher", "lower", "reaches", "hits", "exceeds", "tops"});
                   })) {
          // A value named on its own becomes what "it" means: "I like a 10-period RSI";
          // a pair of averages names the cross later words call "the bullish cross".
          bool named = false;
          // Only after words without trading content: "stop at the 20-day low" is no mere name.
          for (std::size_t k = from; k < to && !named && (k == from || !is_trading_word(t[k - 1])); ++k) {
            ConditionReader lone(t, k, to, referents, timeframe);
            if (auto o = lone.read_lone_operand()) {
              // "... MACD histogram crosses above zero, with MACD (8, 17, 9). Sell when it ...": the
              // same indicator's settings leave "it" the part the rule was about.
              const auto without_output = [](json::object v) {
                v.erase("output");
                return v;
              };
              if (!referents.subject || without_output(*referents.subject) != without_output(*o)) referents.subject = *o;
              named = true;
              if (std::any_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to), is_number))
                lone_names.push_back({c.begin, c.end, *o});
            } else if (lone.read_pair()) {
              named = true;
            }
          }
          // A topic adds nothing to the rules.
          if (!named && !is_topic(from, to)) refuse_words(t, c.begin, c.end, "not understood");
          return std::nullopt;
        } else {
          // A filter of its own compares the price unless it names another value.
          const bool filter = rc.role == Role::filter || rc.role == Role::only_entry;
          std::optional<json::object> subject = referents.subject;
          if (filter) referents.subject.reset();
          // "a 2-period RSI below 10 tends to mark short-term lows": what the condition
          // usually does is no part of it. Only such words of explanation are dropped.
          if (rc.role == Role::none) {
            std::optional<json::array> read;
            const Referents before = referents;
            try {
              ConditionReader whole(t, from, to, referents, timeframe);
              read = whole.read();
              if (also) {
                ConditionReader more(t, also->first, also->second, referents, timeframe);
                const json::array extra = more.read();
                if (read->size() != 1 || extra.size() != 1) refuse_words(t, c.begin, c.end, "'or' in a condition waited for beside another");
                for (const auto& e : extra[0].as_array()) read->at(0).as_array().push_back(e);
              }
            } catch (const Unread& u) {
              referents = before;
              // "if the MACD histogram is still below zero when the close crosses above the 10-day EMA": the
              // state at the bar of the event, both holding.
              if (rc.opens_with_when && !also && u.at > from + 2 && u.at + 2 < to && t[u.at] == "when") {
                try {
                  ConditionReader state(t, from, u.at, referents, timeframe);
                  json::array both = state.read();
                  ConditionReader event(t, u.at + 1, to, referents, timeframe);
                  const json::array at_once = event.read();
                  if (both.size() == 1 && at_once.size() == 1) {
                    for (const auto& e : at_once[0].as_array()) both[0].as_array().push_back(e);
                    read = std::move(both);
                  }
                } catch (const Unread&) {
                }
                if (!read) referents = before;
              }
            }
            if (!read && rc.role == Role::none) try {
              ConditionReader whole(t, from, to, referents, timeframe);
              read = whole.read();
            } catch (const Unread& u) {
              referents = before;
              std::size_t why = u.at;
              // "when RSI dips under 30 it tends to bounce": what the price does after it, said of "it".
              if (why < to && in(t[why], {"that", "which", "it"})) ++why;
              if (!(u.at > from && why < to &&
                    in(t[why], {"tends", "tend", "usually", "often", "typically", "generally", "seems", "seem", "marks"}) &&
                    !has_trading_content(t, why, to)))
                throw;
              to = u.at;
            }
            if (read) {
              rc.condition = std::move(read);
              if (filter) referents.subject = subject;
              if (rc.role == Role::none && !rc.condition) return std::nullopt;
              return rc;
            }
          }
          const auto read_rule = [&](std::size_t a, std::size_t b) {
            ConditionReader reader(t, a, b, referents, timeframe);
            if (rc.role == Role::long_entry) reader.set_cross_way("crosses_above");
            if (rc.role == Role::short_entry) reader.set_cross_way("crosses_below");
            return reader.read();
          };
          const Referents before = referents;
          try {
            rc.condition = read_rule(from, to);
          } catch (const Unread&) {
            if (const std::size_t definition = definition_after_name(t, from, to)) {
              referents = before;
              rc.condition = read_rule(definition, to);
            } else {
              // "buy the 20-day low break (close < 20-day low)": loose words of one idea, defined in the
              // parentheses that end the rule. The definition replaces them.
              const std::size_t open = std::find(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to), "(") - t.begin();
              // The loose words compare nothing and name no value the definition leaves out ("RSI < 30 on
              // up days (close > open)" is two ideas, and stays refused).
              const auto defined = [&](const std::string& w) {
                return std::find(t.begin() + static_cast<std::ptrdiff_t>(open), t.begin() + static_cast<std::ptrdiff_t>(to), w) !=
                       t.begin() + static_cast<std::ptrdiff_t>(to);
              };
              const bool one_idea = std::none_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(open), [&](const std::string& w) {
                return in(w, {"and", "or", "&", "+", "while", "but", "unless", "except", "row", "consecutive", "after", "before",
                              ">", "<", ">=", "<=", "=>", "above", "below", "over", "under", "than", "crosses", "cross", "between",
                              "not", "no", "only", "up", "down", "higher", "lower", "rising", "falling"}) ||
                       named_only_when_unread(w) ||
                       ((is_number(w) || in(w, {"rsi", "macd", "sma", "ema", "ma", "atr", "bollinger", "bb", "band", "histogram",
                                                "hist", "signal", "high", "low", "open"})) && !defined(w));
              });
              // Nor a concept the engine lacks ("gap up (open > yesterday's high)"): that stays refused by name.
              bool concept_named = false;
              for (std::size_t k = from; k < open; ++k) concept_named = concept_named || !unsupported_concept(t, k).empty();
              // The parentheses opened there close at the end of the rule ("(RSI(2) < 10)" holds its own).
              std::size_t closes_at = to;
              for (std::size_t k = open, depth = 0; k < to && closes_at == to; ++k) {
                if (t[k] == "(") ++depth;
                if (t[k] == ")" && --depth == 0) closes_at = k;
              }
              if (!(one_idea && !concept_named && open >= from && open + 2 < to && closes_at == to - 1)) throw;
              referents = before;
              rc.condition = read_rule(open + 1, to - 1);
            }
          }
          if (also) {
            ConditionReader more(t, also->first, also->second, referents, timeframe);
            const json::array extra = more.read();
            if (rc.condition->size() != 1 || extra.size() != 1) refuse_words(t, c.begin, c.end, "'or' on both sides of the role");
            for (const auto& e : extra[0].as_array()) rc.condition->at(0).as_array().push_back(e);
          }
          if (filter) referents.subject = subject;
        }
      } catch (const Unread& u) {
        // Name the concept when the words hold one the engine lacks.
        for (std::size_t i = c.begin; i < c.end; ++i) {
          const std::string concept_name = unsupported_concept(t, i);
          if (!concept_name.empty())
            throw StrategyParseError("the strategy uses " + concept_name + " ('" + t[i] +
                                     "'), which the backtest does not have");
        }
        refuse_words(t, c.begin, c.end, u.what + (u.at < to ? " at '" + join(t, u.at, to) + "'" : ""));
      }
    }
    if (rc.role == Role::none && !rc.condition) return std::nullopt;
    return rc;
  };

  std::vector<ReadClause> read;
  const std::vector<Clause> clauses = clauses_of(t);
  // "I'm looking for a breakout with confirmation: the close has to cross ...": the entry announced
  // before its colon, which the conditions of the sentence spell out.
  struct Announced {
    Role role;
    std::size_t sentence;
  };
  std::optional<Announced> announced;
  for (const Clause& c : clauses)
    if (const Role role = announced_entry(t, c.begin, c.end); role != Role::none) announced = Announced{role, c.sentence};
  // The role of a loosely worded rule that the next words define precisely.
  bool loose = false, restating_next = false;
  Clause loose_words{};  // the loosely worded rule, refused if nothing defines it
  Role defined_role = Role::none;
  for (std::size_t n = 0; n < clauses.size(); ++n) {
    Clause c = clauses[n];
    // "he waits for the 8 EMA to be above the 21 EMA; that's his trend filter": the condition before is a filter.
    // "I wait for the close to be above yesterday's high. That's my buy.": the condition before, named.
    if (const Role named = names_role(t, c.begin, c.end); named != Role::none) {
      if (read.empty() || read.back().role != Role::none || !read.back().condition || read.back().further)
        refuse_words(t, c.begin, c.end, "which condition? Say it in the rule");
      // "I wait for X; that's my filter": a state that must hold, not an event before the rule.
      read.back().role = named;
      read.back().after = false;
      continue;
    }
    if (const auto [role, cross] = named_cross_denied(t, c.begin, c.end); role != Role::none) {
      ConditionReader reader(t, cross, cross + 2, referents, timeframe);
      denied.push_back({c.begin, c.end, role, reader.read()});
      continue;
    }
    const std::size_t marker = definition_marker(t, c.begin);
    const bool defines = marker > 0 && loose;
    // "buy when it closes lower 3 days in a row, meaning the close is below the previous close": after
    // a rule that was read, the words say it again, and may not say more.
    bool restates = marker > 0 && !loose && !read.empty() && read.back().condition &&
                    (t[c.begin] == "meaning" || (t[c.begin] == "that" && t[c.begin + 1] == "is") ||
                     (t[c.begin] == "in" && t[c.begin + 1] == "other"));
    if (defines || restates) c.begin += marker;
    // "..., that is, the close is below ...": the marker a clause of its own, the words in the next.
    if (restates && c.begin >= c.end) {
      restating_next = true;
      continue;
    }
    restates = restates || std::exchange(restating_next, false);
    std::optional<ReadClause> rc;
    try {
      if (c.begin < c.end) rc = read_clause(c);
    } catch (const StrategyParseError&) {
      // "short when momentum turns down. The signal is the MACD line crossing
      // below zero": one loose condition, defined by the words that follow.
      std::size_t next = c.end;
      while (next < t.size() && in(t[next], {".", ",", ";", ":", "-", "("})) ++next;
      // "closes lower three days in a row, meaning ...": a count of bars is more than one idea.
      const bool one_idea = std::none_of(t.begin() + static_cast<std::ptrdiff_t>(c.begin), t.begin() + static_cast<std::ptrdiff_t>(c.end), [](const std::string& w) {
        return in(w, {"and", "or", "&", "+", "while", "but", "unless", "except", "row", "consecutive", "straight",
                      "successive", "times", "twice"});
      });
      if (!defines && one_idea && next < t.size() && definition_marker(t, next) > 0) {
        RoleMatch role;
        for (std::size_t i = c.begin; i < c.end && role.role == Role::none; ++i) role = role_at(t, i, c.end);
        defined_role = role.role;
        loose = true;
        loose_words = c;
        continue;
      }
      throw;
    }
    if (defines && rc && rc->role == Role::none && rc->condition && defined_role != Role::none) rc->role = defined_role;
    if (restates && rc && rc->role == Role::none && rc->condition) rc->restates = true;
    // "In practice: buy when ...": the marker alone, the words that define in the rest of its sentence.
    if (defines && c.begin >= c.end) {
      loose_words.sentence = c.sentence;
      continue;
    }
    // "5% below my entry, as a rule.": a marker with nothing after it in its sentence defines nothing.
    if (loose && c.sentence != loose_words.sentence && !defines) refuse_words(t, loose_words.begin, loose_words.end, "not understood");
    if (defines || (rc && (rc->role != Role::none || rc->condition))) loose = false;
    if (rc) read.push_back(std::move(*rc));
  }
  if (loose) refuse_words(t, loose_words.begin, loose_words.end, "not understood");

  // "When the histogram flips negative it tends to keep falling. I'd like to short when that happens.":
  // the role takes the condition said just before it, which no role took.
  for (std::size_t k = 0; k < read.size(); ++k) {
    if (!read[k].refers_back) continue;
    const bool said_before = k > 0 && read[k - 1].role == Role::none && read[k - 1].condition && !read[k - 1].after &&
                             !read[k - 1].further && !read[k - 1].restricts && !read[k - 1].joins;
    if (!said_before) refuse_words(t, read[k].begin, read[k].end, "when what happens? Say the condition");
    read[k].condition = std::move(read[k - 1].condition);
    read.erase(read.begin() + static_cast<std::ptrdiff_t>(k - 1));
    --k;
  }
  // Pair conditions and roles that stand in neighbouring clauses of a sentence.
  std::vector<ReadClause> rules, role_only, otherwise, restated;
  // Conditions said before "when both are true" and waiting for it.
  std::vector<json::array> unclaimed;
  const auto joined_later = [&](std::size_t k) {
    return std::any_of(read.begin() + static_cast<std::ptrdiff_t>(k), read.end(), [](const ReadClause& r) { return r.joins; });
  };
  for (std::size_t k = 0; k < read.size(); ++k) {
    ReadClause& rc = read[k];
    if (rc.otherwise) {
      otherwise.push_back(std::move(rc));
      continue;
    }
    if (rc.restates) {
      const json::array* before = !unclaimed.empty() ? &unclaimed.back()
                                  : !rules.empty() && rules.back().condition->size() == 1 ? &rules.back().condition->at(0).as_array()
                                                                                          : nullptr;
      const bool said_before = before && rc.condition->size() == 1 &&
                               std::all_of(rc.condition->at(0).as_array().begin(), rc.condition->at(0).as_array().end(),
                                           [&](const json::value& c) { return std::find(before->begin(), before->end(), c) != before->end(); });
      if (!said_before) refuse_words(t, rc.begin, rc.end, "says more than the rule before it: make it part of the rule");
      continue;
    }
    if (rc.joins) {
      if (rc.role == Role::none) {
        if (!(k + 1 < read.size() && read[k + 1].sentence == rc.sentence && read[k + 1].role != Role::none &&
              read[k + 1].role != Role::filter && !read[k + 1].condition))
          refuse_words(t, rc.begin, rc.end, "both true, and then? Say the buy or sell it makes");
        rc.role = read[k + 1].role;
        rc.side = read[k + 1].side;
        rc.end = read[k + 1].end;
        read.erase(read.begin() + static_cast<std::ptrdiff_t>(k + 1));
      }
      json::array all;
      for (const json::array& u : unclaimed)
        for (const auto& c : u) all.push_back(c);
      if (all.size() < 2) refuse_words(t, rc.begin, rc.end, "which conditions? Say them in the rule");
      unclaimed.clear();
      // One alternative of these conditions (pushed: braces around an array would copy it on some compilers).
      rc.condition.emplace();
      rc.condition->push_back(std::move(all));
      rules.push_back(std::move(rc));
      continue;
    }
    if (rc.role != Role::none && rc.condition) {
      rules.push_back(std::move(rc));
      continue;
    }
    if (rc.role == Role::none && rc.after && k + 1 < read.size() && read[k + 1].sentence == rc.sentence &&
        read[k + 1].role != Role::none && read[k + 1].condition) {
      // "After the close drops below the lower band, buy when it comes back above it."
      if (!implied_by(*rc.condition, *read[k + 1].condition))
        refuse_words(t, rc.begin, read[k + 1].end,
                     "one event after another ('after ...') is not a condition the backtest can test");
      continue;
    }
    if (rc.role == Role::none && rc.further && rc.condition->size() == 1) {
      // "Buy when A. But only if B", "... as long as B": one more condition of the rule before.
      json::array* before = nullptr;
      if (!unclaimed.empty()) before = &unclaimed.back();
      else if (!rules.empty() && rules.back().condition && rules.back().condition->size() == 1 &&
               rules.back().role != Role::exit)
        before = &rules.back().condition->at(0).as_array();
      if (before) {
        for (auto& c : rc.condition->at(0).as_array()) before->push_back(c);
        continue;
      }
    }
    if (rc.role == Role::none && t[rc.begin] == "or" && !rules.empty() && rules.back().sentence == rc.sentence &&
        rules.back().condition && k > 0 && read[k - 1].begin == rules.back().begin) {
      // "Go long when A, OR when B": another alternative of the rule just before.
      rc.role = rules.back().role;
      rules.push_back(std::move(rc));
      continue;
    }
    if (rc.role == Role::none) {
      // "When the close is above the 20-week EMA, I look for pullbacks where RSI drops under 45, and I buy
      // there": conditions in the clauses before the role of their sentence all hold.
      // The one nearer the role may be waited for ("I wait for dips where ..."), as it would be alone.
      const auto plain_condition = [&](const ReadClause& r, bool waited_for) {
        return r.role == Role::none && r.condition && r.condition->size() == 1 && r.sentence == rc.sentence &&
               (!r.after || waited_for) && !r.further && !r.restricts && !r.joins && !r.otherwise && !r.restates &&
               !r.refers_back;
      };
      if (k + 2 < read.size() && plain_condition(rc, false) && plain_condition(read[k + 1], true) && read[k + 2].role != Role::none &&
          read[k + 2].role != Role::filter && !read[k + 2].condition && read[k + 2].sentence == rc.sentence) {
        json::array& next = read[k + 1].condition->at(0).as_array();
        json::array all = rc.condition->at(0).as_array();
        for (auto& c : next) all.push_back(std::move(c));
        next = std::move(all);
        continue;
      }
      // "When RSI < 30, I buy": a role in the next clause of the sentence. "I wait until the close is below
      // the lower band. Then I buy.": the role in the next sentence, said to follow.
      if (k + 1 < read.size() && read[k + 1].role != Role::none && !read[k + 1].condition && !rc.further &&
          (read[k + 1].sentence == rc.sentence ||
           (read[k + 1].sentence == rc.sentence + 1 && t[read[k + 1].begin] == "then" &&
            (k + 2 >= read.size() || read[k + 2].sentence != read[k + 1].sentence)))) {
        read[k + 1].condition = std::move(rc.condition);
        continue;
      }
      // "Buy when A, B and C": a further condition of the rule just before.
      if (!rc.opens_with_when && !rules.empty() && rules.back().sentence == rc.sentence && rules.back().condition &&
          rules.back().condition->size() == 1 && rc.condition->size() == 1) {
        auto& all = rules.back().condition->at(0).as_array();
        // "The signal is the death cross, 50 day crossing below the 200 day": a condition said again is one.
        for (auto& c : rc.condition->at(0).as_array())
          if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
        continue;
      }
      // A golden or death cross on its own is the entry.
      if (rc.condition->size() == 1 && rc.condition->at(0).as_array().size() == 1) {
        const json::object& c = rc.condition->at(0).as_array()[0].as_object();
        const bool named = std::any_of(t.begin() + static_cast<std::ptrdiff_t>(rc.begin), t.begin() + static_cast<std::ptrdiff_t>(rc.end),
                                       [](const std::string& w) { return in(w, {"golden", "death"}); });
        if (named && in(std::string(c.at("op").as_string()), {"crosses_above", "crosses_below"}) &&
            std::none_of(rules.begin(), rules.end(), [](const ReadClause& r) { return r.role != Role::exit; })) {
          rc.role = c.at("op") == "crosses_above" ? Role::long_entry : Role::short_entry;
          rules.push_back(std::move(rc));
          continue;
        }
      }
      if (joined_later(k) && rc.condition->size() == 1) {
        unclaimed.push_back(rc.condition->at(0).as_array());
        continue;
      }
      // "I've noticed that three down days in a row often mark a bottom. So buy when ...": the idea,
      // said before (or after) the rule that spells it out, adds nothing; checked once all rules are read.
      if (rc.condition->size() == 1) {
        restated.push_back(std::move(rc));
        continue;
      }
      refuse_words(t, rc.begin, rc.end, "a condition without a buy, sell or exit");
    }
    // A role alone: its condition may stand in the clause before (already paired) or after.
    // A clause opening with "when" goes with the role after it when there is one ("Long, when A, sell"
    // stays unread); else with this one ("Long JPM, ticker JPM, on the 1-minute chart when A").
    // "I'd like to test buying KO, when RSI < 30, and selling it 10 days later": an exit said by its time
    // exit (or stop) takes no condition.
    const bool role_follows = k + 2 < read.size() && read[k + 2].sentence == rc.sentence &&
                              read[k + 2].role != Role::none && !read[k + 2].condition &&
                              !(read[k + 2].role == Role::exit && rc.role != Role::exit && has_exit_order);
    if (k + 1 < read.size() && read[k + 1].sentence == rc.sentence && read[k + 1].role == Role::none &&
        read[k + 1].condition && (!read[k + 1].opens_with_when || !role_follows) && !read[k + 1].after &&
        !read[k + 1].further) {
      rc.condition = std::move(read[k + 1].condition);
      read[k + 1].role = rc.role;
      read[k + 1].condition.reset();
      rules.push_back(std::move(rc));
      ++k;
      continue;
    }
    if (rc.role == Role::exit && has_exit_order) continue;  // "cover with a 10% target or a 5% stop"
    role_only.push_back(std::move(rc));
  }
  if (!unclaimed.empty()) throw StrategyParseError("conditions were given without a buy, sell or exit");
  const bool entry_written = std::any_of(rules.begin(), rules.end(), [](const ReadClause& r) {
    return r.role == Role::long_entry || r.role == Role::short_entry || r.role == Role::entry || r.role == Role::only_entry;
  });
  const bool way_out = has_exit_order || std::any_of(rules.begin(), rules.end(), [](const ReadClause& r) { return r.role == Role::exit; });
  // "AMD 15m: ema8 crosses above ema21 while rsi14 > 50. exit ema8 < ema21.": the condition right after
  // the prompt's heading, with no entry rule anywhere and a way out given, is the entry.
  const auto opens_prompt = [&](const ReadClause& r) {
    if (!r.bare) return false;
    if (r.begin == 0) return true;  // "googl 1m ema 3/8 cross up, long only, tp 0.2 sl 0.1": the heading's words are read
    if (t[r.begin - 1] != ":") return false;
    for (std::size_t k = r.begin - 1; k > 0; --k)
      if (sentence_end(t[k - 1]) || is_trading_word(t[k - 1]) || role_at(t, k - 1, r.begin - 1).role != Role::none) return false;
    return true;
  };
  for (ReadClause& r : restated) {
    // "SPY: close > 200 sma. I like to buy dips.": an entry said without its condition leaves the role open.
    const bool entry_verb_elsewhere = std::any_of(role_only.begin(), role_only.end(), [](const ReadClause& o) {
      return o.role != Role::exit;
    });
    if (!entry_written && !entry_verb_elsewhere && way_out && opens_prompt(r) && restated.size() == 1) {
      r.role = Role::entry;
      rules.insert(rules.begin(), std::move(r));
      break;
    }
    const json::array& said = r.condition->at(0).as_array();
    const bool spelled_out = std::any_of(rules.begin(), rules.end(), [&](const ReadClause& rule) {
      return rule.condition && std::any_of(rule.condition->begin(), rule.condition->end(), [&](const json::value& alternative) {
               const json::array& all = alternative.as_array();
               return std::all_of(said.begin(), said.end(), [&](const json::value& c) { return std::find(all.begin(), all.end(), c) != all.end(); });
             });
    });
    if (!spelled_out) refuse_words(t, r.begin, r.end, "a condition without a buy, sell or exit");
  }
  const auto is_entry = [](Role r) { return r == Role::long_entry || r == Role::short_entry || r == Role::entry || r == Role::only_entry; };
  // "I hold JNJ while the 20-week EMA is above the 50-week EMA": the one way in, and out once it no longer
  // holds ("and I step aside when the 20 is below the 50" says that again). Beside another entry, holding
  // could be the way out of that one: refused.
  for (const ReadClause& r : rules) {
    if (!r.holds) continue;
    const bool other_entry = std::any_of(rules.begin(), rules.end(), [&](const ReadClause& o) { return &o != &r && is_entry(o.role); }) ||
                             std::any_of(role_only.begin(), role_only.end(), [&](const ReadClause& o) { return is_entry(o.role); });
    if (other_entry) refuse_words(t, r.begin, r.end, "holding while it lasts, beside another way in: say when to buy and when to sell");
    // Another exit rule would end the trade while the state lasts, and it would open again at once.
    std::optional<json::value> ended;
    if (r.condition->size() == 1 && r.condition->at(0).as_array().size() == 1) {
      json::object c = r.condition->at(0).as_array()[0].as_object();
      if (in(std::string(c.at("op").as_string()), {"above", "below"})) {
        c["op"] = c.at("op") == "above" ? "below" : "above";
        // Built element by element: braces around a single array may copy it rather than nest it,
        // depending on the compiler.
        json::array alternative;
        alternative.push_back(std::move(c));
        json::array alternatives;
        alternatives.push_back(std::move(alternative));
        ended = std::move(alternatives);
      }
    }
    for (const ReadClause& o : rules)
      if (o.role == Role::exit && ended && *o.condition != ended->as_array())
        refuse_words(t, o.begin, o.end, "a way out while the state held still lasts: say when to buy again, or drop 'hold while'");
    ReadClause out_when_it_ends;
    out_when_it_ends.begin = r.begin, out_when_it_ends.end = r.end, out_when_it_ends.sentence = r.sentence;
    out_when_it_ends.role = Role::exit;
    out_when_it_ends.otherwise = true;
    otherwise.push_back(std::move(out_when_it_ends));
  }
  // "The signal is the death cross. Buy when RSI < 30.": which of them is the entry?
  for (const ReadClause& r : rules)
    if (r.signal && std::any_of(rules.begin(), rules.end(), [&](const ReadClause& other) {
          return &other != &r && (other.role == Role::long_entry || other.role == Role::short_entry || other.role == Role::entry);
        }))
      refuse_words(t, r.begin, r.end, "a signal beside another entry rule: say which one is the entry");
  // "I want to buy breakouts. The close has to cross above the 50-bar high.":
  // with no entry rule written out, what must hold is the entry itself.
  const auto entry_without_rule = std::find_if(role_only.begin(), role_only.end(), [&](const ReadClause& r) { return is_entry(r.role); });
  if (entry_without_rule != role_only.end() &&
      std::none_of(rules.begin(), rules.end(), [&](const ReadClause& r) { return is_entry(r.role); }))
    for (ReadClause& r : rules)
      if (r.role == Role::filter) r.role = entry_without_rule->role;
  if (announced && entry_without_rule == role_only.end() &&
      std::none_of(rules.begin(), rules.end(), [&](const ReadClause& r) { return is_entry(r.role); }))
    for (ReadClause& r : rules)
      if (r.role == Role::filter && r.sentence == announced->sentence) r.role = announced->role;
  // A verb without a condition ("I like to buy strength") says nothing more when
  // rules of its kind are written out elsewhere; alone, it is a rule left unsaid.
  for (const ReadClause& r : role_only) {
    const bool told = std::any_of(rules.begin(), rules.end(), [&](const ReadClause& other) {
      // "I only want to buy 200 shares each time": the side's entry, said again without its condition.
      const bool same_side = r.role == Role::only_entry && !r.side.empty() &&
                             (other.role == (r.side == "long" ? Role::long_entry : Role::short_entry) || other.side == r.side);
      return r.role == Role::exit ? other.role == Role::exit
                                  : is_entry(other.role) && is_entry(r.role) &&
                                        (r.role == Role::entry || other.role == Role::entry || other.role == r.role || same_side);
    });
    if (!told)
      refuse_words(t, r.begin, r.end, r.role == Role::exit ? "an exit without a condition" : "a rule without a condition");
  }

  // Direction, entries, exits and filters.
  std::set<std::string> directions;
  bool any_entry = false;
  for (const ReadClause& r : rules) {
    if (r.role == Role::long_entry) directions.insert("long");
    if (r.role == Role::short_entry) directions.insert("short");
    if (r.role == Role::long_entry || r.role == Role::short_entry || r.role == Role::entry) any_entry = true;
    if (!r.side.empty()) directions.insert(r.side);
  }
  // "long only", "no shorting": the side said apart from the rules, which an "enter when ..." takes.
  if (settings.contains("direction")) directions.insert(std::string(settings.at("direction").as_string()));
  for (const std::string& side : talk_sides) directions.insert(side);
  // "I want to short TSLA. Entry: the close crosses below the 20 EMA.": the side said by a verb without
  // its condition is the side of the entry written without one.
  for (const ReadClause& r : role_only) {
    if (r.role == Role::long_entry) directions.insert("long");
    if (r.role == Role::short_entry) directions.insert("short");
  }
  // "death cross entry", "enter on the death cross": with no side said anywhere, an entry on a death
  // cross is a short, as the death cross standing alone is.
  if (directions.empty()) {
    bool entries = false, all_death_crosses = true;
    for (const ReadClause& r : rules) {
      if (r.role != Role::entry) continue;
      entries = true;
      bool named = false;
      for (std::size_t k = r.begin; k + 1 < r.end && !named; ++k) named = t[k] == "death" && in(t[k + 1], {"cross", "crossover", "crosses"});
      all_death_crosses = all_death_crosses && named && r.condition && r.condition->size() == 1;
    }
    if (entries && all_death_crosses) directions.insert("short");
  }
  if (directions.size() > 1) throw StrategyParseError("both long and short entries found; a strategy trades one direction");
  Rules out;
  out.direction = directions.empty() ? "long" : *directions.begin();
  // "TLT weekly: 13/34 EMA cross, long only, exit on reverse cross": a pair named as the strategy, with
  // its side said and no entry rule written, enters on the pair's cross that side's way.
  if (referents.named_pair && settings.contains("direction") && !any_entry &&
      std::none_of(rules.begin(), rules.end(), [](const ReadClause& r) { return r.role != Role::exit; }) &&
      std::none_of(role_only.begin(), role_only.end(), [](const ReadClause& r) { return r.role != Role::exit; })) {
    json::object cross = *referents.named_pair;
    cross["op"] = out.direction == "short" ? "crosses_below" : "crosses_above";
    out.entry.push_back(json::array{cross});
  }
  // Filters join every entry alternative, before or after its conditions as they stand in the text.
  std::vector<json::array> filters_before, filters_after;
  std::optional<std::size_t> first_entry;
  for (const ReadClause& r : rules)
    if (r.role != Role::exit && r.role != Role::filter && !(r.role == Role::only_entry && any_entry) && !first_entry)
      first_entry = r.begin;
  for (ReadClause& r : rules) {
    const bool filter = r.role == Role::filter || (r.role == Role::only_entry && any_entry);
    if (filter) {
      if (r.condition->size() != 1) refuse_words(t, r.begin, r.end, "a filter with 'or'");
      (first_entry && r.begin < *first_entry ? filters_before : filters_after).push_back(r.condition->at(0).as_array());
      continue;
    }
    json::array& target = r.role == Role::exit ? out.exit : out.entry;
    // The same rule said twice ("a death cross short ... short when the 50-day crosses below") is one rule.
    for (auto& a : *r.condition)
      if (std::find(target.begin(), target.end(), a) == target.end()) target.push_back(std::move(a));
  }
  for (auto& alternative : out.entry) {
    json::array all;
    for (const auto& f : filters_before)
      for (const auto& c : f) all.push_back(c);
    for (const auto& c : alternative.as_array()) all.push_back(c);
    for (const auto& f : filters_after)
      for (const auto& c : f) all.push_back(c);
    alternative = std::move(all);
  }
  // "buy when the 50-day crosses above the 200-day one, the classic golden cross": a condition said
  // twice in one alternative is one condition.
  for (json::array* rule : {&out.entry, &out.exit})
    for (auto& alternative : *rule) {
      json::array once;
      for (auto& c : alternative.as_array())
        if (std::find(once.begin(), once.end(), c) == once.end()) once.push_back(std::move(c));
      alternative = std::move(once);
    }
  if (!(filters_before.empty() && filters_after.empty()) && out.entry.empty()) throw StrategyParseError("a filter was given but no entry rule to filter");
  // "I like MACD crossovers, but only in an uptrend. So buy when ... while the close is above the
  // 200-day SMA": the rules spell the restriction out as the price against an average.
  for (const Restriction& r : restrictions) {
    const auto trend_filter = [&](const json::value& alternative) {
      return std::any_of(alternative.as_array().begin(), alternative.as_array().end(), [&](const json::value& v) {
        const json::object& c = v.as_object();
        const bool price = c.at("left") == json::object{{"indicator", "close"}};
        const std::string kind(c.at("right").at("indicator").as_string());
        return price && (kind == "sma" || kind == "ema") &&
               ((r.way >= 0 && c.at("op") == "above") || (r.way < 0 && c.at("op") == "below"));
      });
    };
    if (r.way == 0 || out.entry.empty() || !std::all_of(out.entry.begin(), out.entry.end(), trend_filter))
      refuse_words(t, r.begin, r.end, "a kind of market the rules do not spell out; say it as a condition, e.g. 'close above the 200-day SMA'");
  }
  for (const Denied& d : denied) {
    const json::array& rules_of_role = d.role == Role::exit ? out.exit : out.entry;
    const bool is_one = std::any_of(rules_of_role.begin(), rules_of_role.end(), [&](const json::value& alternative) {
      return std::any_of(alternative.as_array().begin(), alternative.as_array().end(),
                         [&](const json::value& c) { return json::value(c) == d.condition[0].as_array()[0]; });
    });
    if (is_one) refuse_words(t, d.begin, d.end, "said to be no rule, yet the rules have it");
  }
  // "long above the 200-day, otherwise flat": out as soon as the one state the entry asks for ends.
  for (const ReadClause& r : otherwise) {
    const json::object* only = out.entry.size() == 1 && out.entry[0].as_array().size() == 1 ? &out.entry[0].as_array()[0].as_object() : nullptr;
    if (!only || !in(std::string(only->at("op").as_string()), {"above", "below"}))
      refuse_words(t, r.begin, r.end, "out when the entry no longer holds fits an entry of one condition that holds or not, like 'close above the "
                       "200-day SMA'");
    json::object c = *only;
    c["op"] = only->at("op") == "above" ? "below" : "above";
    json::value alternative(json::array_kind);
    alternative.get_array().push_back(std::move(c));
    if (std::find(out.exit.begin(), out.exit.end(), alternative) == out.exit.end()) out.exit.push_back(alternative);
  }
  // "... RSI(14) < 30 ... Use RSI 10.": a length named apart from every rule is no part of them, and
  // dropping it would test another strategy than the one written.
  for (const LoneName& name : lone_names) {
    // "MACD (8, 17, 9)" names the histogram's lengths too; "the 50 SMA" is also the one 3 bars back.
    const auto same = [](json::object o, json::object named) {
      for (const char* member : {"output", "shift"}) o.erase(member), named.erase(member);
      return o == named;
    };
    const auto uses = [&](const json::array& rule) {
      return std::any_of(rule.begin(), rule.end(), [&](const json::value& alternative) {
        return std::any_of(alternative.as_array().begin(), alternative.as_array().end(), [&](const json::value& c) {
          return same(c.at("left").as_object(), name.operand) || same(c.at("right").as_object(), name.operand);
        });
      });
    };
    if (!uses(out.entry) && !uses(out.exit)) refuse_words(t, name.begin, name.end, "names a value that no rule uses");
  }
  // "Neither" names the ways out said besides the time exit: a stop, a target or an exit rule.
  static constexpr const char* exit_orders[] = {"stop_loss_pct", "take_profit_pct", "trailing_stop_pct", "stop_loss_atr",
                                                "take_profit_atr"};
  if (neither && out.exit.empty() &&
      std::none_of(std::begin(exit_orders), std::end(exit_orders), [&](const char* field) { return settings.contains(field); }))
    refuse_words(t, neither->begin, neither->end, "neither of what? Say the stop, target or exit it follows");
  for (const TalkPattern& talked : talk_patterns) {
    const json::object cross{{"left", {{"indicator", "sma"}, {"period", 50}}},
                             {"op", talked.pattern == "golden cross" ? "crosses_above" : "crosses_below"},
                             {"right", {{"indicator", "sma"}, {"period", 200}}}};
    const auto named = [&](const json::array& rule) {
      return std::any_of(rule.begin(), rule.end(), [&](const json::value& alternative) {
        return std::find(alternative.as_array().begin(), alternative.as_array().end(), json::value(cross)) != alternative.as_array().end();
      });
    };
    if (!named(out.entry) && !named(out.exit)) refuse_words(t, talked.begin, talked.end, "a pattern talked about that no rule uses");
  }
  return out;
}

}  // namespace vantrel::prompt
