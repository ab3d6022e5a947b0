// Stops, targets and trailing stops of a strategy prompt. A label's number may
// stand after it ("sl 3%", "stop at 2x ATR") or before it ("3% sl", "a 2.5x
// ATR stop"), so in "3% sl 6% tp" the 6 is next to both labels. Every reading
// of a number beside a label is collected first; then a number that can go
// with only one label takes it, which settles its neighbours ("3% sl" takes
// the sl, so the 6 is the tp's). A number left with two labels, or two
// numbers wanting one label, is refused: guessing would backtest a different
// stop than the one written.
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "prompt_parts.hpp"
#include "prompt_words.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace vantrel::prompt {

namespace json = boost::json;

namespace {

// A number read beside a label, as one field.
struct Claim {
  const char* field;
  double amount;
  std::optional<int> atr_length;  // "2x ATR(10)"
  std::size_t number_at, label_at, label_end;  // positions in the text
  std::size_t at, length;                      // the words it covers
};

// How to find one field's number beside one label, and which groups hold what.
struct ExitPattern {
  const char* field;
  const char* keys;  // words the pattern cannot match without, separated by '|'
  std::regex pattern;
  int number, label, atr_length;  // group numbers; 0: none
};

// Optional lead-in words, so that "with a 5% stop loss" leaves nothing behind, and "sell if it
// hits a 5% profit target" no rule whose line would have to be guessed.
const std::string exit_lead =
    R"((?:\b(?:(?:sell|exit|get\s+out|out|close|cover)\s+)?(?:if|when|once)\s+(?:it|price|the\s+price|the\s+stock)\s+)"
    R"((?:hits|reaches|touches|tags|gets\s+to)\s+)?)"
    R"((?:\b(?:with|and|use|using|plus|set|put|add|include|please\s+add|please\s+include|i'd\s+like|(?:i|we|they)\s+use|(?:he|she)\s+uses|keep|keeping|(?:i|we|they)\s+keep|(?:he|she)\s+keeps)\s+)*(?:\b(?:an?|the|my)\s+)?)";
const std::string exit_number = R"((\d+(?:\.\d+)?))";
// "about 5%", "~2%": an amount said loosely is still that amount.
const std::string exit_about = R"((?:(?:about|around|roughly|approximately|approx\.?|maybe|say|~)\s*)?)";
// "a 2% stop on every trade", "per position": every trade is how stops are set anyway.
const std::string exit_every_trade =
    R"((?:\s+(?:on|under|for|in|per|with)\s+(?:every|each|all|any|the|my)\s+(?:trades?|positions?|entry|entries))?)";
// "2x ATR", "3 ATRs", "1.5 times the average true range", "2 x ATR(10)".
// "3 times that same 10-day ATR", "2x the 20-period ATR": the ATR with its length written before it is
// left for the ATR length's reader, which knows the bar size.
const std::string exit_atrs =
    R"(\s*(?:x|times)?\s*(?:(?:the|that|this|its)\s+)?(?:same\s+)?(?:(?:atrs?|average\s+true\s+range)(?:\s*\(\s*(\d+)\s*\))?|(?=\d+\s*-?\s*(?:periods?|bars?|days?|candles?|sessions?)\s+(?:atr|average\s+true\s+range)\b)))";

// "tsl 5%", "TS 3%": the chat labels of a trailing stop.
const std::string trail_label = R"((\b(?:trail(?:ing)?(?:[- ]?stop)?(?:[- ]?loss)?|tsl|ts\b)))";
const std::string stop_label_first = R"((\b(?:stop[- ]?loss|stop(?:\s+out)?|sl)))";
// "a 2 ATR protective stop", "a 3% hard stop": what the stop is for, between its number and its name.
const std::string stop_label_after = R"(((?:(?:protective|hard)\s+)?(?:stop[- ]?loss|stop|sl)\b))";
// "an ATR-based stop at three times the ATR": the label may say its unit too.
const std::string atr_stop_label = R"((\b(?:(?:atr|volatility)[- ]?based\s+)?(?:stop(?:[- ]?loss)?|stop(?:\s+out)?|sl)))";
const std::string target_label_first = R"((\b(?:take[- ]?profits?|profit[- ]?target|target|tp)))";
const std::string target_label_after = R"(((?:take[- ]?profits?|profit[- ]?target|target|tp)\b))";
const std::string label_to_number = R"(\s*(?:of|at|:|=|is)?\s*)";
// "ATR stop", "ATR(10)-based stop": the multiple of it follows with its "x".
const std::string atr_named = R"(\b(?:atr|average\s+true\s+range)(?:\s*\(\s*(\d+)\s*\))?\s*(?:-?\s*based\s+)?)";
const std::string times_after = R"(\s*(?:x|times)\b(?!\s*(?:the\s+)?(?:atr|average)))" + exit_every_trade;

const std::vector<ExitPattern>& exit_patterns() {
  const auto re = [](const std::string& s) { return std::regex(s); };
  static const std::vector<ExitPattern> patterns{
      {"trailing_stop_pct", "trail|ts",
       re(exit_lead + trail_label + R"(\s*(?:of|at|by|:|=)?\s*)" + exit_about + exit_number + R"(\s*%)" + exit_every_trade), 2, 1, 0},
      {"trailing_stop_pct", "trail|ts", re(exit_lead + exit_about + exit_number + R"(\s*%\s*)" + trail_label + exit_every_trade), 1, 2, 0},
      // "I also trail a 2.5% stop behind it": the verb, then the stop it trails.
      {"trailing_stop_pct", "trail",
       // The label runs from "trail" to "stop", so the stop's own label inside it is this one.
       re(exit_lead + R"((?:\b(?:i|we)\s+(?:also\s+)?)?(\btrail\s+(?:a|an|my|the)\s+)" + exit_about + exit_number +
          R"(\s*%\s*stop(?:[- ]?loss)?)(?:\s+behind\s+(?:it|the\s+price|price|the\s+position|the\s+trade))?)" + exit_every_trade),
       2, 1, 0},
      {"stop_loss_pct", "stop|sl",
       re(exit_lead + stop_label_first + label_to_number + exit_about + R"((?:-\s*)?)" + exit_number +
          R"(\s*%(?:\s*below(?:\s+(?:the\s+)?entry)?)?)" + exit_every_trade),
       2, 1, 0},
      {"stop_loss_pct", "stop|sl", re(exit_lead + exit_about + exit_number + R"(\s*%\s*)" + stop_label_after + exit_every_trade), 1, 2, 0},
      {"take_profit_pct", "target|tp|profit",
       re(exit_lead + target_label_first + label_to_number + exit_about + R"((?:\+\s*)?)" + exit_number +
          R"(\s*%(?:\s*above(?:\s+(?:the\s+)?entry)?)?)" + exit_every_trade),
       2, 1, 0},
      {"take_profit_pct", "target|tp|profit",
       re(exit_lead + exit_about + exit_number + R"(\s*%\s*)" + target_label_after + exit_every_trade), 1, 2, 0},
      // Chat shorthand without the sign: "sl 1.5 tp 3".
      // A unit after the number, even behind a sign the reader does not know ("sl 2 ~ATR"), is no percent.
      {"stop_loss_pct", "sl", re(R"((\bsl)\s*[:=]?\s*)" + exit_number + R"(\b(?!\s*[^\sa-z0-9.,;:!?()]*\s*(?:x|times|atr|%|\.\d)))" + exit_every_trade), 2, 1, 0},
      {"take_profit_pct", "tp", re(R"((\btp)\s*[:=]?\s*)" + exit_number + R"(\b(?!\s*[^\sa-z0-9.,;:!?()]*\s*(?:x|times|atr|%|\.\d)))" + exit_every_trade), 2, 1, 0},
      {"stop_loss_atr", "stop|sl",
       re(exit_lead + atr_stop_label + R"(\s*(?:of|at|:|=|is)?\s*(?:a\s+)?)" + exit_number + exit_atrs +
          R"((?:\s*(?:below|under|from)\s*(?:the\s+)?entry)?)" + exit_every_trade),
       2, 1, 3},
      {"stop_loss_atr", "stop|sl", re(exit_lead + exit_about + exit_number + exit_atrs + R"(\s*)" + stop_label_after + exit_every_trade), 1, 3, 2},
      {"take_profit_atr", "target|tp|profit",
       re(exit_lead + target_label_first + R"(\s*(?:of|at|:|=|is)?\s*(?:a\s+)?)" + exit_number + exit_atrs +
          R"((?:\s*(?:above|over)\s*(?:the\s+)?(?:entry|it))?)" + exit_every_trade),
       2, 1, 3},
      {"take_profit_atr", "target|tp|profit",
       re(exit_lead + exit_about + exit_number + exit_atrs + R"(\s*)" + target_label_after + exit_every_trade), 1, 3, 2},
      // The ATR named first: "ATR stop 3x", "atr(10) 2x stop".
      {"stop_loss_atr", "stop|sl", re(exit_lead + atr_named + atr_stop_label + label_to_number + exit_number + times_after), 3, 2, 1},
      // "an ATR stop of 2": the label says the unit, the number ends the phrase.
      {"stop_loss_atr", "stop|sl", re(exit_lead + atr_named + atr_stop_label + R"(\s*(?:of|at|:|=|is)\s*)" + exit_number + R"((?=\s*(?:[.,;]|$)))"), 3, 2, 1},
      {"take_profit_atr", "target|tp|profit", re(exit_lead + atr_named + target_label_first + R"(\s*(?:of|at|:|=|is)\s*)" + exit_number + R"((?=\s*(?:[.,;]|$)))"), 3, 2, 1},
      {"stop_loss_atr", "stop|sl", re(exit_lead + atr_named + exit_number + R"(\s*(?:x|times)\s*)" + stop_label_after + exit_every_trade), 2, 3, 1},
      {"take_profit_atr", "target|tp|profit", re(exit_lead + atr_named + target_label_first + label_to_number + exit_number + times_after), 3, 2, 1},
      {"take_profit_atr", "target|tp|profit", re(exit_lead + atr_named + exit_number + R"(\s*(?:x|times)\s*)" + target_label_after + exit_every_trade), 2, 3, 1},
  };
  return patterns;
}

bool names_any_key(const std::string& text, const char* keys) {
  std::string key;
  for (const char* c = keys;; ++c) {
    if (*c == '|' || *c == '\0') {
      if (text.find(key) != std::string::npos) return true;
      if (*c == '\0') return false;
      key.clear();
    } else {
      key += *c;
    }
  }
}

std::vector<Claim> claims_in(const std::string& text) {
  std::vector<Claim> claims;
  for (const ExitPattern& p : exit_patterns()) {
    if (!names_any_key(text, p.keys)) continue;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), p.pattern); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      std::string digits = m[p.number].str();
      Claim c{p.field,
              std::stod(digits),
              std::nullopt,
              static_cast<std::size_t>(m.position(p.number)),
              static_cast<std::size_t>(m.position(p.label)),
              static_cast<std::size_t>(m.position(p.label) + m.length(p.label)),
              static_cast<std::size_t>(m.position(0)),
              static_cast<std::size_t>(m.length(0))};
      if (p.atr_length && m[p.atr_length].matched) c.atr_length = std::stoi(m[p.atr_length].str());
      claims.push_back(c);
    }
  }
  // "trailing stop 2%" holds the label "stop" too: the longer label is the one written.
  const auto inside_another = [&](const Claim& c) {
    return std::any_of(claims.begin(), claims.end(), [&](const Claim& o) {
      return o.label_at <= c.label_at && c.label_end <= o.label_end && o.label_end - o.label_at > c.label_end - c.label_at;
    });
  };
  std::vector<Claim> kept;
  std::copy_if(claims.begin(), claims.end(), std::back_inserter(kept), [&](const Claim& c) { return !inside_another(c); });
  return kept;
}

