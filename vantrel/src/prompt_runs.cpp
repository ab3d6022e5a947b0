// Runs of closes: "3 higher closes in a row", "closes lower three days in a
// row", "four consecutive down days", written out as the comparisons they
// stand for: each close against the one before, back to the first of the run.
#include <regex>
#include <string>

#include "prompt_parts.hpp"
#include "prompt_words.hpp"

namespace vantrel::prompt {

namespace {

int count_of(const std::string& word) {
  static const char* const words[] = {"two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  for (int n = 0; n < 9; ++n)
    if (word == words[n]) return n + 2;
  return word.find_first_not_of("0123456789") == std::string::npos && word.size() <= 2 ? std::stoi(word) : 0;
}

// The unit the shifts are written in: days (weeks, months) are bars of that size only.
std::string shift_unit(const std::string& unit) {
  if (unit == "days" || unit == "sessions") return "days";
  if (unit == "weeks" || unit == "months") return unit;
  return "bars";
}

// A value whose own "close" a run could be: a run is said of the price, never of an indicator.
bool said_of_indicator(const std::string& before) {
  static const std::regex indicator(R"((?:rsi|macd|sma|ema|ma|atr|band|bb|histogram|hist|line|average|signal|\d|\))\s*$)");
  return std::regex_search(before, indicator);
}

// "(each close > the one before)", ", meaning each close is below the previous day's close": a
// restatement of one step of the run, which adds nothing when it goes the run's way.
const char* const restated =
    R"((\s*\(\s*|\s*,?\s*(?:meaning|i\.e\.?|that\s+is)\s*,?\s*)(?:that\s+)?(?:each|every)\s+(?:day's\s+)?(?:close|day|bar|one|session)\s+)"
    R"((?:is\s+|was\s+|closes\s+|closed\s+)?(below|under|lower(?:\s+than)?|<|above|over|higher(?:\s+than)?|>)\s+(?:the\s+|its\s+)?)"
    R"((?:one\s+before(?:\s+it)?|(?:previous|prior|preceding)\s+(?:one|close|day's\s+close|bar's\s+close|day|bar)|)"
    R"(close\s+(?:before(?:\s+it)?|the\s+day\s+before)|day\s+before|bar\s+before|yesterday's(?:\s+close)?)(\s*\))?)";

std::string chain(int count, bool up, const std::string& unit) {
  const std::string op = up ? " > " : " < ";
  const auto close = [&](int back) { return back == 0 ? std::string("close") : "close " + std::to_string(back) + " " + unit + " ago"; };
  std::string out;
  for (int k = 0; k < count; ++k) out += (k ? " and " : " ") + close(k) + op + close(k + 1);
  return out + " ";
}

}  // namespace

std::string spelled_runs(const std::string& text) {
  if (text.find("row") == std::string::npos && text.find("consecutive") == std::string::npos &&
      text.find("straight") == std::string::npos && text.find("successive") == std::string::npos &&
      text.find("running") == std::string::npos)
    return text;
  static const std::string count = R"((\d{1,2}|two|three|four|five|six|seven|eight|nine|ten))";
  // "3 higher closes in a row", "four consecutive down days", "3 straight up closes".
  static const std::regex counted(R"(\b)" + count +
                                  R"(\s+(?:(consecutive|straight|successive)\s+)?(higher|lower|up|down)\s+(closes|days|bars|sessions|weeks|months)\b(\s+in\s+a\s+row)?)" +
                                  "(?:" + restated + ")?");
  // "it closes lower three days in a row", "closed higher for 4 straight sessions".
  static const std::regex closing(R"(\b(?:(?:it|price|the\s+price|the\s+stock|the\s+close|stock)\s+)?(?:has\s+)?(?:closes|closed|close|closing)\s+(higher|lower|up|down)\s+(?:for\s+)?)" +
                                  count +
                                  R"(\s+(?:(consecutive|straight|successive)\s+)?(days|bars|sessions|weeks|months|times)\b(\s+in\s+a\s+row|\s+straight|\s+running)?)" +
                                  "(?:" + restated + ")?");
  // "the close has fallen for three consecutive sessions", "it rose 4 days in a row": the same, said by its move.
  static const std::regex moving(R"(\b(?:(?:it|price|the\s+price|the\s+stock|the\s+close|stock)\s+)?(?:has\s+)?(fallen|dropped|declined|fell|falls|drops|declines|risen|rose|rises|gained|gains|climbed|climbs|rallied|rallies)\s+(?:for\s+)?)" +
                                 count +
                                 R"(\s+(?:(consecutive|straight|successive)\s+)?(days|bars|sessions|weeks|months|times)\b(\s+in\s+a\s+row|\s+straight|\s+running)?)" +
                                 "(?:" + restated + ")?");
  std::string out = text;
  for (const std::regex* form_of : {&counted, &closing, &moving}) {
    const bool counted_form = form_of == &counted;
    const std::regex& form = *form_of;
    std::string next;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), form); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      const int n = count_of(m[counted_form ? 1 : 2].str());
      const std::string way = m[counted_form ? 3 : 1].str(), unit = m[4].str();
      const bool in_a_row = m[counted_form ? 2 : 3].matched || m[5].matched;
      const bool up = in(way, {"higher", "up", "risen", "rose", "rises", "gained", "gains", "climbed", "climbs", "rallied", "rallies"});
      // The restatement must go the run's way and close its parenthesis.
      bool restatement_fits = true;
      if (m[6].matched) {
        const std::string said = m[7].str();
        const bool said_up = said.rfind("above", 0) == 0 || said.rfind("over", 0) == 0 || said.rfind("higher", 0) == 0 || said == ">";
        restatement_fits = said_up == up && (m[6].str().find('(') == std::string::npos) == !m[8].matched;
      }
      const std::string before = out.substr(0, static_cast<std::size_t>(m.position(0)));
      if (n < 2 || n > 20 || !in_a_row || !restatement_fits || said_of_indicator(before)) continue;
      // "buy after 3 down days in a row", "when there are 2 up days in a row": the run is a state of
      // the bar it ends on, so "after" is "when".
      static const std::regex lead_in(R"(\b(?:(after|following)|there\s+(?:are|were|have\s+been))\s+$)");
      std::smatch lead;
      std::size_t from = static_cast<std::size_t>(m.position(0));
      std::string said = chain(n, up, shift_unit(unit));
      if (std::regex_search(before, lead, lead_in) && static_cast<std::size_t>(lead.position(0)) >= last) {
        from = static_cast<std::size_t>(lead.position(0));
        if (lead[1].matched) said = " when" + said;
      }
      next += out.substr(last, from - last) + said;
      last = static_cast<std::size_t>(m.position(0) + m.length(0));
    }
    out = next + out.substr(last);
  }
  return out;
}

}  // namespace vantrel::prompt
