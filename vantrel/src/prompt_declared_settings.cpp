// Indicator settings said apart from the rules ("macd crosses signal up -> buy ... std settings
// 12/26/9", "Bollinger bands? I use 20 periods and 2 standard deviations", "bb(20, 2): close > upper"):
// the settings are those of every mention of that indicator without settings of its own, before or
// after them. Two different settings for one indicator are refused: which mention meant which cannot
// be told.
#include <boost/json/object.hpp>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "prompt_parts.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace vantrel::prompt {

namespace {

struct Span {
  std::size_t at, length;
};

// The settings one indicator is written with: its mentions' own, and those said apart.
struct Declared {
  std::set<std::string> own;       // "(12, 26, 9)" as written beside a mention, made uniform
  std::string apart;               // the settings said apart, made uniform, or ""
  std::vector<Span> declarations;  // where they were said apart, to be blanked
};

std::string uniform(const std::vector<std::string>& numbers) {
  std::string out = "(";
  for (const std::string& n : numbers) {
    if (out.size() > 1) out.append(", ");
    out.append(n);
  }
  out.push_back(')');
  return out;
}

// "1.0" and "1" are one width, "2.50" and "2.5" too.
std::string number_text(const std::string& n) {
  std::string out = n;
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

void collect(const std::string& text, const std::regex& pattern, std::initializer_list<int> groups,
             std::set<std::string>& into, std::vector<Span>* spans = nullptr) {
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    std::vector<std::string> numbers;
    for (int g : groups)
      if ((*it)[g].matched) numbers.push_back(number_text((*it)[g].str()));
    into.insert(uniform(numbers));
    if (spans) spans->push_back({static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0))});
  }
}

// The settings said apart, when the mentions' own agree with them. Said with one mention only ("buy
// when the MACD histogram crosses above zero, with MACD settings 8, 17, 9"), they are every
// mention's, before it too: one strategy's MACD is one MACD. "" when nothing decides.
std::string settings_for_all(const Declared& d, const char* indicator) {
  if (d.apart.empty()) return d.own.size() == 1 ? *d.own.begin() : "";
  std::set<std::string> all = d.own;
  all.insert(d.apart);
  if (all.size() > 1 && !d.apart.empty()) {
    std::string list;
    for (const std::string& s : all) {
    if (!list.empty()) list.append(" and ");
    list.append(s);
  }
    throw StrategyParseError(std::string("two different settings for the ") + indicator + ": " + list +
                             " (say which rule uses which)");
  }
  return d.apart;
}

// The numbers of "(12, 26, 9)", in order.
std::vector<double> numbers_of(const std::string& settings) {
  static const std::regex number(R"(\d+(?:\.\d+)?)");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(settings.begin(), settings.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod(it->str()));
  return out;
}

void blank_all(std::string& text, const std::vector<Span>& spans) {
  for (const Span& s : spans) blank(text, s.at, s.length);
}