std::string quoted_around(const std::string& text, std::size_t from, std::size_t to) {
  std::string words = text.substr(from, to - from);
  // Blanked words leave runs of spaces: one space reads as the prompt did.
  words.erase(std::unique(words.begin(), words.end(), [](char a, char b) { return a == ' ' && b == ' '; }), words.end());
  while (!words.empty() && words.back() == ' ') words.pop_back();
  while (!words.empty() && words.front() == ' ') words.erase(words.begin());
  return "'" + words + "'";
}

// "sell when the stock has gained 8% or lost 4%", "bail out if the position ever
// drops 8% from my entry", "I'd rather not lose more than 5% on any trade": a
// target or a stop said as the trade's move from its entry. Only an exit said
// of the trade, since its entry, is read: "sell when the price drops 5%" may
// mean a drop within a bar, and is left to be refused.
void read_moves_from_entry(std::string& text, json::object& out) {
  static const std::string move =
      R"((?:has\s+|have\s+|is\s+|'s\s+|ever\s+)*(gained|gains|gain|up|rallied|rallies|risen|rises|rose|climbed|climbs|lost|loses|lose|down|dropped|drops|drop|fallen|falls|fell|declined|declines)\s+(?:by\s+)?(?:more\s+than\s+)?(\d+(?:\.\d+)?)\s*%(\s+(?:from|above|below|off|over|under)\s+(?:(?:(?:my|the|our)\s+)?(?:entry|buy|purchase)(?:\s+price)?|where\s+i\s+(?:bought|got\s+in|entered)|what\s+i\s+paid))?)";
  static const std::string subject = R"((?:(?:the\s+)?(?:stock|position|trade|price)|it|i'm|i\s+am|we're|we\s+are|i've|i\s+have)\s+)";
  static const std::regex exit_on_moves(
      // "I sell after 10 days, or if it drops 4% from where I bought": "or" goes on with the way out before.
      R"(\b(?:sell|exit|get\s+out|bail(?:\s+out)?|close(?:\s+(?:the|my)\s+(?:trade|position))?|cover|take\s+(?:the\s+)?profits?|out|or(?:\s+earlier|\s+sooner)?)\s+(?:i\s+would\s+|i'd\s+)?(?:when|if|once|whenever)\s+()" +
      subject + ")" + move + R"((?:\s*,?\s*(?:or|and)\s+(?:(?:when|if)\s+)?(?:)" + subject + ")?" + move +
      // The move ends the rule: "is up 5% on the day" or "up 5% and RSI > 70" is something else.
      R"()?(?=\s*(?:[.;!?]|$|,(?!\s*(?:or|and)\b))))");
  static const std::regex no_more_loss(
      R"((?:\bi'd\s+rather\s+|\bi\s+(?:don't|do\s+not|never)\s+want\s+to\s+)?(?:\bnot\s+)?\blose\s+(?:no\s+)?more\s+than\s+(\d+(?:\.\d+)?)\s*%\s+(?:on|per|in)\s+(?:any|a|one|each|every|the)\s+(?:single\s+)?(?:trade|position)(?:\s*,?\s*so\s+stop\s+me\s+out(?:\s+there)?)?)");
  const auto once = [&out](const char* field, double value) {
    if (out.contains(field) && out.at(field) != json::value(value))
      throw StrategyParseError(std::string("two different values given for ") + field);
    out[field] = value;
  };
  if (text.find('%') == std::string::npos) return;
  std::smatch m;
  for (auto from = text.cbegin(); std::regex_search(from, text.cend(), m, exit_on_moves);) {
    const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
    const auto size = static_cast<std::size_t>(m.length(0));
    from = m[0].second;
    // Said of the trade or of oneself, from the entry, or as what it has done since ("has gained").
    static const std::regex of_the_trade(R"(position|trade|^i\b|^i'|^we)"), since_entry(R"(\bentry\b|\b(?:has|have|is|'s)\s|\b(?:bought|got\s+in|entered|paid)\b|\b(?:buy|purchase)\s+price\b)");
    const std::string said_of = m[1].str(), words = m.str();
    if (!std::regex_search(said_of, of_the_trade) && !std::regex_search(words, since_entry)) continue;
    std::set<std::string> fields;
    for (int k : {2, 5}) {
      if (!m[k].matched) continue;
      static const std::set<std::string> gains{"gained", "gains", "gain", "up", "rallied", "rallies", "risen", "rises",
                                               "rose", "climbed", "climbs"};
      const char* field = gains.count(m[k].str()) ? "take_profit_pct" : "stop_loss_pct";
      if (!fields.insert(field).second)
        throw StrategyParseError("could not read " + quoted_around(text, at, at + size) + ": two moves the same way");
      once(field, std::stod(m[k + 1].str()));
    }
    blank(text, at, size);
  }
  for (auto from = text.cbegin(); std::regex_search(from, text.cend(), m, no_more_loss);) {
    const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
    const auto size = static_cast<std::size_t>(m.length(0));
    from = m[0].second;
    once("stop_loss_pct", std::stod(m[1].str()));
    blank(text, at, size);
  }
}

