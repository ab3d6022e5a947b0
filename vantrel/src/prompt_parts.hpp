#pragma once
// The pieces parse_strategy is made of. `text` is always the lower-cased
// prompt; each reader blanks out the words it consumed so that the rule reader
// sees only the rules.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <vector>

#include "prompt_words.hpp"

namespace vantrel::prompt {

// Replaces `length` characters at `at` with spaces: the words are read, and the
// positions of the words around them stay as they were.
inline void blank(std::string& text, std::size_t at, std::size_t length) { text.replace(at, length, length, ' '); }

// The ticker, found in the original-case prompt: "$TSLA", "ticker aapl", or one
// upper-case word that is not a trading term. Blanks it in `text`.
std::string read_symbol(const std::string& original, std::string& text);

// The lower-cased prompt made uniform: numbers in words as digits, arrows and
// shorthand ("x-over", "thru", "mid band") as plain words.
std::string normalized_text(std::string text);

// Runs of closes ("3 higher closes in a row", "closes lower three days in a
// row") written out as the comparisons of each close with the one before.
// Part of normalized_text.
std::string spelled_runs(const std::string& text);

// Talk the rule reader would take for rules, cut down to what it says about the strategy: "I'd like
// to see how shorting works out" is the short side, "whether a fast MACD (3, 10, 16) works on" names
// that MACD, an aside in parentheses goes. Part of normalized_text.
std::string talk_cut_down(std::string text);

// "I'm a nurse and I only check the market on weekends", "I read that ATR stops adapt better than fixed
// ones", "which doesn't happen often": a clause about the writer (who they are, what they read, heard or
// want to find out) or a gloss on the rule before, with nothing in it that could make a rule. nullopt
// when the clause is no such talk. `exit_order`: the settings hold a stop, target or time exit, which
// talk of stops may name; `time_exit`: they hold a time exit, which "I don't want to hold forever" asks for.
struct PersonalTalk {
  std::string side;     // "short" for "the Boeing short I keep talking about", "" for none: the rules' side
  std::string pattern;  // "golden cross" for "I read that the golden cross works": some rule must name it
  int trend = 0;        // 1 for "so we're buying dips in an uptrend", -1 a downtrend: the rules must spell it out
};
std::optional<PersonalTalk> personal_talk(const Tokens& t, std::size_t from, std::size_t to, bool exit_order, bool time_exit);

// Indicator settings said apart from the rules ("std settings 12/26/9", "I use 20 periods and 2
// standard deviations", "bb(20, 2): ..."): blanked, and kept in `out` as "macd" ({fast, slow, signal})
// and "bollinger" ({period, width}) for every mention without settings of its own.
void read_declared_settings(std::string& text, boost::json::object& out);

// The broker's bar-size text ("1 day", "30 mins", ...), or "" when none is named.
std::string read_timeframe(std::string& text);

// Stops, targets, sizing, capital and costs, as members of `out`.
void read_settings(std::string& text, boost::json::object& out);

// Stops, targets and trailing stops, each number with its own label, in
// percent or in ATRs. Part of read_settings.
void read_exit_orders(std::string& text, boost::json::object& out);

// The ATR length of stops and targets in ATRs, wherever it is written
// ("ATR(10)", "a 10-period ATR", "ATR length 10"). Part of read_bar_settings.
void read_atr_length(std::string& text, const std::string& timeframe, boost::json::object& out);

// Exits after a number of bars, which depend on the bar size.
void read_bar_settings(std::string& text, const std::string& timeframe, boost::json::object& out);

struct Rules {
  boost::json::array entry;
  boost::json::array exit;
  std::string direction;  // "long" or "short"
};
// `settings`: what read_settings and read_bar_settings found. A stop, target or
// time exit there means an exit verb without a condition ("cover with a 5%
// stop") is not a missing rule, and a trailing stop named again without its
// number ("a pure trailing-stop approach") is that same stop.
Rules read_rules(const std::string& text, const std::string& timeframe, const boost::json::object& settings);

}  // namespace vantrel::prompt