void macd_settings(std::string& text, boost::json::object& out) {
  if (text.find("macd") == std::string::npos) return;
  Declared d;
  static const std::regex own(R"(\bmacd\s*\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)|\bmacd\s+(\d+)\s*[/,]\s*(\d+)\s*[/,]\s*(\d+)\b)");
  collect(text, own, {1, 2, 3, 4, 5, 6}, d.own);
  // "std settings 12/26/9", "settings: 8, 17, 9", "params 5/35/5": three lengths named as settings, in a
  // phrase of their own.
  static const std::regex apart(
      R"((?:^|[.;,:(]|\b(?:with|using|use|and))\s*(?:(?:the|my|its)\s+)?(?:(?:std|standard|default|usual|normal|typical)\s+)?(?:settings?|params?|parameters?|lengths?|inputs?)\s*(?:are|is|of|:|=)?\s*\(?\s*(\d+)\s*[,/]\s*(\d+)\s*(?:[,/]\s*|,?\s*and\s+)(\d+)\s*\)?(?=\s*(?:[.;,:)]|$)))");
#define LENGTHS R"(\(?\s*(\d+)\s*[,/]\s*(\d+)\s*[,/]\s*(\d+)\s*\)?)"
#define FINE R"((?:\s+(?:are|is|seem|look)\s+(?:fine|ok|okay|good))?(?=\s*(?:[.;,:)]|$)))"
  // "macd 12,26,9", "Default MACD settings (12, 26, 9) are fine.": the indicator and its three lengths in
  // a phrase of their own, after the rules.
  static const std::regex named_apart(
      R"((?:(?:^|[.;,:(])\s*(?:(?:i\s+)?(?:use|using)\s+(?:an?\s+)?)?|\band\s+(?:i\s+)?(?:use|using)\s+(?:an?\s+)?)(?:(?:the|my|its)\s+)?(?:(?:std|standard|default|usual|normal|typical)\s+)?macd\s*(?:(?:settings?|params?|parameters?|lengths?|inputs?)\s*)?(?:are|is|of|:|=)?\s*)" LENGTHS FINE);
  // ", standard 12 26 9." after the MACD's rule: the usual lengths, called so, in a phrase of their own.
  static const std::regex called_usual(
      R"((?:^|[.;,:(])\s*(?:the\s+)?(?:std|standard|default|usual|normal|typical)\s+(\d+)\s*[,/ ]\s*(\d+)\s*(?:[,/ ]\s*|,?\s*and\s+)(\d+)(?=\s*(?:[.;,)]|$)))");
  // "(12/26/9)" as a sentence of its own, "(standard 12/26/9)" after the signal line: three lengths in
  // parentheses, with nothing else in them but what says they are the usual ones.
  static const std::regex in_parentheses(
      R"((?:^|[.;:]\s*)\(\s*(\d+)\s*[,/]\s*(\d+)\s*[,/]\s*(\d+)\s*\)(?=\s*(?:[.;]|$))|\(\s*(?:std|standard|default|usual|normal|typical)\s+(?:(?:settings?|params?)\s*:?\s*)?(\d+)\s*[,/]\s*(\d+)\s*[,/]\s*(\d+)\s*\))");
#undef FINE
#undef LENGTHS
  std::set<std::string> said;
  // "EMA settings 10/20/50", "the averages' lengths: 10, 20, 50": three lengths of other indicators.
  static const std::regex other_before(R"(\b(?:ema|emas|sma|smas|averages?|moving|rsi|atr|bollinger|bb|bands?)\W*(?:\w+\W*)?$)");
  for (const std::regex* pattern : {&apart, &named_apart, &in_parentheses, &called_usual})
    for (auto it = std::sregex_iterator(text.begin(), text.end(), *pattern); it != std::sregex_iterator(); ++it) {
      const auto at = static_cast<std::size_t>(it->position(0));
      const std::string before = text.substr(at > 24 ? at - 24 : 0, at > 24 ? 24 : at) + it->str().substr(0, 1);
      if (pattern != &named_apart && std::regex_search(before, other_before)) continue;
      // The punctuation before a declaration still ends the phrase before it; a parenthesis of its own
      // goes with it.
      const std::size_t start =
          pattern == &in_parentheses ? text.find('(', at) : at + (std::string(".;,:(").find(text[at]) != std::string::npos);
      const std::size_t end = at + static_cast<std::size_t>(it->length(0));
      // "macd(8,17,9) crosses ...": lengths in parentheses are said apart only with both of them.
      const std::string said_here = it->str();
      if (std::count(said_here.begin(), said_here.end(), '(') != std::count(said_here.begin(), said_here.end(), ')')) continue;
      // "MACD settings are 8, 17, 9" names a MACD only when a rule uses one.
      if (pattern == &named_apart || pattern == &called_usual) {
        std::string rest = text;
        blank(rest, start, end - start);
        if (rest.find("macd") == std::string::npos) continue;
      }
      const int first = (*it)[1].matched ? 1 : 4;
      said.insert(uniform({(*it)[first].str(), (*it)[first + 1].str(), (*it)[first + 2].str()}));
      d.declarations.push_back({start, end - start});
    }
  // "MACD with fast 8, slow 21, signal 5", "fast 8 / slow 21 / signal 5": each length by its name.
  static const std::regex named(
      R"((?:\bmacd\s+(?:(?:with|using)\s+)?(?:(?:settings?|params?|parameters?)\s*[:=]?\s*)?|(?:^|[.;,:(])\s*)fast\s*(?:length|period|ema)?\s*[:=]?\s*(\d+)\s*[,/]?\s*(?:and\s+)?slow\s*(?:length|period|ema)?\s*[:=]?\s*(\d+)\s*[,/]?\s*(?:and\s+)?signal\s*(?:length|period|line)?\s*[:=]?\s*(\d+)(?=\s*(?:[.;,)]|$)))");
  const std::size_t before_named = d.declarations.size();
  collect(text, named, {1, 2, 3}, said, &d.declarations);
  for (std::size_t i = before_named; i < d.declarations.size(); ++i)
    if (std::string(".;,:(").find(text[d.declarations[i].at]) != std::string::npos)
      ++d.declarations[i].at, --d.declarations[i].length;
  if (said.size() > 1) throw StrategyParseError("two different settings for the MACD said apart from the rules");
  if (!said.empty()) d.apart = *said.begin();
  const std::string settings = settings_for_all(d, "MACD");
  if (settings.empty()) return;
  blank_all(text, d.declarations);
  const std::vector<double> lengths = numbers_of(settings);
  out["macd"] = boost::json::object{{"fast", static_cast<int>(lengths[0])},
                                    {"slow", static_cast<int>(lengths[1])},
                                    {"signal", static_cast<int>(lengths[2])}};
}