// "or earlier if a 4% stop gets hit", "or when my stop is hit": the stop, named as the way out
// that it is, leaves the stop itself for the readers below.
void unwrap_stop_hit(std::string& text) {
  if (text.find(" hit") == std::string::npos && text.find("trigger") == std::string::npos &&
      text.find("reached") == std::string::npos && text.find("fill") == std::string::npos)
    return;
  static const std::regex stop_hit(
      R"((,?\s*\bor\s+(?:(?:earlier|sooner|before\s+that)\s+)?)?\b(?:if|when|once)\s+((?:an?|the|my)\s+[^.;,!?]{1,40}?)\s+(?:(?:gets|is|was)\s+(?:hit|triggered|touched|taken\s+out|reached|filled)|hits|triggers|fills)\b)");
  static const std::regex an_order(R"(\b(?:stop|sl|target|tp|take[- ]?profit|trailing)\b)");
  static const std::regex a_condition(R"([<>=]|\b(?:above|below|over|under|crosses?|rsi|sma|ema|macd|band|close|high|low)\b)");
  std::smatch m;
  for (auto from = text.cbegin(); std::regex_search(from, text.cend(), m, stop_hit);) {
    const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
    const auto order_at = static_cast<std::size_t>(m.position(2)), order_end = order_at + m[2].str().size();
    const auto end = at + static_cast<std::size_t>(m.length(0));
    const bool names_the_order = std::regex_search(m[2].first, m[2].second, an_order) &&
                                 !std::regex_search(m[2].first, m[2].second, a_condition);
    if (names_the_order) {
      // The words around the order go; a comma keeps it apart from the exit before it.
      blank(text, at, order_at - at);
      text[at] = ',';
      blank(text, order_end, end - order_end);
    }
    from = text.cbegin() + static_cast<std::ptrdiff_t>(end);
  }
}

