// Bar size and the money and risk settings of a strategy prompt.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <regex>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "prompt_parts.hpp"
#include "prompt_words.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace vantrel::prompt {

namespace json = boost::json;

namespace {

// An amount read, then a unit it is counted in that was not read ("comms $0.005/sh", "1% per
// contract"): the amount means something else than the words read, so the prompt is refused.
void refuse_unread_unit(const std::string& text, std::size_t end, const std::string& read) {
  // " / " is a comma by now: "$0.005 / share" is "$0.005 , share".
  static const std::regex unit(
      R"(^\s*(?:/|\bper\b|\b(?:a|each|every)\s+(?=sh\b|shs\b|shr\b|shares?\b|contracts?\b|lots?\b|units?\b)|,\s*(?=(?:sh|shs|shr|shares?|contracts?)\s*(?:[.,;)]|$)))\s*([a-z]+))");
  static const std::set<std::string> read_units{"trade", "trades", "order", "orders", "side", "position", "entry",
                                                "fill", "fills", "execution", "executions", "ticket"};
  std::smatch m;
  const auto from = text.cbegin() + static_cast<std::ptrdiff_t>(end);
  if (std::regex_search(from, text.cend(), m, unit) && !read_units.contains(m[1].str()))
    throw StrategyParseError("could not read '" + read + m.str() + "': an amount per '" + m[1].str() +
                             "' is not a cost, size or stop the backtest has");
}

// Every match of `pattern` in `text`, blanked once read.
// `on_match` may return false to leave a match where it is, for a later reader.
template <class OnMatch>
void consume(std::string& text, const std::regex& pattern, OnMatch on_match) {
  std::smatch match;
  std::string::const_iterator from = text.cbegin();
  while (std::regex_search(from, text.cend(), match, pattern)) {
    const auto at = static_cast<std::size_t>(match[0].first - text.cbegin());
    const auto length = static_cast<std::size_t>(match.length(0));
    bool taken = true;
    if constexpr (std::is_same_v<decltype(on_match(match)), bool>) taken = on_match(match);
    else on_match(match);
    if (taken) refuse_unread_unit(text, at + length, match.str());
    if (taken) blank(text, at, length);
    from = text.cbegin() + static_cast<std::ptrdiff_t>(at + length);
  }
}

// `consume` for a pattern that cannot match without one of `keys`: the plain
// search for the words is far cheaper than running the pattern at every position.
template <class OnMatch>
void consume(std::string& text, std::initializer_list<const char*> keys, const std::regex& pattern, OnMatch on_match) {
  if (std::any_of(keys.begin(), keys.end(), [&](const char* key) { return text.find(key) != std::string::npos; }))
    consume(text, pattern, on_match);
}

double to_number(std::string digits) {
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  return std::stod(digits);
}

}  // namespace