void band_settings(std::string& text, boost::json::object& out) {
  if (text.find("band") == std::string::npos && text.find("bb") == std::string::npos &&
      text.find("bollinger") == std::string::npos)
    return;
  Declared d;
  static const std::regex own(R"(\b(?:band|bands|bb)\s*\(\s*(\d+)\s*,\s*(\d+(?:\.\d+)?)\s*\))");
  collect(text, own, {1, 2}, d.own);
#define DEVIATIONS R"([- ]?(?:standard\s+deviations?|std\.?\s*devs?|stdevs?|std|sd|sigmas?|deviations?))"
#define PERIODS R"([- ]?(?:periods?|bars?|days?)(?:\s+(?:lookback|length|window|period|settings?))?)"
  // "I use 20 periods and 2 standard deviations", "2.5 standard deviation setting on the standard 20 period":
  // the bands' length and width in a phrase of their own, either first.
  static const std::regex apart(
      R"((?:^|[.;,:(?!]|\b(?:i\s+use|use|using|with|and|at))\s*(?:(?:the|a|my)\s+)?(?:(?:standard|default|usual)\s+)?(?:(\d+))" PERIODS
      R"(\s*(?:,|and|with|x)?\s*(?:a\s+)?(\d+(?:\.\d+)?))" DEVIATIONS R"((?:\s+settings?)?|(\d+(?:\.\d+)?))" DEVIATIONS
      R"((?:\s+(?:settings?|width))?\s*(?:,|and|on|with|over|of)\s+(?:the\s+|a\s+)?(?:(?:standard|default|usual)\s+)?(\d+))" PERIODS
      R"()(?=\s*(?:[.;,)?!]|$)))");
#undef DEVIATIONS
#undef PERIODS
  std::set<std::string> said;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), apart); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    said.insert(m[1].matched ? uniform({number_text(m[1]), number_text(m[2])}) : uniform({number_text(m[4]), number_text(m[3])}));
    d.declarations.push_back({static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0))});
  }
  // "Bollinger 20/2.5.", "BB settings: 20, 2.5": the bands' length and width named as theirs, in a phrase
  // of its own.
  static const std::regex named_as_theirs(
      R"((?:^|[.;,:(])\s*(?:bollinger(?:\s+bands?)?|bb)\s*(?:(?:settings?|params?|parameters?)\s*)?[:=]?\s*\(?\s*(\d+)\s*[,/]\s*(\d+(?:\.\d+)?)\s*\)?(?=\s*(?:[.;,)]|$)))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), named_as_theirs); it != std::sregex_iterator(); ++it) {
    said.insert(uniform({number_text((*it)[1]), number_text((*it)[2])}));
    d.declarations.push_back({static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0))});
  }
  // "bb(20, 2): close > upper -> short": the bands with their settings, as the header of the rules.
  static const std::regex header(R"((?:^|[.;,(])\s*(?:bollinger\s+band|bb)\s*\(\s*(\d+)\s*,\s*(\d+(?:\.\d+)?)\s*\)\s*:)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), header); it != std::sregex_iterator(); ++it) {
    said.insert(uniform({number_text((*it)[1]), number_text((*it)[2])}));
    d.declarations.push_back({static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0))});
  }
  if (said.size() > 1) throw StrategyParseError("two different settings for the Bollinger Bands said apart from the rules");
  if (!said.empty()) d.apart = *said.begin();
  // A header's settings were counted as the mention's own too.
  if (!d.apart.empty()) d.own.erase(d.apart);
  // Settings said apart go with bands named somewhere; without such a name they are a number to read.
  static const std::regex named(R"(\b(?:bollinger|bands?|bb)\b)");
  std::string without_declarations = text;
  for (const Span& s : d.declarations) blank(without_declarations, s.at, s.length);
  const bool header_said = std::regex_search(text, header);
  if (!d.apart.empty() && !header_said && !std::regex_search(without_declarations, named)) return;
  const std::string settings = settings_for_all(d, "Bollinger Bands");
  if (settings.empty()) return;
  for (Span& s : d.declarations)
    if (std::string(".;,:(?!").find(text[s.at]) != std::string::npos) ++s.at, --s.length;
  blank_all(text, d.declarations);
  const std::vector<double> values = numbers_of(settings);
  out["bollinger"] = boost::json::object{{"period", static_cast<int>(values[0])}, {"width", values[1]}};
}