// "sell at 15% profit or 8% loss", "exit on a 10% gain", "sell 15% up or 7% down": a target or a stop
// named by what the trade has made or lost. Only as an exit's whole clause: "sell after a 10%
// gain in a day" is a move within bars, left to be refused.
void read_gain_or_loss_exits(std::string& text, json::object& out) {
  if (text.find('%') == std::string::npos) return;
  static const std::string amount =
      R"((?:(?:at|on|with|for|after|when)\s+)?(?:an?\s+)?(\d+(?:\.\d+)?)\s*%\s*(profits?|gains?|up|loss(?:es)?|down)\b)";
  // The amount ends the exit, or a stop follows it: "cover at a 3% profit with a 1.5% stop".
  static const std::string amount_ends = R"((?=\s*(?:[.;!?,]|$|or\b|and\b|whichever\b|with\s+an?\s+\d+(?:\.\d+)?\s*%\s*(?:stop|sl)\b)))";
  static const std::regex exit_at(
      R"(\b(?:sell|exit|get\s+out|close(?:\s+(?:it|the\s+trade|the\s+position))?|cover(?:\s+(?:the|my)\s+short)?|out|take(?:\s+(?:the\s+)?profits?)?)\s+)" + amount +
      R"((?:\s*[,/]?\s*(?:or|and)?\s*)" + amount + ")?" + amount_ends);
  // "exit after 10 days or on a 6% gain", "cover when RSI < 30 or at a 3% profit": the amount as one
  // more way out of the exit said before it in the sentence.
  static const std::regex or_at(R"(\bor\s+)" + amount + amount_ends);
  static const std::regex verb(R"(\b(?:(sell|exit|get\s+out|close|cover|out)|buy|short|long|enter|entry|go|get\s+in)\b)");
  std::smatch m;
  for (auto from = text.cbegin(); std::regex_search(from, text.cend(), m, or_at);) {
    const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
    const auto size = static_cast<std::size_t>(m.length(0));
    from = m[0].second;
    const std::size_t sentence = text.find_last_of(".;!?", at) == std::string::npos ? 0 : text.find_last_of(".;!?", at) + 1;
    const std::string before = text.substr(sentence, at - sentence);
    bool exit_before = false;  // the last trading verb before the amount is an exit's
    for (auto v = std::sregex_iterator(before.begin(), before.end(), verb); v != std::sregex_iterator(); ++v) exit_before = (*v)[1].matched;
    if (!exit_before) continue;
    const bool loss = m[2].str().rfind("loss", 0) == 0 || m[2] == "down";
    const char* field = loss ? "stop_loss_pct" : "take_profit_pct";
    if (out.contains(field) && out.at(field) != json::value(std::stod(m[1].str())))
      throw StrategyParseError(std::string("two different values given for ") + field);
    out[field] = std::stod(m[1].str());
    blank(text, at, size);
  }
  for (auto from = text.cbegin(); std::regex_search(from, text.cend(), m, exit_at);) {
    const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
    const auto size = static_cast<std::size_t>(m.length(0));
    from = m[0].second;
    std::set<std::string> fields;
    for (int k : {1, 3}) {
      if (!m[k].matched) continue;
      const bool loss = m[k + 1].str().rfind("loss", 0) == 0 || m[k + 1] == "down";
      const char* field = loss ? "stop_loss_pct" : "take_profit_pct";
      if (!fields.insert(field).second)
        throw StrategyParseError("could not read " + quoted_around(text, at, at + size) + ": two amounts for one exit");
      if (out.contains(field) && out.at(field) != json::value(std::stod(m[k].str())))
        throw StrategyParseError(std::string("two different values given for ") + field);
      out[field] = std::stod(m[k].str());
    }
    blank(text, at, size);
  }
}