std::string read_timeframe(std::string& text) {
// "the 20-hour SMA" is a length; "a 4-hour RSI strategy" is the chart it runs on.
#define NOT_A_STYLE R"((?!\s+(?:strategy|system|setup|approach|idea|play|trading|scalp|method)))"
  struct Size {
    std::regex pattern;
    std::string unit_one, unit_many;  // empty unit_many: the size is fixed
    bool alone = false;  // read only as a phrase of its own ("GLD 1 month: ..."), not "hold 1 week"
  };
  static const std::vector<Size> sizes{
      {std::regex(R"(\b(\d+)\s*-?\s*(?:seconds?|secs?)\b|\b(\d+)s\b)"), "1 secs", " secs"},
      {std::regex(R"(\b(\d+)\s*-?\s*(?:minutes?|mins?)\b(?!\s*(?:sma|ema|ma\b|moving|rsi|atr|high|low))" NOT_A_STYLE R"(|\s+(?:ago|later|before|earlier)\b)" R"()|\b(\d+)m\b)"), "1 min", " mins"},
      {std::regex(R"(\b(\d+)\s*-?\s*(?:hours?|hrs?)\b(?!\s*(?:sma|ema|ma\b|moving|rsi|atr|high|low))" NOT_A_STYLE R"(|\s+(?:ago|later|before|earlier)\b)" R"()|\b(\d+)h\b)"),
       "1 hour", " hours"},
      {std::regex(R"(\b(?:hourly|hrly)\b)"), "1 hour", ""},
      {std::regex(R"(\b(?:daily|dly|1\s*-?\s*day\s+(?:bars?|candles?|chart|timeframe)|day\s+(?:bars|candles)|1d)\b)"),
       "1 day", ""},
      {std::regex(R"(\b(?:weekly|wkly|1\s*-?\s*week\s+(?:bars?|candles?|chart|timeframe)|week\s+(?:bars|candles)|1w|1\s*wk)\b)"),
       "1 week", ""},
      {std::regex(R"(\b(?:monthly|mthly|1\s*-?\s*month\s+(?:bars?|candles?|chart|timeframe)|month\s+(?:bars|candles)|1\s*mo)\b)"),
       "1 month", ""},
      {std::regex(R"(\b1\s*-?\s*(?:day|week|month)\b)"), "", "", true},
  };

#undef NOT_A_STYLE
  // The bar sizes the broker offers; anything else would be refused there.
  static const std::set<std::string> offered{
      "1 secs", "5 secs", "10 secs", "15 secs", "30 secs", "1 min", "2 mins", "3 mins", "5 mins", "10 mins",
      "15 mins", "20 mins", "30 mins", "1 hour", "2 hours", "3 hours", "4 hours", "8 hours", "1 day", "1 week",
      "1 month"};

  // "hold for 3 hours", "after 30 minutes": a holding time, not the bars.
  static const std::regex duration_before(
      R"((?:\b(?:for|after|hold|holding|within|in|max|maximum|to|most|than|every|least)\s*)$)");
  static const std::regex bars_after(R"(^\s*(?:bars?|candles?|charts?|timeframe|tf)\b)");
  // "m15", "h4", "d1", "w1", "mn1": the bar size as trading platforms label it, turned round in place.
  static const std::regex platform_label(R"(\b(?:(m)(1|2|3|5|10|15|20|30)|(h)([1-48])|(d|w)(1))\b)");
  static const std::regex platform_month(R"(\bmn1\b)");
  text = std::regex_replace(text, platform_label, "$2$4$6$1$3$5");
  text = std::regex_replace(text, platform_month, "1mo");
  // "msft d: close > ...", "spy w - ...": one letter in the header, where the ticker (blanked by now) opens
  // the prompt, is the bar size. "m" is left alone: minutes or months.
  // "ttd d long rsi(2) < 10": the letter before the rule's first word, too.
  static const std::regex header_letter(
      R"(^(\s*)([dhw]|wk)(?=\s*(?:[:,|]|-\s)|\s+(?:long|short|buy|sell|rsi|macd|ema|sma|close|when|bb|golden|death)\b))");
  std::smatch letter;
  if (std::regex_search(text, letter, header_letter))
    text.replace(static_cast<std::size_t>(letter.position(2)), static_cast<std::size_t>(letter.length(2)),
                 letter[2] == "d" ? "daily" : letter[2] == "h" ? "hourly" : "weekly");
  // "I've been in the stock market since the 80s", "we started investing back in the '90s", "my dad traded
  // them in the 80s": the decade someone traded in is the writer's story, not the bars nor the span of the test.
  static const std::regex since_decade(
      R"((?:(?:\bhave|'ve)\s+been\s+(?:trading|investing|in\s+(?:the\s+)?(?:stock\s+)?markets?)|\b(?:started|began)\s+(?:trading|investing)|\btraded|\binvested)\b[^.;!?\d]{0,40}?\b((?:since|in|during|back\s+in)\s+the\s+(?:(?:early|mid|late)[- ]?\s*)?'?(?:\d0|(?:19|20)\d0)s)\b)");
  if (text.find("0s") != std::string::npos)
    if (std::smatch m; std::regex_search(text, m, since_decade))
      blank(text, static_cast<std::size_t>(m.position(1)), static_cast<std::size_t>(m.length(1)));
  std::set<std::string> found;
  for (const auto& size : sizes) {
    consume(text, size.pattern, [&](const std::smatch& m) {
      if (size.alone) {
        static const std::regex phrase_ends_before(R"((?:^|[.;!?(])\s*$)"), phrase_ends_after(R"(^\s*(?:[.,:;!?)-]|$))");
        if (!std::regex_search(m.prefix().first, m.prefix().second, phrase_ends_before) ||
            !std::regex_search(m.suffix().first, m.suffix().second, phrase_ends_after))
          return false;
        const std::string words = m.str();
        found.insert(words.find("day") != std::string::npos    ? "1 day"
                     : words.find("week") != std::string::npos ? "1 week"
                                                               : "1 month");
        return true;
      }
      if (size.unit_many.empty()) {
        found.insert(size.unit_one);
        return true;
      }
      // "close > 10m sma": the "m" of an average's length is minutes or months, as the bars say (below);
      // "5m ema 8 > ema 21" is the bar size before a rule.
      static const std::regex length_of(R"(^\s*(?:sma|ema|ma|moving\s+average)\b(?!\s*[\d(]))");
      if (size.unit_many == " mins" && m[2].matched && std::regex_search(m.suffix().first, m.suffix().second, length_of))
        return false;
      const std::string before(m.prefix().first + std::max<std::ptrdiff_t>(0, m.prefix().length() - 24), m.prefix().second);
      // "since the 80s", "in the '90s", "the 1990s", "back in the 2000s": a decade, not seconds. Seconds
      // are a bar size only with the bars named ("the 30s bars").
      static const std::regex decade_before(R"((?:\bthe\s+(?:(?:early|mid|late)[- ]?\s*)?|')$)");
      if (size.unit_many == " secs" && m[2].matched && m[2].length() >= 2 && m[2].str().back() == '0' &&
          (m[2].length() == 4 || std::regex_search(before, decade_before)) &&
          !std::regex_search(m.suffix().first, m.suffix().second, bars_after))
        return false;
      if (std::regex_search(before, duration_before) && !std::regex_search(m.suffix().first, m.suffix().second, bars_after))
        return false;
      const std::string count = m[1].matched ? m[1].str() : m[2].str();
      const int n = std::stoi(count);
      // "60-minute bars" are hourly bars.
      if (size.unit_many == " mins" && n >= 60 && n % 60 == 0)
        found.insert(n == 60 ? "1 hour" : std::to_string(n / 60) + " hours");
      else
        found.insert(n == 1 ? size.unit_one : std::to_string(n) + size.unit_many);
      return true;
    });
  }
  // "tlt monthly ... close > 10m sma": on monthly bars the "m" of a length is months.
  if (found.size() == 1 && *found.begin() == "1 month") {
    static const std::regex months_short(R"(\b(\d+)m(?=\s*(?:sma|ema|ma|moving\s+average)\b(?!\s*[\d(])))");
    text = std::regex_replace(text, months_short, "$1 month");
  }
  // "please take the timeframe as 1 hour": the words asking for the size read go with it.
  static const std::regex size_asked(R"(\b(?:please\s+)?(?:take|use|set)\s+the\s+(?:timeframe|time\s+frame|bar\s+size)\s+(?:as|to|at)(?=\s+(?:and\b|[.,;]|$)))");
  if (!found.empty()) consume(text, {"time", "bar size"}, size_asked, [](const std::smatch&) {});
  // "on the 30-minute chart" leaves "on the chart" behind: it said no more than the size.
  static const std::regex chart_left(R"(\b(?:on|in|using|with|from|for)\s+(?:(?:the|a|an)\s+)?(?:charts?|bars?|candles?|timeframe|tf)\b)");
  if (!found.empty())
    consume(text, chart_left, [](const std::smatch& m) {
      // After a comma the words join a role to its condition ("Long JPM, on the 1-minute chart when ...").
      const std::string before(m.prefix().first, m.prefix().second);
      const auto last = before.find_last_not_of(' ');
      return m.str().find("  ") != std::string::npos && (last == std::string::npos || before[last] != ',');
    });
  // "amd (15m) - ...": the parentheses around a bar size read are left empty.
  if (!found.empty()) {
    static const std::regex emptied(R"(\(\s*\))");
    consume(text, emptied, [](const std::smatch&) {});
  }
  if (found.size() > 1) {
    std::string list;
    for (const auto& s : found) list += (list.empty() ? "" : ", ") + ("'" + s + "'");
    throw StrategyParseError("more than one bar size found: " + list);
  }
  if (found.empty()) return "";
  if (!offered.count(*found.begin()))
    throw StrategyParseError("bar size '" + *found.begin() + "' is not one the broker offers");
  return *found.begin();
}