// "RSI length 10", "rsi period: 10", "use a 10-period RSI" in a phrase of its own: the length of every
// RSI written without one. A mention with another length of its own is refused.
void rsi_settings(std::string& text, boost::json::object& out) {
  if (text.find("rsi") == std::string::npos) return;
  static const std::regex apart(
      R"((?:^|[.;,:(]|\b(?:and|with))\s*(?:(?:the|my)\s+)?(?:(?:usual|standard|default)\s+)?rsi\s+(?:length|period|lookback|setting|len)s?\s*(?:is|of|=|:)?\s*(\d+)(?=\s*(?:[.;,)]|$))|(?:^|[.;,:(])\s*(?:i\s+)?(?:use|using)\s+(?:an?\s+)?(?:(\d+)\s*-?\s*(?:periods?|days?|bars?)?\s*rsi|rsi\s*\(?\s*(\d+)\s*\)?)(?=\s*(?:[.;,)]|$)))");
  std::set<std::string> said;
  std::vector<Span> declarations;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), apart); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    said.insert(m[1].matched ? m[1].str() : m[2].matched ? m[2].str() : m[3].str());
    declarations.push_back({static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0))});
  }
  if (said.empty()) return;
  if (said.size() > 1) throw StrategyParseError("two different RSI lengths said apart from the rules");
  for (Span& d : declarations)
    if (std::string(".;,:(").find(text[d.at]) != std::string::npos) ++d.at, --d.length;
  blank_all(text, declarations);
  // The lengths written beside the mentions that are left: "rsi(2)", "rsi 2", "rsi2", "2-period rsi".
  static const std::regex own(R"(\brsi\s*\(\s*(\d+)\s*\)|\brsi\s*(\d+)\b(?!\s*(?:%|bars?|days?|candles?))|\b(\d+)\s*-?\s*(?:periods?|days?|bars?|weeks?|hours?|minutes?)?\s*rsi\b)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), own); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::string length = m[1].matched ? m[1].str() : m[2].matched ? m[2].str() : m[3].str();
    if (length != *said.begin())
      throw StrategyParseError("two different RSI lengths: " + length + " in a rule and " + *said.begin() +
                               " said apart (say which rule uses which)");
  }
  out["rsi"] = std::stoi(*said.begin());
}

}  // namespace

void read_declared_settings(std::string& text, boost::json::object& out) {
  macd_settings(text, out);
  band_settings(text, out);
  rsi_settings(text, out);
}

}  // namespace vantrel::prompt