// "no stop", "I don't use stops", "he never uses a stop loss", "without a target": orders said to be
// absent. They add nothing, and the fields of each are returned, to refuse one given all the same.
std::set<std::string> orders_said_absent(std::string& text) {
  std::set<std::string> absent;
  if (text.find("stop") == std::string::npos && text.find("target") == std::string::npos &&
      text.find("profit") == std::string::npos && text.find("sl") == std::string::npos)
    return absent;
  static const std::string order =
      R"((trailing\s+stops?|trailing\s+stop[- ]?loss(?:es)?|stop[- ]?loss(?:es)?|stops?|sl|targets?|profit\s+targets?|take[- ]?profits?))";
  static const std::regex none_of(
      R"(\b(?:no|without(?:\s+an?|\s+any)?|zero)\s+)" + order + R"(\b)"
      R"(|\b(?:i|we|they|he|she)\s+(?:do\s+not|don't|dont|does\s+not|doesn't|doesnt|never)\s+(?:use|uses|want|wants|set|sets|need|needs|put|puts|like|likes|have|has|bother\s+with)\s+(?:an?\s+|any\s+)?)" +
      order + R"(\b)");
  std::smatch m;
  for (auto from = text.cbegin(); std::regex_search(from, text.cend(), m, none_of);) {
    const std::string kind = m[1].matched ? m[1].str() : m[2].str();
    if (kind.rfind("trailing", 0) == 0) {
      absent.insert("trailing_stop_pct");
    } else if (kind.rfind("stop", 0) == 0 || kind == "sl") {
      absent.insert("stop_loss_pct");
      absent.insert("stop_loss_atr");
    } else {
      absent.insert("take_profit_pct");
      absent.insert("take_profit_atr");
    }
    const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
    from = m[0].second;
    blank(text, at, static_cast<std::size_t>(m.length(0)));
  }
  return absent;
}

}  // namespace