namespace {

// A field given twice must agree.
void set_once(json::object& out, const char* field, json::value value) {
  if (out.contains(field) && out.at(field) != value)
    throw StrategyParseError(std::string("two different values given for ") + field);
  out[field] = std::move(value);
}

std::string first_of(const std::smatch& m, std::initializer_list<int> groups) {
  for (int g : groups)
    if (m[g].matched) return m[g].str();
  return std::string();
}

// Optional lead-in words, so that "with a 5% stop loss" leaves nothing behind.
#define LEAD R"((?:\b(?:with|and|use|using|plus|set|put|pay|i\s+pay|add|include|please\s+add|please\s+include|i'd\s+like|i\s+use)\s+)*(?:\b(?:an?|the)\s+)?)"
#define NUM R"((\d+(?:\.\d+)?))"
#define COST_UNIT R"((%|bps?|basis\s+points?))"
// "about 5 bps", "roughly 0.1%": an amount said loosely is still that amount.
// "about 0.1%", "some slippage, say 0.05 percent": an amount said loosely is still that amount.
#define ABOUT R"((?:,?\s*(?:about|around|roughly|approximately|approx\.?|maybe|say|like|~)\s*)?)"
// "the commission of my broker is 0.25%": whose commission it is.
#define BROKER R"((?:\s+(?:of|at|from)\s+(?:my|the|our)\s+(?:broker|brokerage|bank))?)"
// "per order", "for each order", "per ticket", "on every fill": each fill, as the backtest charges costs.
#define PER_FILL R"((?:\s*(?:per|for\s+(?:each|every)|on\s+(?:each|every))\s+(?:trade|order|side|fill|execution|ticket)\b)?)"
// "a 2% stop on every trade", "per position": every trade is how stops are set anyway.
#define EVERY_TRADE R"((?:\s+(?:on|under|for|in|per|with)\s+(?:every|each|all|any|the|my)\s+(?:trades?|positions?|entry|entries))?)"

// "use a $100k account... actually make that $200k", "stop 2%, no wait, 3%": an amount corrected with
// an explicit word takes the place of the last amount of its kind before it. Without such a word, two
// amounts for one field stay two, and are refused.
void restate_corrections(std::string& text) {
  static const std::regex correction(
      R"((?:\.\.\.|[.,;:!-])?\s*\b(?:actually|correction|sorry|no\s+wait|scratch\s+that|or\s+rather|i\s+mean)\s*[,:]?\s*(?:,?\s*(?:make\s+(?:that|it)|change\s+(?:that|it)\s+to|let's\s+(?:say|do|make\s+it)|go\s+with)\s+)?(\$\s*\d[\d,]*(?:\.\d+)?(?:\s*(?:k|m)\b)?|\d+(?:\.\d+)?\s*(?:%|k\b))(?:\s+instead)?(?=\s*(?:[.,;!)]|$)))");
  if (text.find("actually") == std::string::npos && text.find("correction") == std::string::npos &&
      text.find("sorry") == std::string::npos && text.find("no wait") == std::string::npos &&
      text.find("scratch") == std::string::npos && text.find("rather") == std::string::npos &&
      text.find("i mean") == std::string::npos)
    return;
  std::smatch m;
  while (std::regex_search(text, m, correction)) {
    const std::string amount = m[1].str();
    const bool dollars = amount[0] == '$', percent = amount.back() == '%';
    static const std::regex dollar_amount(R"(\$\s*\d[\d,]*(?:\.\d+)?(?:\s*(?:k|m)\b)?)"),
        percent_amount(R"(\b\d+(?:\.\d+)?\s*%)"), thousands_amount(R"(\b\d+(?:\.\d+)?\s*k\b)");
    const std::regex& kind = dollars ? dollar_amount : percent ? percent_amount : thousands_amount;
    const std::string before = m.prefix().str();
    std::smatch last, each;
    for (auto from = before.cbegin(); std::regex_search(from, before.cend(), each, kind); from = each[0].second) last = each;
    if (last.empty())
      throw StrategyParseError("could not read '" + m.str() + "': it corrects no amount written before it");
    const auto at = static_cast<std::size_t>(last[0].first - before.cbegin());
    // "stop 2%, target 6%. Actually 3%.": with two amounts of its kind in the sentence before, which one
    // is corrected is not said.
    static const std::regex sentence_end(R"([;!?]|\.(?!\d))");
    std::size_t sentence = 0;
    for (auto it = std::sregex_iterator(before.cbegin(), before.cbegin() + static_cast<std::ptrdiff_t>(at), sentence_end);
         it != std::sregex_iterator(); ++it)
      sentence = static_cast<std::size_t>(it->position(0)) + 1;
    const std::string said = before.substr(sentence);
    if (std::distance(std::sregex_iterator(said.begin(), said.end(), kind), std::sregex_iterator()) > 1)
      throw StrategyParseError("could not read '" + m.str() + "': which amount before it is corrected is not said");
    const auto corrected_at = static_cast<std::size_t>(m.position(0));
    const auto corrected_length = static_cast<std::size_t>(m.length(0));
    // The correction's punctuation stays: it still ends the phrase before.
    const char lead = m.str().find_first_not_of(' ') != std::string::npos ? m.str()[m.str().find_first_not_of(' ')] : ' ';
    blank(text, corrected_at, corrected_length);
    if (std::string(".,;:!-").find(lead) != std::string::npos) text[corrected_at] = lead == '-' ? ',' : lead;
    text.replace(at, static_cast<std::size_t>(last.length(0)), amount);
  }
}

}  // namespace

