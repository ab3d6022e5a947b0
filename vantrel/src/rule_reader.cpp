// Entry, exit and filter rules of a strategy prompt, wherever they stand:
// sentences are split into clauses, each clause into a role ("buy", "exit",
// "only take trades") and a condition, in either order; a condition and a role
// in neighbouring clauses of one sentence make one rule ("When RSI < 30, I buy").
#include <boost/json/array.hpp>

#include <algorithm>
#include <optional>
#include <set>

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
    return RoleMatch{role, i, length};
  };
  if (w == "only") {
    std::size_t k = 1;
    if (in(at(k), {"take", "trade", "trades", "longs", "enter", "buy", "go", "be", "want"})) {
      const bool buys = in(at(k), {"buy", "enter"}) || (at(k) == "go" && at(k + 1) == "long");
      if (buys) return match(Role::only_entry, at(k) == "go" ? 3 : 2);
      while (in(at(k), {"take", "trade", "trades", "longs", "that", "the", "long", "a", "trades", "positions",
                        "signals", "entries", "to", "be", "in", "want"}))
        ++k;
      return RoleMatch{Role::filter, i, k};
    }
    return {};
  }
  if (in(w, {"buy", "sell"}) && in(at(1), {"signal", "signals", "side", "zone", "and"})) return {};
  if (w == "buy" || w == "buying" || w == "buys") {
    if (at(1) == "to" && at(2) == "cover") return match(Role::exit, 3);
    if (at(1) == "back" || ((at(1) == "it" || at(1) == "them") && at(2) == "back")) return match(Role::exit, at(1) == "back" ? 2 : 3);
    return match(Role::long_entry, 1);
  }
  if ((w == "sell" || w == "selling") && at(1) == "short") return match(Role::short_entry, 2);
  if (in(w, {"sell", "sells", "selling", "exit", "exits", "exiting", "cover", "covers", "covering", "flat"})) {
    if (w == "exit" && in(at(1), {"is", "rule"})) return RoleMatch{Role::exit, i, 2};
    return match(Role::exit, 1);
  }
  if (w == "out" && !in(prev, {"breaks", "break", "breaking", "me", "us", "of"}) && !in(at(1), {"of", "above", "below"}))
    return match(Role::exit, 1);
  if ((w == "get" || w == "getting" || w == "stop") && at(1) == "out") return match(Role::exit, 2);
  if ((w == "i'm" || w == "im") && at(1) == "out") return match(Role::exit, 2);
  if (w == "close" && (in(at(1), {"the", "it", "out", "everything", "positions"}) && !in(at(2), {"is", "crosses"})))
    return match(Role::exit, at(1) == "the" ? 3 : 2);
  if (w == "close" && in(at(1), {"when", "once", "if", "on"}) && (i == 0 || in(prev, {",", ".", "and", "then", "i", ":"})))
    return match(Role::exit, 1);
  if (in(w, {"go", "going", "get", "be", "i'm", "im", "enter", "entering", "goes"}) && in(at(1), {"long", "short"}))
    return match(at(1) == "long" ? Role::long_entry : Role::short_entry, 2);
  if (in(w, {"long", "longs"})) {
    if (in(prev, {"as", "so", "how", "too"}) || in(at(1), {"only", "term", "stretches", "time", "way", "run", "history", "setup", "strategy", "approach", "side"}))
      return {};
    return match(Role::long_entry, 1);
  }
  if (in(w, {"short", "shorts", "shorting"})) {
    if (in(prev, {"a", "as", "so", "how"}) || in(at(1), {"only", "term", "setup", "strategy", "approach", "side", "idea", "squeeze", "interest", "version"}))
      return {};
    return match(Role::short_entry, 1);
  }
  if (in(w, {"enter", "entry", "entries", "entering"})) {
    if (w == "entry" && in(at(1), {"is", "rule"})) return RoleMatch{Role::entry, i, 2};
    return match(Role::entry, 1);
  }
  if (w == "get" && at(1) == "in") return match(Role::entry, 2);
  if (w == "in" && (i + 1 == end || in(at(1), {",", "."}))) return match(Role::entry, 1);
  return {};
}

// Words that stand between a role and its condition or around them.
bool connector(const std::string& w) {
  return in(w, {"when", "whenever", "if", "once", "every", "each", "time", "times", "on", "at",
                "upon", "->", "=", ":", "then", "i", "we", "i'll", "i'd", "you", "so", "and", "is", "there", "here",
                "trade", "position", "the", "only", "my", "rule", "a", "an", "to", "it's",
                "just", "also", "we'll", "do", "will", "would", "should", "can", "please", "want", "like", "i'm",
                "be", ",", "of", "$", "bars", "bar", "candles", "chart", "timeframe", "using", "use", "with", "dips",
                "dip", "scalp", "scalping", "setup", "idea", "plan", "system", "it", "them", "or", "while",
                "basically", "really", "simply", "usually", "always", "generally", "typically", "actually",
                "honestly", "wanna", "see", "what", "happens", "let's", "lets", "let", "me", "try", "trying",
                "testing", "run", "this", "that", "here's", "how", "does", "works", "work", "could", "love",
                "prefer", "think", "guess", "well", "ok", "okay", "alright", "now", "first", "pretty", "simple",
                "old", "school", "rules", "approach", "strategy", "for", "in", "i've", "heard", "read", "weakness",
                "strength", "overbought", "oversold", "moves", "curious", "about", "protect", "plain", "got",
                "i'm", "going", "gonna", "need", "needs", "my", "our", "your", "whole", "thing", "one", "same",
                "stock", "shares", "breakout", "breakouts", "reversal", "mean", "reversion", "trend", "following",
                "quick", "fast", "everything", "trades", "positions", "can", "test", "backtest"});
}