void read_exit_orders(std::string& text, json::object& out) {
  const std::set<std::string> absent = orders_said_absent(text);
  // "a stop of 3% of the account", "2% of equity stop", "a 2 ATR stop equals 1% of my account": what a stop
  // may lose of the account sizes by risk.
  static const std::regex share_of_account(
      R"(\b(?:stop(?:[- ]?loss)?|sl)\s*(?:of|at|:|=|is)?\s*(?:about\s+|around\s+)?\d+(?:\.\d+)?\s*%\s*of\s+(?:my\s+|the\s+|total\s+)*(?:account|equity|capital|portfolio|bankroll)\b|\d+(?:\.\d+)?\s*%\s*of\s+(?:my\s+|the\s+|total\s+)*(?:account|equity|capital|portfolio|bankroll)\s+(?:stop(?:[- ]?loss)?|sl)\b|\b(?:stop(?:[- ]?loss)?|sl)\s+(?:equals|equal\s+to|is\s+(?:equal\s+to|worth)|=|costs?|risks?|loses?|amounts\s+to|comes\s+to|works\s+out\s+to|is)\s+(?:about\s+|around\s+|roughly\s+)?\d+(?:\.\d+)?\s*%\s*of\s+(?:my\s+|the\s+|our\s+|total\s+)*(?:account|equity|capital|portfolio|bankroll)\b)");
  if (text.find('%') != std::string::npos && std::regex_search(text, share_of_account))
    throw StrategyParseError("the strategy uses risk-based sizing (a stop as a share of the account), which the backtest does not have");
  // "a 2% stop from the high": below the entry, or trailing the highest price since? Not guessed.
  static const std::regex from_a_high(
      R"(\b(?:stop(?:[- ]?loss)?|sl|target|tp)\b\s*(?:of|at|:|=|is)?\s*\d+(?:\.\d+)?\s*%\s*(?:from|off|below|under|above)\s+(?:the\s+|its\s+|a\s+)?(?:high|highs|highest|peak|top|low|lows|lowest|bottom|close|open)\b|\d+(?:\.\d+)?\s*%\s*(?:stop(?:[- ]?loss)?|sl|target|tp)\s+(?:from|off|below|under|above)\s+(?:the\s+|its\s+|a\s+)?(?:high|highs|highest|peak|top|low|lows|lowest|bottom|close|open)\b)");
  if (text.find('%') != std::string::npos)
    if (std::smatch m; std::regex_search(text, m, from_a_high))
      throw StrategyParseError("could not read '" + m.str() + "': say whether the stop is below the entry or trails the price ('2% trailing stop')");
  // "Risk 1.5 ATR on each trade as a stop", "risk 2% as my stop": the stop said as what each trade risks,
  // in ATRs or percent of the price. Risk said of the account, or without "as a stop", sizes by risk.
  // ("2% as my stop" is "stop 2%" by now.)
  static const std::regex risked_as_stop(
      R"(\b(?:i(?:'ll|\s+will)?\s+)?risk\s+(?:(\d+(?:\.\d+)?\s*(?:x\s*)?(?:atrs?\b|%))(?:\s+(?:on|per|in|for)\s+(?:(?:each|every|a|any|the)\s+)?(?:trade|position))?\s*,?\s*as\s+(?:a|the|my)\s+(stop(?:[- ]?loss)?)\b|(stop(?:[- ]?loss)?\s+\d+(?:\.\d+)?\s*(?:x\s*)?(?:atrs?\b|%)))(?!\s*of\b))");
  if (text.find("risk") != std::string::npos) text = std::regex_replace(text, risked_as_stop, "$1 $2$3");
  read_moves_from_entry(text, out);
  read_gain_or_loss_exits(text, out);
  unwrap_stop_hit(text);
  // "tp/sl 4%/2%", "sl/tp: 1/3": two labels, then their numbers in the same order.
  static const std::regex paired(
      R"(\b(sl|tp|stop|target)\s*/\s*(sl|tp|stop|target)\s*(?:of|at|:|=)?\s*(\d+(?:\.\d+)?)\s*%?\s*/\s*(\d+(?:\.\d+)?)\s*(%|(?:x\s*)?(?:atrs?|times\s+(?:the\s+)?atr)\b)?)");
  if (text.find('/') != std::string::npos) {
    std::smatch m;
    for (auto from = text.cbegin(); std::regex_search(from, text.cend(), m, paired);) {
      const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
      const auto size = static_cast<std::size_t>(m.length(0));
      from = m[0].second;
      // "tp/sl 3/1.5 atr": the unit after the second number goes with both.
      const bool atrs = m[5].matched && m[5].str() != "%";
      const auto field = [atrs](const std::string& label) {
        const bool stop = label == "sl" || label == "stop";
        return atrs ? (stop ? "stop_loss_atr" : "take_profit_atr") : (stop ? "stop_loss_pct" : "take_profit_pct");
      };
      if (field(m[1].str()) == std::string(field(m[2].str())))
        throw StrategyParseError("could not read '" + m.str() + "': a stop and a target are two different labels");
      for (int k : {1, 2}) {
        const char* name = field(m[k].str());
        const double amount = std::stod(m[k + 2].str());
        if (out.contains(name) && out.at(name) != json::value(amount))
          throw StrategyParseError(std::string("two different values given for ") + name);
        out[name] = amount;
      }
      blank(text, at, size);
    }
  }
  // "2N stop": N is the ATR in the turtle traders' words, read so where the prompt names the ATR.
  static const std::regex turtle_n(R"(\b(\d+(?:\.\d+)?)\s*n\s+(stop(?:[- ]?loss)?|sl|target|tp)\b|\b(stop(?:[- ]?loss)?|sl|target|tp)\s*(?:of|at|:|=|is)?\s*(\d+(?:\.\d+)?)\s*n\b)");
  if (text.find("atr") != std::string::npos || text.find("average true range") != std::string::npos)
    text = std::regex_replace(text, turtle_n, "$1$3 $4 atr $2");
  // "ATR(10) stop 2.5x, target 5x": the ATR named before the first order is the unit of the multiple of
  // the next one, in the same phrase.
  static const std::regex shared_atr(
      R"((\b(?:atr|average\s+true\s+range)(?:\s*\(\s*\d+\s*\))?\s*(?:stop(?:[- ]?loss)?|sl|target|tp)\s*(?:of|at|:|=|is)?\s*\d+(?:\.\d+)?\s*(?:x|times)\s*,?\s*(?:and\s+)?(?:(?:a|the)\s+)?(?:stop(?:[- ]?loss)?|sl|target|tp)\s*(?:of|at|:|=|is)?\s*\d+(?:\.\d+)?\s*(?:x|times))\b(?!\s*(?:the\s+)?(?:atr|average)))");
  if (text.find("atr") != std::string::npos) text = std::regex_replace(text, shared_atr, "$1 atr");
  // "sl 1.5x atr(10), tp 3x": the ATR named after the first order's multiple is the unit of the next
  // order's bare multiple, in the same phrase.
  static const std::regex atr_after_first(
      R"((\b(?:stop(?:[- ]?loss)?|sl|target|tp)\s*(?:of|at|:|=|is)?\s*\d+(?:\.\d+)?\s*(?:x|times)\s*(?:the\s+)?atr(?:\s*\(\s*\d+\s*\))?\s*,?\s*(?:and\s+)?(?:(?:a|the)\s+)?(?:stop(?:[- ]?loss)?|sl|target|tp)\s*(?:of|at|:|=|is)?\s*\d+(?:\.\d+)?\s*(?:x|times))\b(?!\s*(?:the\s+)?(?:atr|average)))");
  if (text.find("atr") != std::string::npos) text = std::regex_replace(text, atr_after_first, "$1 atr");
  // "Stop of 2% and gain of 4%": a gain named beside the stop is the target.
  static const std::regex gain_beside_stop(
      R"((\b(?:stop(?:[- ]?loss)?|sl)\s*(?:of|at|:|=|is)?\s*\d+(?:\.\d+)?\s*%\s*(?:,\s*|(?:,\s*)?and\s+)(?:a\s+)?)gain\s+(?:of\s+)?(?=\d+(?:\.\d+)?\s*%\s*(?:[.,;!]|$)))");
  if (text.find("gain") != std::string::npos) text = std::regex_replace(text, gain_beside_stop, "$1take profit ");
  const std::vector<Claim> claims = claims_in(text);
  std::map<std::size_t, std::vector<const Claim*>> by_number;  // in the order written
  for (const Claim& c : claims) by_number[c.number_at].push_back(&c);

  // The span of all readings of one number, to quote it in a refusal.
  const auto around = [&](std::size_t number_at) {
    std::size_t from = text.size(), to = 0;
    for (const Claim* c : by_number.at(number_at)) from = std::min(from, c->at), to = std::max(to, c->at + c->length);
    return quoted_around(text, from, to);
  };

  std::set<std::size_t> labels_taken;
  std::map<std::size_t, const Claim*> chosen;  // by number
  for (bool settled = false; !settled;) {
    settled = true;
    for (const auto& [number_at, readings] : by_number) {
      if (chosen.count(number_at)) continue;
      std::vector<const Claim*> open;
      std::copy_if(readings.begin(), readings.end(), std::back_inserter(open),
                   [&](const Claim* c) { return !labels_taken.count(c->label_at); });
      if (open.empty())
        throw StrategyParseError("could not read " + around(number_at) +
                                 ": two numbers stand beside one stop or target; write each label next to its own number");
      // One label with two readings of the number ("sl 2", "sl 2%") is still one label.
      if (std::any_of(open.begin(), open.end(), [&](const Claim* c) { return c->label_at != open.front()->label_at; }))
        continue;
      chosen[number_at] = open.front();
      labels_taken.insert(open.front()->label_at);
      settled = false;
    }
  }
  for (const auto& [number_at, readings] : by_number)
    if (!chosen.count(number_at))
      throw StrategyParseError("could not read " + around(number_at) +
                               ": the number could be either the stop or the target beside it; write each label next to "
                               "its own number");

  const auto once = [&out](const char* field, json::value value) {
    if (out.contains(field) && out.at(field) != value)
      throw StrategyParseError(std::string("two different values given for ") + field);
    out[field] = std::move(value);
  };
  for (const auto& [number_at, c] : chosen) {
    once(c->field, c->amount);
    if (c->atr_length) once("atr_period", *c->atr_length);
  }
  for (const auto& [number_at, c] : chosen) blank(text, c->at, c->length);
  for (const std::string& field : absent)
    if (out.contains(field))
      throw StrategyParseError("the prompt gives a " + std::string(field.rfind("take", 0) == 0 ? "target" : "stop") +
                               " and also says there is none; keep one of them");
}