void read_settings(std::string& text, json::object& out) {
  // "0.1% round trip", "$5 round-turn commission": the backtest charges its costs on each fill, and a
  // cost for both is not the same amount on each.
  static const std::regex round_trip(
      R"(\b(?:round[- ]?trips?|round[- ]?turns?|rt)\b(?:[^.;]|\.\d)*\b(?:commissions?|comms?|fees?|slippage|slip|costs?)\b|\b(?:commissions?|comms?|fees?|slippage|slip|costs?)\b(?:[^.;]|\.\d)*\b(?:round[- ]?trips?|round[- ]?turns?|rt)\b)");
  if (text.find("round") != std::string::npos || text.find("rt") != std::string::npos)
    if (std::smatch m; std::regex_search(text, m, round_trip))
      throw StrategyParseError("could not read '" + m.str() +
                               "': the backtest charges costs on each fill, entry and exit; write the cost per side");
  static const std::regex pair(R"((?:\b(?:exit|out|sell)\s+)?(?:at\s+)?\+\s*)" NUM R"(\s*%\s*(?:or|/|,)\s*-\s*)" NUM R"(\s*%)");
  static const std::regex shares(LEAD R"((?:\b(?:i'd\s+like\s+)?(?:the\s+)?position(?:\s+size)?\s+(?:to\s+be|is|of|=|:)\s+)?\b(\d{1,3}(?:,\d{3})+|\d+(?:\.\d+)?)\s*(k)?\s*(?:shares?|shs|shrs?|sh)\b(?:\s+(?:of\b|at\s+a\s+time|per\s+trade|each\s+time|a\s+trade|per\s+order))?)");
  static const std::regex percent_size(LEAD R"((?:\b(?:position\s+size|size|allocate|invest|put)\s*(?:of|:|=|is|at)?\s*)?)" NUM R"(\s*%\s*(?:(?:of\s+)?(?:the\s+|my\s+)?(?:equity|capital|portfolio|account|acct|cash)(?:\s+(?:per|in|on|for)\s+(?:each\s+|every\s+|a\s+)?(?:trade|position))?|(?:position\s+)?size|positions?\b(?!\s+(?:size|of)\b))|\b(?:position\s+)?size\s*(?:of|:|=|is|at)?\s*)" NUM R"(\s*%)");
  // "10% per trade", "put 20% into each trade", "10k acct 20% per trade", "invest 80% of it each time": a share per trade as a phrase
  // of its own, after a verb of sizing or after the account; "expect 1% per trade", "2% per trade max loss" are something else, left to be refused.
  static const std::regex share_per_trade(
      R"((?:^|[.,;:(]|\b(?:put|use|using|trade|trading|allocate|allocating|invest|investing|bet|betting|size|sizing|with|and|go|going|acct|account)\b)\s*(?:(?:an?|the)\s+)?)" NUM R"(\s*%\s*(?:(?:of\s+)?(?:the\s+|my\s+|our\s+)?(?:equity|capital|account|cash|money|funds)\s+|of\s+(?:it|that)\s+)?(?:(?:per|a|each|every|(?:on|in|into|for)\s+(?:each|every|a))\s+(?:trade|position)|(?:each|every)\s+time)\b(?=\s*(?:[.,;)]|$)))");
  // "half of my money in", "Starting capital $30k, half of it per trade": half the equity in each trade.
  static const std::regex half_size(
      LEAD R"(\bhalf\s+(?:(?:of\s+)?(?:my\s+|the\s+)?(?:equity|capital|account|portfolio|money|cash|funds)(?:\s+per\s+trade|\s+in\b)?|of\s+(?:it|that)\s+(?:per|in\s+each|on\s+each|each|a)\s+trade))");
  // "trade a quarter of my equity", "a tenth of the account": a share of the equity in words.
  // "about a third of my account in, let's say 33%": a percent that restates the words says it exactly.
  static const std::regex fraction_size(
      R"((?:\b(?:i\s+)?(?:only\s+)?(?:want|wanna)\s+(?:to\s+)?(?:only\s+)?)?(?:\b(?:trade|use|put|invest|allocate|risk)\s+)?(?:\b(?:about|around|roughly|approximately)\s+)?\b(?:a|one)\s+(quarter|third|fifth|tenth)s?\s+of\s+(?:my\s+|the\s+)?(?:equity|capital|account|acct|cash)(?:\s+(?:per|on|in|for)\s+(?:each\s+|every\s+|a\s+)?(?:trade|position)|\s+in\b)?)"
      R"((?:(?:\s*[,;:-]?\s*(?:(?:let's|lets|let\s+us)\s+say|say|call\s+it|so|i\.e\.?|that's|that\s+is|or)\s*,?|\s*\()\s*(?:about\s+|roughly\s+|~\s*)?(\d+(?:\.\d+)?)\s*%\s*\)?(?!\s*(?:stop|sl\b|tp\b|target|trail|take|profit|comm|fee|slip|loss)))?)");
  static const std::regex all_in(LEAD R"(\ball[- ]in\b)");
  static const std::regex capital(LEAD R"((?:\b(?:initial|starting)\s+)?\b(?:capital|cash|balance|account(?:\s+size)?|equity)\s*(?:of|:|=|is|as)?\s*\$\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\b|(?:\b(?:initial|starting)\s+)\b(?:capital|cash|balance|account(?:\s+size)?|equity)\s*(?:of|:|=|is)?\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\b|(?:\$\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?|\b(\d+(?:\.\d+)?)\s*(k|m))\s+(?:of\s+)?(?:initial\s+|starting\s+)?(?:capital|account|acct|cash|balance)\b|\bstart(?:ing)?\s+(?:out\s+)?with\s+(?:an?\s+)?\$?\s*(\d[\d,]*(?:\.\d+)?)(?:\s*(k|m))?\b(?:\s+(?:account|acct|capital|in\s+capital|of\s+capital|cash|in\s+cash|balance|portfolio|bankroll))?(?:\s+like\s+usual)?|\bmy\s+account\s+is\s+\$\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?)"
      R"(|\bstart(?:ing)?\s+(?:the\s+|my\s+)?(?:account|capital|balance|equity)\s+(?:at|with|of)\s+\$?\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\b)"
      // "Start 50k.", "start at $20,000": the amount the backtest starts with, ending a phrase.
      R"(|\bstart(?:ing)?\s+(?:at\s+)?(?:\$\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?|(\d+(?:\.\d+)?)\s*(k|m))\b(?=\s*(?:[.,;]|$)))"
      R"(|\baccount\s+(?:with|of)\s+\$\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\b)"
      // "start 50k per trade" is dollars for each trade, a size the backtest does not have.
      R"(|\b(?:capital|account(?:\s+size)?|acct|start(?:ing)?)\s*(?:of|:|=|is)?\s*(\d+(?:\.\d+)?)\s*(k|m)\b(?!\s*(?:per|a|each|every|(?:in|on|for|into)\s+(?:each|every|a))\s+(?:trade|position)))");
  // "$2 comms 2bp slip": a number between two labels goes with the one after it when that one has none.
  static const std::regex commission_pct(LEAD "(?:" NUM R"(\s*)" COST_UNIT R"(\s*(?:(?:of|in)\s+)?(?:commissions?|comms?|fees?)\b|\b(?:commissions?|comms?|fees?))" BROKER R"(\s*(?:of|:|=|is|are|(?:is\s+|are\s+)?assumed\s+at)?\s*)" ABOUT NUM R"(\s*)" COST_UNIT R"((?!\s*(?:of\s+|in\s+)?(?:slippage|slip)\b(?!\s*(?:of|:|=|is|are)?\s*[~$]?\s*\d)))" PER_FILL R"())");
  static const std::regex commission_fixed(LEAD R"((?:\$\s*)" NUM R"(\s*(?:(?:in\s+)?(?:commissions?|comms?|fees?)(?:\s+(?:per|a)\s+(?:trade|order|side))?|per\s+trade|a\s+trade|per\s+order|/\s*trade|per\s+side)\b(?:\s+(?:in\s+)?(?:commissions?|comms?|fees?)\b)?|\b(?:commissions?|comms?|fees?))" BROKER R"(\s*(?:of|:|=|is|are|(?:is\s+|are\s+)?assumed\s+at)?\s*)" ABOUT R"(\$\s*)" NUM PER_FILL R"())");
  // "no commissions", "my broker charges nothing for commissions", "I pay nothing in fees", "commissions are
  // zero", "comms: 0": no commission, said in words. Any commission given elsewhere contradicts it.
  static const std::regex no_commission(
      LEAD R"((?:\b(?:no\s+(?:commissions?|comms?|fees)|commission[- ]free|zero[- ](?:commissions?|comms?|fees))\b(?:\s+(?:at|with|from)\s+(?:my|the|our)\s+broker\b)?)"
      R"(|\b(?:(?:my|the|our)\s+)?broker\s+(?:charges|takes)\s+(?:nothing|zero|no\s+(?:commissions?|comms?|fees))(?:\s+(?:for|in|on)\s+(?:commissions?|comms?|fees|trades?|trading))?\b)"
      R"(|\b(?:i|we)\s+pay\s+(?:nothing|zero)\s+(?:for|in|on)\s+(?:commissions?|comms?|fees)\b)"
      R"(|\b(?:the\s+|my\s+)?(?:commissions?|comms?|fees)\s+(?:are|is)\s+(?:zero|nothing|free|nil|none)\b)"
      R"(|\b(?:commissions?|comms?|fees)\s*[:=]?\s*(?:0|zero|none|nil)\b(?![.,]?\d|\s*(?:%|bps?\b|basis|\$|dollars?\b|per\b|/|a\s+(?:share|contract)))))");
  static const std::regex slippage(LEAD "(?:" NUM R"(\s*)" COST_UNIT R"(\s*(?:(?:of|in)\s+)?(?:slippage|slip)\b|\b(?:some\s+)?(?:slippage|slip)\s*(?:on\s+(?:it\s+|this\s+)?)?(?:of|:|=|is|are)?\s*)" ABOUT NUM R"(\s*)" COST_UNIT R"((?!\s*(?:of\s+|in\s+)?(?:commissions?|comms?|fees?)\b(?!\s*(?:of|:|=|is|are)?\s*[~$]?\s*\d))))");
  static const std::regex no_slippage(LEAD R"(\b(?:no|zero)\s+(?:slippage|slip)\b)");

  const auto in_percent = [](double x, const std::string& unit) { return unit == "%" ? x : x / 100.0; };
  const auto once = [&out](const char* field, json::value value) { set_once(out, field, std::move(value)); };

  // "30.000 dollars", "$1.250.000": dots between groups of three digits part the thousands, as written in
  // much of Europe; three decimals of a dollar are never written ("$0.005" a share keeps its point).
  static const std::regex dotted_thousands(R"((\$\s*[1-9]\d{0,2})((?:\.\d{3})+)(?!\d|[.,]\d))");
  if (text.find('$') != std::string::npos && text.find('.') != std::string::npos) {
    std::string out_text;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), dotted_thousands); it != std::sregex_iterator(); ++it) {
      std::string groups = (*it)[2].str();
      std::replace(groups.begin(), groups.end(), '.', ',');
      out_text += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) + (*it)[1].str() + groups;
      last = static_cast<std::size_t>(it->position(0) + it->length(0));
    }
    text = out_text + text.substr(last);
  }
  restate_corrections(text);
  // "initial money 10000 dollar": the capital by another name.
  static const std::regex money_named(R"(\b(initial|starting)\s+(?:money|funds)\b)");
  if (text.find("money") != std::string::npos || text.find("funds") != std::string::npos)
    text = std::regex_replace(text, money_named, "$1 capital");
  // "stop 1,5%": a decimal comma before a percent (a thousands' comma has three digits after it).
  static const std::regex decimal_comma(R"(\b(\d+),(\d{1,2})(?=\s*%))");
  if (text.find(',') != std::string::npos && text.find('%') != std::string::npos)
    text = std::regex_replace(text, decimal_comma, "$1.$2");
  // "half a percent commission", "a quarter of a percent slippage": a part of one percent, in words.
  static const std::regex part_of_percent(R"(\b(?:(half)\s+(?:a|of\s+a|of\s+one)|(?:a\s+)?(quarter)\s+(?:of\s+)?(?:a|one)?)\s*(?:percent|pct|%))");
  if (text.find("half") != std::string::npos || text.find("quarter") != std::string::npos)
    text = std::regex_replace(text, part_of_percent, "$1$2%");
  static const std::regex half_percent(R"(\bhalf%)"), quarter_percent(R"(\bquarter%)");
  text = std::regex_replace(std::regex_replace(text, half_percent, "0.5%"), quarter_percent, "0.25%");
  // "tp 0.2 sl 0.1 (%)": a unit given once, after the numbers it is the unit of.
  static const std::regex unit_after(R"(((?:\b[a-z]+\s*[:=]?\s*\d+(?:\.\d+)?\s*,?\s*){1,4})\(\s*(?:in\s+)?%\s*\))");
  if (text.find('%') != std::string::npos) {
    std::string out_text;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), unit_after); it != std::sregex_iterator(); ++it) {
      static const std::regex number(R"((\d+(?:\.\d+)?))");
      out_text += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) +
                  std::regex_replace((*it)[1].str(), number, "$1%");
      last = static_cast<std::size_t>(it->position(0) + it->length(0));
    }
    text = out_text + text.substr(last);
  }

  consume(text, {"+"}, pair, [&](const std::smatch& m) {
    once("take_profit_pct", to_number(m[1]));
    once("stop_loss_pct", to_number(m[2]));
  });
  read_exit_orders(text, out);
  // "slippage 0.05% commission 0.1%": a cost's label with its number after it, then another label with
  // its own number: the first number is the first label's, never the second's (a comma keeps it so).
  static const std::regex label_then_number(
      R"(\b((?:slippage|slip|commissions?|comms?|fees?)\s*(?:of|:|=|is|are)?\s*(?:(?:about|around|roughly|~)\s*)?\d+(?:\.\d+)?\s*(?:%|bps?|basis\s+points?))(?=\s+(?:slippage|slip|commissions?|comms?|fees?)\s*(?:of|:|=|is|are)?\s*[~$]?\s*\d))");
  if (text.find("slip") != std::string::npos) text = std::regex_replace(text, label_then_number, "$1 ,");
  consume(text, {"comm", "fee"}, commission_pct, [&](const std::smatch& m) {
    once("commission_pct", m[1].matched ? in_percent(to_number(m[1]), m[2]) : in_percent(to_number(m[3]), m[4]));
  });
  consume(text, {"$"}, commission_fixed, [&](const std::smatch& m) {
    // "tp $300 per trade", "stop at $150 a trade": dollars named for a target or a stop are an exit in
    // dollars, not a cost.
    static const std::regex exit_label(
        R"(\b(?:tp|sl|tgt|target|take[- ]?profit|profit|stop(?:[- ]?loss)?|loss|exit|out)\s*(?:of|at|:|=|is|@)?\s*$)");
    if (std::regex_search(std::string(m.prefix().first, m.prefix().second), exit_label))
      throw StrategyParseError("could not read '" + m.str() + "': an exit in dollars is not one the backtest has");
    once("commission_per_trade", to_number(first_of(m, {1, 2})));
  });
  consume(text, {"comm", "fee", "broker"}, no_commission, [&](const std::smatch& m) {
    for (const char* field : {"commission_pct", "commission_per_trade"})
      if (out.contains(field) && out.at(field) != json::value(0.0))
        throw StrategyParseError("could not read '" + m.str() + "': a commission is given elsewhere too (" + field + ")");
    once("commission_pct", 0.0);
    once("commission_per_trade", 0.0);
  });
  consume(text, {"slip"}, slippage, [&](const std::smatch& m) {
    once("slippage_pct", m[1].matched ? in_percent(to_number(m[1]), m[2]) : in_percent(to_number(m[3]), m[4]));
  });
  consume(text, {"slip"}, no_slippage, [&](const std::smatch&) { once("slippage_pct", 0.0); });
  // "1/4 of equity", "1/5 of the acct": the share written as a fraction is the share in words.
  if (text.find('/') != std::string::npos) {
    static const std::vector<std::pair<std::regex, const char*>> fractions = [] {
      std::vector<std::pair<std::regex, const char*>> out;
      for (const auto& [denominator, words] : {std::pair<const char*, const char*>{"4", "a quarter "}, {"3", "a third "},
                                               {"5", "a fifth "}, {"10", "a tenth "}})
        out.emplace_back(std::regex(std::string(R"(\b1\s*/\s*)") + denominator +
                                    R"(\s+(?=of\s+(?:my\s+|the\s+)?(?:equity|capital|account|acct|cash)\b))"),
                         words);
      return out;
    }();
    for (const auto& [fraction, words] : fractions) text = std::regex_replace(text, fraction, words);
  }
  consume(text, {"quarter", "third", "fifth", "tenth"}, fraction_size, [&](const std::smatch& m) {
    static const std::regex risked(R"(\brisk\b)");
    if (std::regex_search(m.str(), risked))
      throw StrategyParseError("the strategy uses risk-based sizing ('risk'), which the backtest does not have");
    const std::string part = m[1].str();
    const double share = part == "quarter" ? 25.0 : part == "third" ? 100.0 / 3 : part == "fifth" ? 20.0 : 10.0;
    if (m[2].matched) {
      // The percent restating the words wins; one that says something else contradicts them.
      const double percent = to_number(m[2]);
      if (std::abs(percent - share) > share / 10 + 0.5)
        throw StrategyParseError("could not read '" + m.str() + "': the percent does not match the share in words");
      once("position_size_pct", percent);
      return;
    }
    // A third has no exact share in percent: which rounding was meant is the trader's to say.
    if (part == "third") throw StrategyParseError("could not read '" + m.str() + "': write the share in percent, e.g. '33%'");
    once("position_size_pct", share);
  });
  // "Each trade takes 25% of a $200,000 account", "every position gets 10% of the equity": the share of
  // each trade, said of the trade.
  static const std::regex trade_takes(
      R"(\b(?:each|every)\s+(?:trade|position)\s+(?:takes|gets|uses|is)\s+)" NUM R"(\s*%(?:\s+of\s+(?:(?:the|my)\s+)?(?:equity|capital|account|portfolio|cash)\b|\s+of\s+(?:the|my|an?)\b(?=\s*\$))?)");
  consume(text, {"each", "every"}, trade_takes, [&](const std::smatch& m) { once("position_size_pct", to_number(m[1])); });
  consume(text, {"%"}, share_per_trade, [&](const std::smatch& m) {
    static const std::regex said_of_loss(R"(\b(lose|losing|loss|risk|risks|risking|risked)\b[^.;]*$)");
    const std::string before(m.prefix().first, m.prefix().second);
    if (std::regex_search(before, said_of_loss))
      throw StrategyParseError("the strategy uses risk-based sizing, which the backtest does not have");
    once("position_size_pct", to_number(m[1]));
    // Blanked here, but the punctuation before the share still parts the phrases.
    const std::string words = m.str();
    const auto at = static_cast<std::size_t>(m[0].first - text.cbegin());
    blank(text, at, words.size());
    if (!words.empty() && std::string(".,;:(").find(words[0]) != std::string::npos) text[at] = words[0];
    return false;
  });
  consume(text, {"%"}, percent_size, [&](const std::smatch& m) {
    // "not lose more than 2% of my account on a trade" sizes by risk, not by a share of the equity.
    static const std::regex said_of_loss(R"(\b(lose|losing|loss|risk|risks|risking|risked)\b[^.;]*$)");
    std::smatch loss;
    const std::string before(m.prefix().first, m.prefix().second);
    if (std::regex_search(before, loss, said_of_loss))
      throw StrategyParseError("the strategy uses risk-based sizing ('" + loss[1].str() + "'), which the backtest does not have");
    once("position_size_pct", to_number(first_of(m, {1, 2})));
  });
  // "long only", "short-only", "only longs.", "no shorting": the side said on its own, which the rules must keep.
  static const std::regex one_side(
      R"(\b(long|short)s?[- ]only\b(?=\s*(?:[.,;!)]|$)|\s+(?:strategy|system|approach|version|setup|basis|account|trades|positions|on)\b)|\bonly\s+(long|short)s?(?:\s+(?:trades|positions))?(?=\s*(?:[.,;:!]|$))|\bno\s+(short)(?:s|ing|\s+(?:trades|positions|selling))\b)");
  consume(text, {"only", "no short"}, one_side, [&](const std::smatch& m) {
    const std::string side = first_of(m, {1, 2, 3});
    once("direction", json::string(m[3].matched ? std::string("long") : side));
  });
  consume(text, {"half"}, half_size, [&](const std::smatch&) { once("position_size_pct", 50.0); });
  // "since I never go all in": no trade takes the whole account, which the size given must then say.
  static const std::regex never_all_in(
      R"((?:\b(?:since|because|as)\s+)?\b(?:i|we)\s+(?:never|don't|do\s+not)\s+(?:go|put\s+it)\s+all[- ]in\b)");
  bool not_all_in = false;
  consume(text, {"all"}, never_all_in, [&](const std::smatch&) { not_all_in = true; });
  consume(text, {"all"}, all_in, [&](const std::smatch&) { once("position_size_pct", 100.0); });
  // "I put the full amount in each trade", "use the whole account": every trade takes all the equity.
  static const std::regex whole_account(
      R"((?:\b(?:i\s+)?(?:put|use|invest|trade|commit|allocate)\s+)(?:the\s+|my\s+)?(?:full|whole|entire)\s+(?:amount|account|balance|equity|capital|bankroll)(?:\s+(?:in|on|into|per|for)\s+(?:each|every|a|the)\s+(?:trade|position))?)");
  consume(text, {"full", "whole", "entire"}, whole_account, [&](const std::smatch&) { once("position_size_pct", 100.0); });
  // "qty 100", "quantity: 250": a count of shares, as order tickets label it.
  static const std::regex quantity(R"(\b(?:qty|quantity)\s*[:=]?\s*(\d{1,3}(?:,\d{3})+|\d+)\b(?!\s*(?:%|k\b|\.\d))(?:\s*(?:shares?|shs))?)");
  consume(text, {"qty", "quantity"}, quantity, [&](const std::smatch& m) { once("position_size_shares", to_number(m[1])); });
  consume(text, {"share", "shs", "sh"}, shares, [&](const std::smatch& m) {
    // "2k shares": thousands; a count of shares is whole.
    const double count = to_number(m[1]) * (m[2].matched ? 1e3 : 1.0);
    if (count != static_cast<double>(static_cast<long long>(count)) || count < 1)
      throw StrategyParseError("could not read '" + m.str() + "': a count of shares is a whole number");
    once("position_size_shares", count);
  });
  consume(text, {"capital", "cash", "balance", "account", "acct", "equity", "start"}, capital, [&](const std::smatch& m) {
    double amount = to_number(first_of(m, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21}));
    const std::string scale = first_of(m, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22});
    if (scale == "k") amount *= 1e3;
    if (scale == "m") amount *= 1e6;
    once("initial_capital", amount);
  });
  // "my account is about 30k", "the account is roughly $25,000": the account's size said loosely.
  static const std::regex loose_capital(
      R"(\b(?:my\s+|the\s+)?(?:account|capital|acct)(?:\s+size)?\s+is\s+)" ABOUT R"((?:\$\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\b|(\d+(?:\.\d+)?)\s*(k|m)\b))");
  consume(text, {"account", "capital", "acct"}, loose_capital, [&](const std::smatch& m) {
    double amount = to_number(first_of(m, {1, 3}));
    const std::string scale = first_of(m, {2, 4});
    if (scale == "k") amount *= 1e3;
    if (scale == "m") amount *= 1e6;
    once("initial_capital", amount);
  });
  // "I run a small account ($15,000)", "I have 15k to start with", "we've got like $40,000 to play with",
  // "I have $8,000 in the account", "we have $75,000 and ...": the account the writer trades, said of
  // themselves, in dollars or thousands, ending the phrase or said to be what they trade with.
  static const std::regex own_account(
      R"(\b(?:i\s+(?:run|have|trade|use)\s+)?(?:a|an|my)\s+(?:(?:small|smallish|tiny|little|modest|large|big)\s+)?(?:account|acct)\s*\(\s*(?:\$\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?|(\d+(?:\.\d+)?)\s*(k|m))\s*\))"
      R"(|\b(?:i|we)(?:\s+(?:only|just|still|already))?(?:(?:'ve|\s+have)(?:\s+(?:only|just))?(?:\s+got)?|\s+got)\s+(?:(?:about|around|roughly|approximately|like|maybe|only|just|~)\s*)*(?:\$\s*(\d[\d,]*(?:\.\d+)?)(?![.,]?\d)\s*(k|m)?|(\d+(?:\.\d+)?)\s*(k|m))\b)"
      R"((?:\s+(?:to\s+(?:start|begin|trade|work|play|invest|test)(?:\s+with)?|in\s+(?:the|my|our|a)\s+(?:(?:brokerage|trading)\s+)?(?:account|acct))\b|(?=\s*(?:[.,;!)]|\band\b|$))))");
  consume(text, {"account", "acct", "have", "got"}, own_account, [&](const std::smatch& m) {
    double amount = to_number(first_of(m, {1, 3, 5, 7}));
    const std::string scale = first_of(m, {2, 4, 6, 8});
    if (scale == "k") amount *= 1e3;
    if (scale == "m") amount *= 1e6;
    once("initial_capital", amount);
  });
  // "I'd put in $200,000", "I'll put 20k into the account": the money put into the account (an amount put "in each trade" is no account).
  static const std::regex put_in(
      R"(\b(?:i'd|i\s+would|i'll|i\s+will|i)\s+(?:put|invest|deposit)\s+(?:in\s+)?(?:\$\s*(\d[\d,]*(?:\.\d+)?)(?:\s*(k|m)\b)?|(\d+(?:\.\d+)?)\s*(k|m)\b)(?:\s+(?:in|into)\s+(?:the|my)\s+(?:account|acct)\b|(?!\s*(?:in|on|per|into|for|a)\s+(?:each|every|a|the|it|trade|position))))");
  consume(text, {"put", "invest", "deposit"}, put_in, [&](const std::smatch& m) {
    double amount = to_number(first_of(m, {1, 3}));
    const std::string scale = first_of(m, {2, 4});
    if (scale == "k") amount *= 1e3;
    if (scale == "m") amount *= 1e6;
    once("initial_capital", amount);
  });
  // "... and use all of it": every trade takes all the equity.
  static const std::regex all_of_it(R"((?:\band\s+)?\b(?:use|put\s+in|invest|trade)\s+all\s+of\s+it\b)");
  consume(text, {"all of it"}, all_of_it, [&](const std::smatch&) { once("position_size_pct", 100.0); });
  // "Account 25,000", "capital: 50000": an amount of a thousand or more beside the account's name.
  static const std::regex plain_capital(
      R"(\b(?:(?:initial|starting)\s+)?(?:capital|account(?:\s+size)?|acct|balance|bankroll)\s*(?:of|:|=|is)?\s*(\d{1,3}(?:,\d{3})+(?:\.\d+)?|\d{4,}(?:\.\d+)?)\b(?!\s*(?:%|shares?|shs|bars?|days?|[.,]\d)))");
  consume(text, {"capital", "account", "acct", "balance", "bankroll"}, plain_capital,
          [&](const std::smatch& m) { once("initial_capital", to_number(m[1])); });
  // "50k in the account", "with $25k" ending a phrase: the money the account starts with.
  static const std::regex in_account(
      R"((?:\$\s*)?(\d+(?:\.\d+)?)\s*(k|m)\s+in\s+(?:the|my)\s+(?:account|acct)\b|\bwith\s+(?:\$\s*)?(\d+(?:\.\d+)?)\s*(k)\b(?=\s*(?:[.,;]|$)))");
  consume(text, {"k"}, in_account, [&](const std::smatch& m) {
    once("initial_capital", to_number(first_of(m, {1, 3})) * (first_of(m, {2, 4}) == "m" ? 1e6 : 1e3));
  });
  // "20k, $2/trade": an amount in thousands standing as a phrase of its own is the account.
  // The punctuation around it stays: it still parts the phrases.
  // "$50k", "$ 200 k", "$1.5m": in dollars too.
  // "about 20k", "use $10k, which is my whole account", "with $20,000." too.
  static const std::regex thousands(
      R"((?:^|[.,;:]|\b(?:use|using|with)\b)\s*((?:(?:about|around|roughly|approximately|~)\s*)?(?:(?:\$\s*)?(\d+(?:\.\d+)?)\s*k|\$\s*(\d+(?:\.\d+)?)\s*m|\$\s*(\d{1,3}(?:,\d{3})+|\d{4,}))\b(?:\s*,?\s*which\s+is\s+(?:my|the)\s+(?:whole|entire|total|full)\s+(?:test\s+)?(?:account|acct|capital|bankroll))?)(?=\s*(?:[.,;]|$)))");
  consume(text, {"k", "m", "$"}, thousands, [&](const std::smatch& m) {
    once("initial_capital", m[2].matched ? to_number(m[2]) * 1e3 : m[3].matched ? to_number(m[3]) * 1e6 : to_number(m[4]));
    blank(text, static_cast<std::size_t>(m[1].first - text.cbegin()), static_cast<std::size_t>(m.length(1)));
    return false;
  });
  // "25k start", "$30k to start": the amount, then that the backtest starts with it, as a phrase of its own.
  static const std::regex amount_then_start(
      R"((?:^|[.,;:]|\b(?:and|with)\b)\s*(?:\$\s*(\d+(?:\.\d+)?)\s*(k|m)?|(\d+(?:\.\d+)?)\s*(k|m))\s+(?:to\s+)?start(?:ing)?(?:\s+(?:capital|balance|equity|account|acct))?(?=\s*(?:[.,;!]|$)))");
  consume(text, {"start"}, amount_then_start, [&](const std::smatch& m) {
    double amount = to_number(first_of(m, {1, 3}));
    const std::string scale = first_of(m, {2, 4});
    if (scale == "k") amount *= 1e3;
    if (scale == "m") amount *= 1e6;
    once("initial_capital", amount);
  });
  if (not_all_in && !out.contains("position_size_shares") &&
      (!out.contains("position_size_pct") || out.at("position_size_pct") == json::value(100.0)))
    throw StrategyParseError("the prompt says no trade goes all in, but gives no smaller position size: write it, e.g. '50% of equity per trade'");
}