struct Clause {
  std::size_t begin, end;
  std::size_t sentence;
};

bool sentence_end(const std::string& t) { return t == "." || t == ";"; }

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
      if (!role_before) {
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
    if (t[i] == ",") {
      std::size_t k = i + 2;
      while (k < t.size() && in(t[k], {"the", "my", "only"})) ++k;
      const bool continues = i + 1 < t.size() && in(t[i + 1], {"and", "or"}) &&
                             role_at(t, k, t.size()).role == Role::none &&
                             !(i + 2 < t.size() && in(t[i + 2], {"i", "we", "then", "when", "if", "once", "whenever"}));
      if (!continues) {
        close(i);
        begin = i + 1;
      }
      continue;
    }
    // "buy rsi(14) < 30 sell rsi(14) > 70": a verb straight after a number starts a new rule.
    if (i > begin && (is_number(t[i - 1]) || t[i - 1] == ")") && in(t[i], {"buy", "sell", "short", "cover", "exit"}) &&
        role_at(t, i, t.size()).role != Role::none && i + 1 < t.size() && !sentence_end(t[i + 1]) && t[i + 1] != ",") {
      close(i);
      begin = i;
      continue;
    }
    if (in(t[i], {"and", "then", "but", "&"}) && i > begin) {
      std::size_t k = i + 1;
      while (k < t.size() && in(t[k], {"then", "i", "we", "i'll", "to", "also", "the", "my"})) ++k;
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
  std::vector<ReadClause> read;
  for (const Clause& c : clauses_of(t)) {
    ReadClause rc{};
    rc.begin = c.begin, rc.end = c.end, rc.sentence = c.sentence;
    // The first role in the clause; a second one splits it.
    RoleMatch role;
    for (std::size_t i = c.begin; i < c.end; ++i) {
      role = role_at(t, i, c.end);
      if (role.role != Role::none) break;
    }
    std::size_t from = c.begin, to = c.end;
    if (role.role != Role::none) {
      rc.role = role.role;
      // The condition is on the side of the role that holds words.
      std::size_t before_to = role.at;
      std::size_t after_from = role.at + role.length;
      std::size_t b0 = c.begin;
      while (b0 < before_to && connector(t[b0]) &&
             (!in(t[b0], {"the", "a", "an"}) || (b0 + 1 < before_to && connector(t[b0 + 1]))))
        ++b0;
      while (before_to > b0 && connector(t[before_to - 1])) --before_to;
      std::size_t a1 = c.end;
      // A leading "the" stays when a value follows ("the close"), not when chatter does ("the chart").
      const auto strippable = [&](std::size_t k, std::size_t limit) {
        return connector(t[k]) && (!in(t[k], {"the", "a", "an"}) || (k + 1 < limit && connector(t[k + 1])));
      };
      while (after_from < a1 && strippable(after_from, a1)) ++after_from;
      while (a1 > after_from && connector(t[a1 - 1])) --a1;
      // "xom short: close < 20d low -> short": the role said again at the end.
      for (std::size_t p = after_from; p < a1; ++p) {
        const RoleMatch again = role_at(t, p, a1);
        if (again.role == role.role && p > after_from && in(t[p - 1], {"->", "=", ":"})) {
          a1 = p;
          while (a1 > after_from && connector(t[a1 - 1])) --a1;
          break;
        }
      }
      const bool words_before = before_to > b0, words_after = a1 > after_from;
      if (words_before && words_after) {
        // "buy when A, then B" reads after; "A -> buy" reads before. Words on both sides are one too many.
        refuse_words(t, c.begin, c.end, "a rule with words on both sides of '" + join(t, role.at, role.at + role.length) + "'");
      }
      from = words_before ? b0 : after_from;
      to = words_before ? before_to : a1;
      // "I want to short SPY using Bollinger Bands": a verb and a topic, no condition.
      if ((!words_before && !words_after) || is_topic(from, to)) from = to = c.end;
    } else {
      // "The close has to be above the 100-day SMA": a condition that must hold is a filter.
      for (std::size_t i = c.begin; i + 1 < c.end; ++i)
        if ((in(t[i], {"has", "have", "needs", "need"}) && t[i + 1] == "to" && i + 2 < c.end && t[i + 2] == "be") ||
            (t[i] == "must" && t[i + 1] == "be"))
          rc.role = Role::filter;
      while (from < to && connector(t[from]) && !in(t[from], {"the", "a", "an", "if", "when", "once", "whenever"})) ++from;
      rc.opens_with_when = from < to && in(t[from], {"if", "when", "once", "whenever", "every", "each"});
      while (from < to && connector(t[from]) && !in(t[from], {"the", "a", "an"})) ++from;
      while (to > from && connector(t[to - 1])) --to;
    }
    if (from < to) {
      try {
        if (rc.role == Role::none && !has_trading_content(t, from, to)) {
          // An aside: "I've been watching it for a while".
        } else if (rc.role == Role::none && !rc.opens_with_when && std::none_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to), [](const std::string& w) {
                     return in(w, {">", "<", ">=", "<=", "=>", "above", "below", "over", "under", "crosses", "cross", "golden", "death", "between", "positive", "negative", "higher", "lower", "reaches", "hits", "exceeds", "tops"});
                   })) {
          // A value named on its own becomes what "it" means: "I like a 10-period RSI".
          bool named = false;
          // Only after words without trading content: "stop at the 20-day low" is no mere name.
          for (std::size_t k = from; k < to && !named && (k == from || !is_trading_word(t[k - 1])); ++k) {
            ConditionReader lone(t, k, to, referents, timeframe);
            if (auto o = lone.read_lone_operand()) {
              referents.subject = *o;
              named = true;
            }
          }
          // A topic adds nothing to the rules.
          if (!named && !is_topic(from, to)) refuse_words(t, c.begin, c.end, "not understood");
          continue;
        } else {
          // A filter of its own compares the price unless it names another value.
          const bool filter = rc.role == Role::filter || rc.role == Role::only_entry;
          std::optional<json::object> subject = referents.subject;
          if (filter) referents.subject.reset();
          ConditionReader reader(t, from, to, referents, timeframe);
          rc.condition = reader.read();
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
    if (rc.role == Role::none && !rc.condition) continue;
    read.push_back(std::move(rc));
  }

  // Pair conditions and roles that stand in neighbouring clauses of a sentence.
  std::vector<ReadClause> rules, role_only;
  for (std::size_t k = 0; k < read.size(); ++k) {
    ReadClause& rc = read[k];
    if (rc.role != Role::none && rc.condition) {
      rules.push_back(std::move(rc));
      continue;
    }
    if (rc.role == Role::none) {
      // "When RSI < 30, I buy": a role in the next clause of the sentence.
      if (k + 1 < read.size() && read[k + 1].sentence == rc.sentence && read[k + 1].role != Role::none &&
          !read[k + 1].condition) {
        read[k + 1].condition = std::move(rc.condition);
        continue;
      }
      // "Buy when A, B and C": a further condition of the rule just before.
      if (!rc.opens_with_when && !rules.empty() && rules.back().sentence == rc.sentence && rules.back().condition &&
          rules.back().condition->size() == 1 && rc.condition->size() == 1) {
        auto& all = rules.back().condition->at(0).as_array();
        for (auto& c : rc.condition->at(0).as_array()) all.push_back(c);
        continue;
      }
      // A golden or death cross on its own is the entry.
      if (rc.condition->size() == 1 && rc.condition->at(0).as_array().size() == 1) {
        const json::object& c = rc.condition->at(0).as_array()[0].as_object();
        const json::object sma50{{"indicator", "sma"}, {"period", 50}}, sma200{{"indicator", "sma"}, {"period", 200}};
        if (c.at("left") == sma50 && c.at("right") == sma200 &&
            std::none_of(rules.begin(), rules.end(), [](const ReadClause& r) { return r.role != Role::exit; })) {
          rc.role = c.at("op") == "crosses_above" ? Role::long_entry : Role::short_entry;
          rules.push_back(std::move(rc));
          continue;
        }
      }
      refuse_words(t, rc.begin, rc.end, "a condition without a buy, sell or exit");
    }
    // A role alone: its condition may stand in the clause before (already paired) or after.
    if (k + 1 < read.size() && read[k + 1].sentence == rc.sentence && read[k + 1].role == Role::none &&
        read[k + 1].condition && !read[k + 1].opens_with_when) {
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
  // A verb without a condition ("I like to buy strength") says nothing more when
  // rules of its kind are written out elsewhere; alone, it is a rule left unsaid.
  const auto is_entry = [](Role r) { return r == Role::long_entry || r == Role::short_entry || r == Role::entry || r == Role::only_entry; };
  for (const ReadClause& r : role_only) {
    const bool told = std::any_of(rules.begin(), rules.end(), [&](const ReadClause& other) {
      return r.role == Role::exit ? other.role == Role::exit
                                  : is_entry(other.role) && is_entry(r.role) &&
                                        (r.role == Role::entry || other.role == Role::entry || other.role == r.role);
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
  }
  if (directions.size() > 1) throw StrategyParseError("both long and short entries found; a strategy trades one direction");
  Rules out;
  out.direction = directions.empty() ? "long" : *directions.begin();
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
  if (!(filters_before.empty() && filters_after.empty()) && out.entry.empty()) throw StrategyParseError("a filter was given but no entry rule to filter");
  return out;
}

}  // namespace vantrel::prompt