void read_atr_length(std::string& text, const std::string& timeframe, json::object& out) {
  if (!out.contains("stop_loss_atr") && !out.contains("take_profit_atr")) return;
  if (text.find("atr") == std::string::npos && text.find("average true range") == std::string::npos) return;
  static const std::string atr = R"((?:atr|average\s+true\s+range))";
  static const std::string unit = R"((periods?|bars?|days?|candles?|sessions?))";
  static const std::regex length(
      R"((?:\b(?:using|with|on|use|and|based\s+on|over)\s+)?(?:\b(?:an?|the|its)\s+)?(?:\b(?:standard|default|usual)\s+)?)"
      R"((?:\b(\d+)\s*-?\s*(period|bar|day|candle|session|length)s?\s+)" + atr + R"(\b)"
      R"(|\b)" + atr + R"(\s*\(\s*(\d+)\s*\))"
      R"(|\b)" + atr + R"(\s+(?:length|period|lookback|window|len|setting)s?\s*(?:of|:|=|is|at)?\s*(\d+)\b(?:\s*)" + unit + R"(\b)?)"
      R"(|\b)" + atr + R"(\s+(?:(?:is\s+)?(?:calculated|computed|measured|taken)\s+)?(?:of|over|with|on|using)\s+(?:the\s+(?:last\s+)?)?(\d+)\s*)" + unit + R"(\b)"
        R"(|\b)" + atr + R"(\s*(\d+)\s*)" + unit + R"(?(?=\s*(?:[.;,!?]|$)))"
      // "where ATR is the 10 day version".
      R"(|\b)" + atr + R"(\s+is\s+the\s+(\d+)\s*-?\s*)" + unit + R"(\s+(?:version|one|kind|setting)))"
      R"((?:\s+(?:for|on|in)\s+(?:the\s+|both\s+|my\s+)?(?:stops?|targets?|exits?|both|it|them)\b)?)"
      // "over 20 days rather than the usual 14": the usual length, said to be set aside.
      R"((?:\s*,?\s*(?:rather\s+than|instead\s+of|not)\s+(?:the\s+)?(?:usual|default|standard|normal)\s+(?:\d+|one)\b)?)");
  // "ATR(10) > 2.5" is a condition: its length is the condition's, read with it.
  static const std::regex compared_after(R"(^\s*(?:[<>=]|(?:is\s+|was\s+|stays\s+)?(?:above|below|over|under|crosses|rises|falls|drops|climbs|exceeds|greater|less|higher|lower)\b))");
  static const std::regex compared_before(R"((?:[<>=]|\b(?:above|below|over|under|than|crosses|cross|x|times))\s*$)");

  std::smatch m;
  for (auto from = text.cbegin(); std::regex_search(from, text.cend(), m, length);) {
    const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
    const auto size = static_cast<std::size_t>(m.length(0));
    from = m[0].second;
    if (std::regex_search(m[0].second, text.cend(), compared_after) ||
        std::regex_search(std::string(text.cbegin() + static_cast<std::ptrdiff_t>(at > 24 ? at - 24 : 0), m[0].first), compared_before))
      continue;
    const std::string count = m[1].matched   ? m[1].str()
                              : m[3].matched ? m[3].str()
                              : m[4].matched ? m[4].str()
                              : m[6].matched ? m[6].str()
                              : m[8].matched ? m[8].str()
                                             : m[10].str();
    const std::string in_unit = m[2].matched   ? m[2].str()
                                : m[5].matched ? m[5].str()
                                : m[7].matched ? m[7].str()
                                : m[9].matched ? m[9].str()
                                               : m[11].str();
    int bars = std::stoi(count);
    // "a 10-day ATR" counts bars only on daily bars, as every length in days does.
    if (in_unit.rfind("day", 0) == 0 || in_unit.rfind("session", 0) == 0) {
      const std::optional<int> n = bars_in(bars, "days", timeframe);
      if (!n)
        throw StrategyParseError("an ATR length of " + count + " days on '" + timeframe + "' bars is not a number of bars");
      bars = *n;
    }
    if (bars < 1) throw StrategyParseError("the ATR length must be at least one bar");
    if (out.contains("atr_period") && out.at("atr_period") != json::value(bars))
      throw StrategyParseError("two different values given for atr_period");
    out["atr_period"] = bars;
    blank(text, at, size);
  }
}

}  // namespace vantrel::prompt