void read_bar_settings(std::string& text, const std::string& timeframe, json::object& out) {
#define UNIT R"((?:trading\s+)?(bars?|candles?|days?|sessions?|weeks?|months?|hours?|hrs?|minutes?|mins?))"
#define UPTO R"((?:up\s+to\s+|at\s+most\s+|a\s+maximum\s+of\s+|max(?:imum)?\s+|(?:no|not)?\s*(?:more|longer)\s+than\s+|exactly\s+)?)"
  // "exit after 10 bars", "6 bars later", "hold each trade for 5 days", "a holding
  // period of 5 days", "a 10-bar time stop": a holding time, however it is said.
  static const std::regex time_exit(
      R"((?:\band\s+)?(?:\b(?:time\s+exit|exit|sell|cover|close(?:\s+(?:the|each|every)\s+(?:trade|position))?|get(?:ting)?\s+out|bail(?:ing)?\s+out|out)\s+)?)"
      R"((?:\b(?:(?:and|or)\s+)?(?:after|in)\s+)" UPTO R"((\d+)\s*)" UNIT
      R"(|\b(\d+)\s*)" UNIT R"(\s+later)"
      R"(|(?:\bafter\s+)?\b(?:hold(?:ing)?|keep(?:ing)?|stay(?:ing)?\s+in)\s+(?:(?:it|them|each|every|the|a|all|my|one|your)\s+)?(?:trades?|positions?)?\s*(?:for\s+)?)" UPTO R"((\d+)\s*)" UNIT
      R"(|\b(?:max(?:imum)?\s+)?(?:holding|hold)\s+(?:period|time)\s*(?:of|:|=|is)?\s*)" UPTO R"((\d+)\s*)" UNIT
      R"(|\btime[- ](?:stop|exit)\s*(?:of|at|after|:|=|is)?\s*(\d+)\s*)" UNIT
      R"(|(?:\bor\s+)(\d+)\s*)" UNIT R"(\b(?:\s+later)?)"
      R"(|\b(\d+)\s*-?\s*)" UNIT R"(\s+(?:max(?:imum)?\s+)?(?:holding\s+(?:period|time)|hold|time[- ](?:stop|exit)))"
      // "cap each trade at 26 weeks", "limit the holding time to 5 days".
      R"(|\b(?:cap|limit)\s+(?:(?:each|every|the|a|my)\s+)?(?:trades?|positions?|holding\s+(?:period|time)|holds?)\s+(?:at|to)\s+)" UPTO R"((\d+)\s*)" UNIT
      // "4 bar exit": in bars only, since "a 20-day exit" is also the exit on a 20-day low.
      R"(|\b(\d+)\s*-?\s*(bars?|candles?)\s+exit\b)"
      // "I just give it 10 bars and close it", "give each trade 5 days".
      R"(|\bgive\s+(?:it|them|each\s+trade|every\s+trade|the\s+trade|each\s+position)\s+)" UPTO R"((\d+)\s*)" UNIT R"((?:\s+and\s+(?:then\s+)?(?:close|sell|exit|cover|get\s+out)(?:\s+(?:it|them|out))?)?)"
      R"()(?:\s*,?\s*(?:no\s+matter\s+what|whichever\s+comes\s+first|at\s+(?:the\s+)?most|at\s+the\s+latest|max(?:imum)?\b))?)");
#undef UNIT
#undef UPTO

  const auto once = [&out](const char* field, json::value value) { set_once(out, field, std::move(value)); };
  read_atr_length(text, timeframe, out);
  // "hold 5d", "exit after 3 d": a holding time in days, cut short ("a 5d high" stays a length).
  static const std::regex days_cut_short(R"(\b((?:hold(?:ing)?|keep|after)(?:\s+(?:it|them))?(?:\s+for)?(?:\s+(?:max(?:imum)?|up\s+to|at\s+most))?\s+\d+)\s*d\b(?!\s*(?:-|high|low|sma|ema|ma\b|rsi|atr|avg|average|moving)))");
  if (text.find("hold") != std::string::npos || text.find("keep") != std::string::npos || text.find("after") != std::string::npos)
    text = std::regex_replace(text, days_cut_short, "$1 days");
  // "exit 3 bars", "exit: 12 bars", "out 6 candles", and "max 15 bars" or "12 bars max" as a phrase of its own:
  // chat shorthand for a holding time in bars.
  static const std::regex exit_bars(
      R"(\b(?:exit|out)\s*[:=]?\s+(\d+)\s*(?:bars?|candles?)\b(?!\s*(?:ago|later|high|low)))"
      R"(|(?:^|[.,;:])\s*(?:max(?:imum)?\s+(\d+)\s*(?:bars?|candles?)|(\d+)\s*(?:bars?|candles?)\s+max(?:imum)?)(?=\s*(?:[.,;]|$)))");
  consume(text, {"bar", "candle"}, exit_bars, [&](const std::smatch& m) {
    const int bars = std::stoi(first_of(m, {1, 2, 3}));
    if (bars < 1) throw StrategyParseError("a holding time must be at least one bar");
    once("exit_after_bars", bars);
  });
  // "sell the next day", "exit at the close of the next bar", "out on the following session's close":
  // one bar held. At the next open is another fill than the engine's, and is left to be refused.
  static const std::regex next_bar(
      R"(\b(?:sell|exit|get\s+out|close(?:\s+(?:it|the\s+(?:trade|position)))?|cover|out)\s+(?:(?:at|on)\s+)?(?:the\s+)?)"
      R"((?:close\s+of\s+the\s+)?(?:next|following)\s+(day|bar|candle|session)(?:'s\s+close)?\b(?!'s|\s+(?:at\s+the\s+)?open))");
  consume(text, {"next", "following"}, next_bar, [&](const std::smatch& m) {
    if ((m[1] == "day" || m[1] == "session") && timeframe != "1 day")
      throw StrategyParseError("'" + m.str() + "' on '" + timeframe + "' bars is not one bar");
    once("exit_after_bars", 1);
  });
  consume(text, time_exit, [&](const std::smatch& m) {
    // "after 12 days at least" is a least holding time, which the backtest does not have.
    static const std::regex at_least(R"(^\s*,?\s*(?:at\s+(?:the\s+)?least|minimum|min)\b)");
    if (std::regex_search(m.suffix().first, m.suffix().second, at_least))
      throw StrategyParseError("could not read '" + m.str() + " at least': a least holding time is not an exit the backtest has");
    const int count = std::stoi(first_of(m, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    const std::string unit = first_of(m, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20});
    // A holding time in days is a number of bars only on daily bars (a session
    // of intraday bars has no fixed count); in minutes or hours, only when the
    // bars divide it.
    const std::optional<int> bars = bars_in(count, unit, timeframe);
    if (!bars)
      throw StrategyParseError("a holding time of " + std::to_string(count) + " " + unit + " on '" + timeframe +
                               "' bars is not a number of bars");
    if (*bars < 1) throw StrategyParseError("a holding time must be at least one bar");
    once("exit_after_bars", *bars);
    // "exit after 5 bars or RSI >= 50": the exit verb goes on with the other way out.
    static const std::regex role_first(R"(^(?:and\s+)?(?:exit|sell|cover|close|get(?:ting)?\s+out|out)\s+)");
    // Only before a condition: "..., or earlier if I hit the stop" is the stop, read on its own.
    static const std::regex or_after(
        R"(^\s*,?\s*or\s+(?!(?:earlier|sooner|before|first|at|by|with|stop|target|sl|tp|trail\w*)\b|(?:if|when|once)\s+(?:i|we|my)\b|(?:a|the|my)\s+(?:\d|stop|target|trail)))");
    std::smatch role;
    const std::string words = m.str();
    if (!std::regex_search(m.suffix().first, m.suffix().second, or_after) || !std::regex_search(words, role, role_first))
      return true;
    const auto at = static_cast<std::size_t>(m.position(0)) + static_cast<std::size_t>(role.length(0));
    blank(text, at, words.size() - static_cast<std::size_t>(role.length(0)));
    return false;
  });
}

#undef LEAD
#undef NUM
#undef COST_UNIT
#undef ABOUT
#undef EVERY_TRADE
#undef BROKER
#undef PER_FILL

}  // namespace vantrel::prompt
