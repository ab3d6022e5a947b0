#pragma once
// Conditions in a trader's words: "<value> <comparison> <value>", joined by
// "and" / "or", with "it" and left-out values taken from what came before.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "prompt_words.hpp"

namespace vantrel::prompt {

// What earlier words let later ones leave out or call "it".
struct Referents {
  std::optional<boost::json::object> subject;    // the value the last rule is about: its first condition's left
  std::vector<boost::json::object> history;      // every condition read, in order
  std::optional<boost::json::object> last;       // the last condition read
  std::optional<boost::json::object> last_pair;  // the last one between two lines, for "the reverse cross"
  std::optional<boost::json::object> last_cross; // the last cross between two lines, which that names first
  std::optional<boost::json::object> last_macd;  // lengths of the MACD named last
  std::optional<boost::json::object> last_bands; // length and width of the Bollinger Bands named last
  std::optional<boost::json::object> golden_pair; // the two lines a golden or death cross was named with
  std::optional<boost::json::object> named_pair;  // a pair of averages named on its own ("20/50 sma")
  std::optional<int> last_rsi_period;           // length of the RSI named last with one
  std::size_t last_rule_conditions = 0;          // how many conditions the last rule read had
};

// Thrown inside the reader; the rule reader turns it into a refusal naming the words.
struct Unread {
  std::string what;
  std::size_t at;  // token where reading stopped
};

class ConditionReader {
 public:
  // Reads tokens[from, to). `timeframe` is the broker bar size ("1 day", ...),
  // which decides whether a length in days (weeks, months) is a length in bars.
  ConditionReader(const Tokens& tokens, std::size_t from, std::size_t to, Referents& referents,
                  const std::string& timeframe);

  // Alternatives joined by or, each a list of conditions joined by and.
  boost::json::array read();

  // Which way a cross named without one goes ("buy the 20/50 EMA crossover"):
  // up for a long entry, down for a short one; unset, such a cross is refused.
  void set_cross_way(std::optional<std::string> way) { cross_way_ = std::move(way); }

  // One value alone ("the RSI with 21 periods"), or nullopt when the tokens are not one.
  std::optional<boost::json::object> read_lone_operand();

  // "the 20/50 EMA crossover", "EMA 12/26": a pair of averages named on its own,
  // kept as the cross later words refer to ("buy the bullish cross"). False
  // when the tokens are not one.
  bool read_pair();

 private:
  const Tokens& t_;
  std::size_t i_, end_;
  Referents& ref_;
  const std::string& timeframe_;
  std::optional<boost::json::object> implied_right_;  // "turns positive": zero
  std::optional<boost::json::object> first_left_;     // what this rule is about
  std::optional<boost::json::object> previous_left_;  // the left value of the condition before, in this rule
  std::optional<std::string> cross_way_;
  void record(const boost::json::object& condition);
  bool bare_cross_ = false;
  bool crossed_back_ = false;  // "crosses back" with no way said
  bool slope_ = false;
  bool bare_length_ = false;  // the value just read was a length alone ("the 50-day"), taken as an SMA
  std::optional<std::string> bare_number_;  // a value written as a bare number, without "$"
  std::optional<std::string> the_number_;  // the value was written "the 200", which may mean an average  // the comparison is with the value itself a bar back ("is rising")
  // The value and comparison whose other side is being read: "the close is above it".
  std::optional<boost::json::object> comparing_left_;
  std::optional<std::string> comparing_op_;
  std::vector<boost::json::object> pending_;  // conditions said on the way ("a rising SMA")
  std::optional<boost::json::object> wick_;   // a cross of the low (high) that a close staying back makes one bar's wick

  const std::string& peek(std::size_t ahead = 0) const;
  bool accept(const std::string& word);
  bool accept_any(std::initializer_list<const char*> words);
  void skip_fillers();
  [[noreturn]] void fail(const std::string& what) const;

  void read_conditions(boost::json::array& all);
  std::optional<std::string> comparator();
  std::optional<std::string> cross_direction_after();
  std::optional<std::string> cross_way_after();
  std::optional<boost::json::object> named_event();
  std::optional<boost::json::object> operand();
  std::optional<boost::json::object> single_operand();
  std::optional<std::string> shared_average_ahead() const;
  std::optional<int> self_shift();
  std::optional<boost::json::object> average_named_before(double length) const;
  std::optional<std::pair<boost::json::object, boost::json::object>> pair_named_before(const boost::json::object& left,
                                                                                     const boost::json::object& right) const;
  std::optional<std::string> fast_over_slow(const std::vector<boost::json::object>& lefts, const boost::json::object& right) const;
  std::vector<boost::json::object> more_values();
  std::vector<boost::json::object> values_compared_too();
  boost::json::object operand_or_fail();
  std::optional<int> in_bars(const std::string& number, const std::string& unit) const;
  int whole(double x, const char* what) const;
  std::optional<int> length_word();
  std::vector<double> settings();
  std::vector<double> named_settings();
  std::vector<double> one_length(const char* what);
  boost::json::object moving_average(const char* kind, std::optional<int> length);
  boost::json::object macd(const std::string& output);
  // MACD lengths written after its name or its part: "(12, 26, 9)", "12/26/9". Later mentions take them.
  void macd_lengths();
  boost::json::object bands(const std::string& output, std::optional<int> length);
  bool condition_ends(std::size_t ahead) const;
  std::vector<double> band_numbers_in_a_row();
  std::optional<double> band_width_alone();
  void width_unit();
  void said_again_in_parentheses(const boost::json::object& value);
  void said_again_in_parentheses(const boost::json::array& all, std::size_t from);
  std::optional<int> shift_after();
  std::optional<int> close_before();
  void of_this_bar();
};

}  // namespace vantrel::prompt
