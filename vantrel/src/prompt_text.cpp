// The prompt's text made uniform before it is read: lengths and levels written
// in words become digits, arrows and shorthand become the words they stand for.
#include <cctype>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "prompt_parts.hpp"

namespace vantrel::prompt {

namespace {

const std::map<std::string, int>& number_words() {
  static const std::map<std::string, int> words{
      {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}, {"five", 5}, {"six", 6}, {"seven", 7}, {"eight", 8},
      {"nine", 9}, {"ten", 10}, {"eleven", 11}, {"twelve", 12}, {"thirteen", 13}, {"fourteen", 14},
      {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19}, {"twenty", 20},
      {"thirty", 30}, {"forty", 40}, {"fifty", 50}, {"sixty", 60}, {"seventy", 70}, {"eighty", 80},
      {"ninety", 90}};
  return words;
}

int value_of(const std::string& word) {
  const auto found = number_words().find(word);
  return found == number_words().end() ? -1 : found->second;
}

// "two-hundred", "twenty-five", "fifty": a number written in words, or -1.
int read_number_words(const std::string& words) {
  static const std::regex part(R"([a-z]+)");
  int total = 0, current = 0;
  bool any = false;
  for (auto it = std::sregex_iterator(words.begin(), words.end(), part); it != std::sregex_iterator(); ++it) {
    const std::string w = it->str();
    if (w == "hundred") {
      current = (current == 0 ? 1 : current) * 100;
    } else if (w == "and") {
      continue;
    } else {
      const int v = value_of(w);
      if (v < 0) return -1;
      current += v;
    }
    any = true;
  }
  total += current;
  return any ? total : -1;
}

// "long on MACD hist turning positive (12/26/9)", "when hist turns positive (macd
// 12 26 9)", "hist > 0 on MACD 12/26/9": three lengths in parentheses, or said of the
// MACD with "on", a few words after a MACD part are its lengths, written where the
// reader takes them: "macd (12, 26, 9) hist ...".
std::string macd_lengths_after(const std::string& text) {
  static const std::regex after(
      R"(\b(macd(?:\s+(?:hist(?:ogram)?|line|signal(?:\s+line)?))?|hist(?:ogram)?)\b((?:\s+(?!macd\b)[a-z]+|\s*[<>]=?|\s*-?\d+(?:\.\d+)?){1,5}?)(?:\s*\(\s*(?:macd\s+)?(\d+)\s*(?:[,/]\s*|\s+)(\d+)\s*(?:[,/]\s*|\s+)(\d+)\s*\)|\s+(?:on|of|for)\s+(?:the\s+)?macd\s*(?:\(\s*(\d+)\s*(?:[,/]\s*|\s+)(\d+)\s*(?:[,/]\s*|\s+)(\d+)\s*\)|(\d+)\s*(?:[,/]\s*|\s+)(\d+)\s*(?:[,/]\s*|\s+)(\d+)(?!\s*[,/]?\s*\d|\.\d))))");
  if (text.find("macd") == std::string::npos && text.find("hist") == std::string::npos) return text;
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), after); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    std::string part = m[1].str();
    if (part.rfind("macd", 0) == 0) part.erase(0, 4);
    const int g = m[3].matched ? 3 : m[6].matched ? 6 : 9;  // the lengths in parentheses, or said with "on"
    out += text.substr(last, static_cast<std::size_t>(m.position(0)) - last) + "macd (" + m[g].str() + ", " +
           m[g + 1].str() + ", " + m[g + 2].str() + ") " + part + m[2].str();
    last = static_cast<std::size_t>(m.position(0) + m.length(0));
  }
  return out + text.substr(last);
}

// Whether `a` is `b` with two neighbouring letters swapped.
bool neighbours_swapped(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.compare(i + 2, std::string::npos, b, i + 2) == 0;
}

// Whether `a` becomes `b` by one letter changed, added, dropped, or two
// neighbours swapped.
bool one_slip_apart(const std::string& a, const std::string& b) {
  if (a == b) return false;
  const std::size_t la = a.size(), lb = b.size();
  if (la + 1 < lb || lb + 1 < la) return false;
  std::size_t i = 0;
  while (i < la && i < lb && a[i] == b[i]) ++i;
  if (la == lb) return a.compare(i + 1, std::string::npos, b, i + 1, std::string::npos) == 0 || neighbours_swapped(a, b);
  return la > lb ? a.compare(i + 1, std::string::npos, b, i, std::string::npos) == 0
                 : a.compare(i, std::string::npos, b, i + 1, std::string::npos) == 0;
}

// Whether `a` is `b` with one letter doubled ("bellow", "crossses") or one letter dropped after its
// first two ("abve", "undr"): the slips of a hurried hand that, in the comparison words, make no
// other word a trader writes ("blow" drops the second letter of "below", and stays unread).
bool letter_doubled_or_dropped(const std::string& a, const std::string& b) {
  if (a.size() == b.size() + 1) {
    for (std::size_t i = 1; i < a.size(); ++i)
      if (a[i] == a[i - 1] && a.compare(0, i, b, 0, i) == 0 && a.compare(i + 1, std::string::npos, b, i, std::string::npos) == 0)
        return true;
    return false;
  }
  if (a.size() + 1 != b.size()) return false;
  for (std::size_t i = 2; i < b.size(); ++i)
    if (b.compare(0, i, a, 0, i) == 0 && b.compare(i + 1, std::string::npos, a, i, std::string::npos) == 0) return true;
  return false;
}

// "tralling stop", "comission", "slipage", "proft", "clsoe": a slip of the pen in
// one of the reader's own words. Long words (six letters or more) take any one
// slip, short ones only two letters swapped, so that no other word a trader
// would write is changed; never tickers or numbers.
std::string mend_slips(const std::string& text) {
  static const char* const keywords[] = {"trailing", "commission", "commissions", "slippage", "bollinger",
                                         "exponential", "average", "moving", "histogram", "position", "target", "profit",
                                         "relative", "strength", "deviations", "standard", "previous", "length", "period", "higher",
                                         "equity", "account"};
  // Short words are mended only for two neighbouring letters swapped ("clsoe", "wehn"): a letter
  // changed, added or dropped too often makes another word ("then", "loss", "sel"). The side of a
  // trade is mended the same way ("shrot", "lnog"): no word a trader writes is those letters swapped.
  static const char* const short_keywords[] = {"close", "closes", "when", "than", "cross", "crosses", "above",
                                               "below", "under", "stop", "price", "high", "loss", "short", "long", "back",
                                               "after"};
  // The comparison words take a letter doubled or dropped too ("bellow", "crossses", "abve", "undr", "lowr").
  static const char* const comparison_words[] = {"crosses", "cross", "above", "below", "under", "lower", "upper"};
  static const std::regex word(R"([a-z]{4,})");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
    const std::string w = it->str();
    const char* mended = nullptr;
    int near = 0;
    for (const char* k : short_keywords)
      if (w == k) {
        near = 2;
        break;
      } else if (neighbours_swapped(w, k)) {
        mended = k, ++near;
      }
    for (const char* k : comparison_words) {
      if (near > 1) break;
      if (letter_doubled_or_dropped(w, k)) mended = k, ++near;
    }
    // A long keyword takes a word of five letters or more: "proft" is "profit".
    for (const char* k : keywords) {
      if (near > 1 || w.size() < 5) break;
      // "averages", "targets", "profits": the word itself, inflected.
      if (w.rfind(k, 0) == 0 || std::string(k).rfind(w, 0) == 0) {
        near = 0;
        break;
      }
      if (one_slip_apart(w, k)) mended = k, ++near;
    }
    if (near != 1) continue;
    out += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) + mended;
    last = static_cast<std::size_t>(it->position(0) + it->length(0));
  }
  out += text.substr(last);
  // Three-letter words swapped in the middle of a rule: "crosses below teh 30-week EMA". Only these,
  // which no trader writes meaning anything else.
  static const std::regex swapped_short(R"(\b(?:teh|hte)\b)");
  out = std::regex_replace(out, swapped_short, "the");
  // "exit afer 15 bars": no trader writes these meaning anything but "after".
  static const std::regex slipped_after(R"(\b(?:afer|aftr|afte)\b)");
  out = std::regex_replace(out, slipped_after, "after");
  static const std::regex swapped_and(R"(\badn\b)");
  return std::regex_replace(out, swapped_and, "and");
}

// "gap up (open > prior close)", "gaps down (open < yesterday's low)": a gap defined by its condition
// is that condition. The condition must compare the open the gap's way; a bare "gap" stays a word the
// reader does not have, and is refused.
std::string gaps_defined(const std::string& text) {
  if (text.find("gap") == std::string::npos) return text;
  // "gap up, open > yesterday's high", "if gap up: open > yday high": the name, then its condition after a
  // comma or colon, up to the end of the phrase. "full gap": a low above the prior high, the way the sign's.
  static const std::regex defined(
      R"(\b(?:a\s+)?gap(?:s|ped|ping)?\s+(up|down)\s*(?:\(\s*((?:the\s+|today'?s\s+)?open\s*(>=|<=|>|<|is\s+above|is\s+below|above|below)\s*[^()<>=]+?)\s*\)|[,:]\s*((?:the\s+|today'?s\s+)?(open|low|high)\s*(>=|<=|>|<|is\s+above|is\s+below|above|below)\s*(?:yesterday'?s|yday'?s?|the\s+prior|prior|the\s+previous|previous|prev)\s+(?:day'?s\s+|bar'?s\s+)?(?:high|low|close))(?=\s*(?:[.;,]|->|$))))");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), defined); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const bool in_parentheses = m[2].matched;
    const std::string op = in_parentheses ? m[3].str() : m[6].str();
    const bool up = op[0] == '>' || op.find("above") != std::string::npos;
    // "gap down, open > yesterday's high": the name and its condition disagree.
    if (up != (m[1].str() == "up"))
      throw StrategyParseError("could not read '" + m.str() + "': the gap's way and its condition disagree");
    // A gap up is of the open or the low, above; a gap down of the open or the high, below.
    if (!in_parentheses && m[5].str() == (up ? "high" : "low")) continue;
    out += text.substr(last, static_cast<std::size_t>(m.position(0)) - last) + " " + (in_parentheses ? m[2].str() : m[4].str()) + " ";
    last = static_cast<std::size_t>(m.position(0) + m.length(0));
  }
  out += text.substr(last);
  // "todays open > yesterdays close (gap up)": the same, the name after its condition.
  // "today's low > yesterday's high (gap up)", "low > yday high (full gap)": of the low or the high, with
  // the prior bar's price, and a full gap named without its way takes the sign's.
  static const std::regex named_after(
      R"(((?:the\s+|today'?s\s+)?(open|low|high)\s*(>=|<=|>|<|is\s+above|is\s+below|above|below)\s*[^()<>=.;,]{1,40}?)\s*\(\s*(?:a\s+|the\s+)?(?:(full)\s+gap(?:\s*-?\s*(up|down))?|gap\s*-?\s*(up|down))\s*\))");
  static const std::regex prior_bar(R"(\b(?:yesterday'?s|yday'?s?|prior|previous|prev)\b)");
  std::string named;
  last = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), named_after); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::string op = m[3].str(), of = m[2].str();
    const bool up = op[0] == '>' || op.find("above") != std::string::npos;
    const std::string way = m[6].matched ? m[6].str() : m[5].matched ? m[5].str() : up ? "up" : "down";
    if (up != (way == "up"))
      throw StrategyParseError("could not read '" + m.str() + "': the gap's way and its condition disagree");
    if (of != "open" && (of != (up ? "low" : "high") || !std::regex_search(m[1].str(), prior_bar))) continue;
    named += out.substr(last, static_cast<std::size_t>(m.position(0)) - last) + " " + m[1].str() + " ";
    last = static_cast<std::size_t>(m.position(0) + m.length(0));
  }
  return named + out.substr(last);
}

// "Rules: 1) buy when ... 2) sell when ...", "1. buy ... 2. sell ...": the numbers of a list of rules
// part them like sentences. Only numbers that count up from 1 make a list: "rsi (2) crosses" alone is
// a length, and a ")" that closes a "(" ("bb(20, 2) lower") is no number of a list.
std::string list_numbers_parted(const std::string& text) {
  struct Marker {
    std::size_t at, length;
    int number;
  };
  std::vector<Marker> markers;
  int depth = 0;
  const auto item_start = [&](std::size_t k) { return k == 0 || text[k - 1] == ' ' || text[k - 1] == '\n' || text[k - 1] == ':'; };
  for (std::size_t i = 0; i + 3 < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    // "1) buy ...", "3) 3% stop": an item opens with a word or a number.
    if (!std::isdigit(static_cast<unsigned char>(c)) || text[i + 2] != ' ' ||
        !(std::isalnum(static_cast<unsigned char>(text[i + 3])) || text[i + 3] == '$'))
      continue;
    const int number = c - '0';
    if (text[i + 1] == ')' && depth == 0 && item_start(i)) markers.push_back({i, 2, number});
    if (text[i + 1] == ')' && depth == 1 && i > 0 && text[i - 1] == '(' && item_start(i - 1)) markers.push_back({i - 1, 3, number});
    std::size_t before = i;
    while (before > 0 && text[before - 1] == ' ') --before;
    if (text[i + 1] == '.' && item_start(i) &&
        (before == 0 || text[before - 1] == ':' || text[before - 1] == '.' || text[before - 1] == '\n'))
      markers.push_back({i, 2, number});
  }
  if (markers.size() < 2) return text;
  for (std::size_t k = 0; k < markers.size(); ++k)
    if (markers[k].number != static_cast<int>(k) + 1) return text;
  std::string out;
  std::size_t last = 0;
  for (const Marker& m : markers) {
    out += text.substr(last, m.at - last) + " ; ";
    last = m.at + m.length;
  }
  return out + text.substr(last);
}

// "long when close x below ema 100 - wait no, when close x above ema 100": a condition corrected
// at once is the corrected one. Only a word that says so ("wait, no", "sorry", "scratch that")
// makes it a correction, and it replaces only the condition from its "when" or "if"; a second
// condition without one stays two, and is read or refused as such. "when RSI > 80 and close below the
// middle band... sorry, when the close falls below the middle band": a correction of one condition,
// said of the value the last condition was, replaces that condition only.
std::string corrections_applied(const std::string& text) {
  static const std::regex corrected(
      R"(\b(?:when|if|once)\b((?:(?!\b(?:when|if|once)\b)[^.;!?\n])*?)[\s,:-]*(?:\.{2,}[\s,:-]*)?\b(?:wait\s*,?\s*no|no\s*,?\s*wait|sorry(?:\s*,?\s*i\s+meant?)?(?!\s+if\s+(?:this|that|it|it's|i|my)\b)|scratch\s+that|correction|actually\s*,?\s*no|oops|my\s+bad)\b[\s,:-]*\b(when|if|once)\b)");
  static const std::regex joined(R"(\s(?:and|&)\s)");
  // The value a condition is said of: its first word after an article.
  const auto said_of = [](const std::string& condition) {
    static const std::regex first(R"(^\s*(?:(?:the|a|an|its)\s+)?([a-z]+))");
    std::smatch m;
    return std::regex_search(condition, m, first) ? m[1].str() : std::string();
  };
  std::string out;
  auto last = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), corrected); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.append(last, m[0].first);
    last = m[0].second;
    const std::string before = m[1].str();
    const std::string after(m[0].second, text.cbegin() + static_cast<std::ptrdiff_t>(std::min(text.find_first_of(".;!?\n", static_cast<std::size_t>(m[0].second - text.cbegin())), text.size())));
    // The conditions before, the last one apart.
    std::size_t last_and = std::string::npos;
    for (auto a = std::sregex_iterator(before.begin(), before.end(), joined); a != std::sregex_iterator(); ++a)
      last_and = static_cast<std::size_t>(a->position(0) + a->length(0));
    const std::string subject = said_of(after);
    if (last_and != std::string::npos && !std::regex_search(after, joined)) {
      // One condition corrected among several: the last one, said of the same value, or the words stay
      // as written (and are refused: which condition does it correct?).
      const bool of_the_last = !subject.empty() && said_of(before.substr(last_and)) == subject;
      out += of_the_last ? text.substr(static_cast<std::size_t>(m[0].first - text.cbegin()),
                                       static_cast<std::size_t>(m[1].first - m[0].first)) + before.substr(0, last_and)
                         : m[0].str();
      continue;
    }
    out += m[2].str();
  }
  out.append(last, text.cend());
  return out;
}

// "out at close > yday high? no - just hold 2 bars", "bb squeeze? nah.": a part asked and answered no
// at once is taken back, from the last mark that parts it from the words before.
std::string answered_no_dropped(const std::string& text) {
  if (text.find('?') == std::string::npos) return text;
  static const std::regex answered_no(R"(\?\s*(?:no|nope|nah)\b\s*(?:[-,:.!;]+|$))");
  std::string out;
  auto last = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), answered_no); it != std::sregex_iterator(); ++it) {
    const std::string before(last, (*it)[0].first);
    const std::size_t mark = before.find_last_of(".;:,!?(\n");
    out.append(before, 0, mark == std::string::npos ? 0 : mark + 1);
    out += " ; ";
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

}  // namespace

std::string normalized_text(std::string text) {
  text = list_numbers_parted(corrections_applied(answered_no_dropped(mend_slips(text))));
  // Numbers in words, only where a length or level stands: "fifty-day", "a
  // ten-period RSI", "falls under twenty-five".
  static const std::regex spelled(
      R"(\b((?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety)(?:[- ](?:hundred|one|two|three|four|five|six|seven|eight|nine))*(?:[- ]and[- ](?:one|two|three|four|five|six|seven|eight|nine|ten|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety)(?:[- ](?:one|two|three|four|five|six|seven|eight|nine))?)?)(?=[- ](?:day|days|week|weeks|month|months|bar|bars|period|periods|hour|hours|minute|minutes|percent|deviations?|standard|sma|ema|rsi|moving|times|atrs?|x)\b|\s*(?:[.,;]|$)|\s+(?:and|or|then|i|to)\b))");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), spelled); it != std::sregex_iterator(); ++it) {
    const int n = read_number_words((*it)[1].str());
    if (n < 0) continue;
    // "one" alone is too often a pronoun ("the bearish one", "that one"); "one day" is a count.
    static const std::regex unit_after(R"(^[- ](?:day|week|month|bar|hour|minute|candle|session)s?\b)");
    if ((*it)[1].str() == "one" && !std::regex_search(it->suffix().first, it->suffix().second, unit_after)) continue;
    out += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) + std::to_string(n);
    last = static_cast<std::size_t>(it->position(0) + it->length(0));
  }
  out += text.substr(last);
  text = out;
  // "the RSI fourteen goes above eighty": a number in words right after an indicator's name is its
  // length, and after a comparison its level.
  static const std::regex after_name(
      R"(\b(rsi|sma|ema|atr|above|below|over|under|than)\s+((?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety)(?:[- ](?:hundred|one|two|three|four|five|six|seven|eight|nine))*)\b(?!-))");
  out.clear();
  last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), after_name); it != std::sregex_iterator(); ++it) {
    const int n = read_number_words((*it)[2].str());
    if (n < 0 || (*it)[2].str() == "one") continue;  // "above one" may be "above the one ..."
    out += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) + (*it)[1].str() + " " + std::to_string(n);
    last = static_cast<std::size_t>(it->position(0) + it->length(0));
  }
  out += text.substr(last);
  text = out;

  const std::pair<const char*, const char*> replacements[] = {
      {"→", " -> "}, {"⇒", " -> "}, {"–", "-"}, {"—", " , "}, {"≥", " >= "}, {"≤", " <= "}, {"’", "'"}, {"×", "x"},
  };
  for (const auto& [from, to] : replacements)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::string(to).size()))
      text.replace(at, std::string(from).size(), to);
  static const std::vector<std::pair<std::regex, std::string>> shorthand{
      // "50sma", "200dma": a length written against its average's name, set apart as most write it.
      {std::regex(R"(\b(\d+)(sma|ema|dma|ma|smas|emas|dmas|mas)\b)"), "$1 $2"},
      // "above the 52-week high, meaning the highest high of the prior 52 weeks,": a value said again in
      // other words is said again in parentheses, where the reader checks that it is the same value.
      {std::regex(R"(\s*,\s*(?:meaning|i\.e\.?|that\s+is)\s*,?\s+((?:the|its)\s+(?:(?!(?:is|are|was|were|be|crosses|cross|crossed|above|below|over|under|than|when|if|and|or|then|goes|falls|rises|drops|closes|gets|not)\b)[a-z0-9'-]+\s+){0,7}?(?:highs?|lows?|smas?|emas?|average|band|line|close|rsi|macd|days?|weeks?|bars?|months?|sessions?))(?=\s*(?:[,.;]|$)))"), " ($1)"},
      // "1 $ / trade", "2 $ comms": the sign after the amount, as some write it.
      {std::regex(R"(\b(\d+(?:\.\d+)?)\s*\$)"), "$$$1"},
      {std::regex(R"(\$(\d+(?:\.\d+)?)\s*/\s*(trade|order|side)\b)"), "$$$1 per $2"},
      {std::regex(R"(\s/\s)"), " , "},
      // "nvda 30m | close > upper bb → buy | close < middle band → sell": a bar parts phrases, in chat.
      {std::regex(R"(\s\|\s)"), " ; "},
      // "higher then", "more then 12 bars": "than", misspelt.
      {std::regex(R"(\b(more|less|fewer|higher|lower|greater|bigger|smaller|longer|further|rather)\s+then\b)"), "$1 than"},
      // "crosses below 70 from above", "falls under 30 from above", "rises above 50 from below": where
      // the cross comes from is said by its way already.
      {std::regex(R"(\b((?:cross(?:es|ed)?|falls?|fell|drops?|dropped|dips?|dipped|slips?|slipped|sinks?|sank|goes|went|moves?|moved)\s+(?:below|under|down)(?:\s+(?!from\b)[a-z0-9.()-]+){1,4}?)\s+from\s+above\b)"), "$1"},
      {std::regex(R"(\b((?:cross(?:es|ed)?|rises?|rose|climbs?|climbed|goes|went|moves?|moved|gets|got|pushes|pushed|breaks|broke)\s+(?:above|over|up)(?:\s+(?!from\b)[a-z0-9.()-]+){1,4}?)\s+from\s+below\b)"), "$1"},
      // "crosses above again", "crosses below 40 again": the cross back, checked as such.
      {std::regex(R"(\b(cross(?:es|ed)?)\s+(above|below|over|under|up|down)\b((?:\s+(?!again\b)[a-z0-9.()-]+){0,4}?)\s+again\b)"), "$1 back $2$3"},
      // "climbs over the 30-day again", "dips under 30 again": a move through the line, again, is the cross
      // back over it, checked the same way. A verb with its own way takes only that way.
      {std::regex(R"(\b(?:rises|rise|rose|climbs|climb|climbed|jumps|jump|jumped|pops|pop|popped|pushes|push|pushed|goes|go|went|gets|get|got|moves|move|moved|comes|come|came)\s+(?:back\s+)?(above|over)\b((?:\s+(?!again\b)[a-z0-9.()-]+){0,4}?)\s+again\b)"), "crosses back $1$2"},
      {std::regex(R"(\b(?:falls|fall|fell|drops|drop|dropped|dips|dip|dipped|sinks|sink|sank|slips|slip|slipped|goes|go|went|gets|get|got|moves|move|moved|comes|come|came)\s+(?:back\s+)?(below|under|beneath)\b((?:\s+(?!again\b)[a-z0-9.()-]+){0,4}?)\s+again\b)"), "crosses back $1$2"},
      // "climbs again over 55", "crosses again below 30": "again" before the way says the same.
      {std::regex(R"(\b(?:rises|rise|rose|climbs|climb|climbed|jumps|jump|jumped|pops|pop|popped|pushes|push|pushed|goes|go|went|gets|get|got|moves|move|moved|comes|come|came|crosses|cross|crossed)\s+again\s+(?:back\s+)?(above|over)\b)"), "crosses back $1"},
      {std::regex(R"(\b(?:falls|fall|fell|drops|drop|dropped|dips|dip|dipped|sinks|sink|sank|slips|slip|slipped|goes|go|went|gets|get|got|moves|move|moved|comes|come|came|crosses|cross|crossed)\s+again\s+(?:back\s+)?(below|under|beneath)\b)"), "crosses back $1"},
      // "goes from negative to positive": a turn positive.
      {std::regex(R"(\b(?:goes|turns|moves|flips|switches|changes|swings|crosses|went|turned|moved|flipped|switched|changed|swung|crossed)\s+from\s+(?:being\s+)?negative\s+to\s+positive\b)"), "turns positive"},
      {std::regex(R"(\b(?:goes|turns|moves|flips|switches|changes|swings|crosses|went|turned|moved|flipped|switched|changed|swung|crossed)\s+from\s+(?:being\s+)?positive\s+to\s+negative\b)"), "turns negative"},
      {std::regex(R"(\bx[- ]?over\b)"), " crosses above "},
      {std::regex(R"(\bx[- ]?under\b)"), " crosses below "},
      {std::regex(R"(\bcross[- ]?over\b(?=\s+(?:the\s+)?\d))"), " crosses above "},
      // "on a cross of the 9 EMA above the 21 EMA": the cross, said as a noun.
      {std::regex(R"(\b(?:a|the|each|every|any)\s+(?:cross|crossover|crossing)\s+of\s+((?:the\s+)?[a-z0-9().,/\s-]{1,30}?)\s+(above|below|over|under)\b)"), "$1 crosses $2"},
      // "sma20 x> sma50", "9ema x< 21ema": a cross, the way given by the sign after it.
      {std::regex(R"((^|\s)x\s*>(?!=))"), "$1 crosses above "},
      {std::regex(R"((^|\s)x\s*<(?!=))"), "$1 crosses below "},
      // "3 x below 8", "rsi x up 50": a cross, in chat.
      {std::regex(R"(\bx\s+(?=(?:above|below|over|under|up|down)\b))"), " crosses "},
      {std::regex(R"(\bthru\b)"), " through "},
      // "out on reverse", "cover on golden": the cross named by its way alone, in chat.
      {std::regex(R"(\bon\s+(?:the\s+|a\s+)?reverse\b(?!\s+(?:cross|crossover|x)\b))"), "on the reverse cross"},
      // "the close is back above it": where the line is now, a state as "is above" is.
      {std::regex(R"(\b(is|are)\s+back\s+(?=(?:above|below|over|under)\b))"), "$1 "},
      // "stop lose 1%", "stop los 2%": the stop loss, spelt as the verb or with a letter dropped.
      {std::regex(R"(\bstop[- ]?lose?\b)"), "stop loss"},
      // "ema5 x ema20 dn", "crosses up/dn": chat's short form of "down".
      {std::regex(R"(\bdn\b)"), "down"},
      // "... and the 10-week EMA is above the 30-week SMA too": a condition said to hold as well.
      {std::regex(R"(\s+(?:too|as\s+well)(?=\s*(?:[.;,!?]|$)))"), ""},
      // "mnthly", "montly": the bar size with a letter dropped.
      {std::regex(R"(\b(?:mnthly|montly|monthy)\b)"), "monthly"},
      // "2% stp", "tgt 4%": chat's short forms of the stop and the target.
      {std::regex(R"(\bstp\b)"), "stop"},
      {std::regex(R"(\btgts?\b)"), "target"},
      // "macd hist turns positive => long": an arrow to the side taken, not "at least".
      {std::regex(R"(\s*=>\s*(?=(?:long|short|buy|sell|exit|out|cover|flat|enter|go)\b))"), " -> "},
      // "when RSI drops below 30 he buys, and he sells once ...": a rule told of someone else, as one's own.
      {std::regex(R"(\b(?:he|she|they)\s+(?:(always|usually|just|then|only|also)\s+)?(buy|sell|short|cover|exit|go|get|enter|take)(?:s|es)?\b)"), "i $1 $2"},
      {std::regex(R"(\b(?:he|she|they)('ll|'d|\s+will|\s+would)\s+(?=buy|sell|short|cover|exit|go|get|enter|take)\b)"), "i$1 "},
      // "he goes long when ..., then gets out when ...": the same someone's next verb, its subject left out.
      {std::regex(R"((\bi\s+(?:always\s+|usually\s+|just\s+|only\s+|also\s+)?(?:buy|sell|short|cover|exit|go|get|enter|take)\b[^.;!?]{1,200}?\b(?:then|and)\s+)(buy|sell|short|cover|exit|get|go|enter|take)s\b)"), "$1i $2"},
      // "golden x long, death x flat": a named cross, in chat.
      {std::regex(R"(\b(golden|death)\s+x\b)"), "$1 cross"},
      // "golden cross (50/200)", "death cross (20/50 ema)": the pair's lengths after the name.
      {std::regex(R"(\b(golden|death)\s+cross\s*\(\s*(\d+)\s*[/,]\s*(\d+)\s*(smas?|emas?)?\s*\))"), "$2/$3 $4 $1 cross"},
      // "20 sma vs 100 sma", "ema 9 versus ema 21": a pair of one kind named for its cross.
      {std::regex(R"(\b(\d+)\s*-?\s*(sma|ema)\s+(?:vs\.?|versus)\s+(\d+)\s*-?\s*\2\b)"), "$1/$3 $2"},
      {std::regex(R"(\b(sma|ema)\s*\(?\s*(\d+)\s*\)?\s+(?:vs\.?|versus)\s+\1\s*\(?\s*(\d+)\s*\)?)"), "$2/$3 $1"},
      // "long only: 10 wk SMA > 40 wk SMA": the side, then its rule.
      {std::regex(R"(\b(long|short)s?[- ]only\s*:)"), "$1 :"},
      // "buy to cover": the short's exit. "open a long position", "close the position": the entry and the exit.
      {std::regex(R"(\bbuy(?:ing)?\s+to\s+cover\b)"), "cover"},
      {std::regex(R"(\bopen\s+(?:a\s+|the\s+)?(long|short)\s+position\b)"), "go $1"},
      {std::regex(R"(\bclose\s+(?:the|my|this|that)\s+(?:long\s+|short\s+)?position\b)"), "exit"},
      // "10 grand", "2 million": thousands and millions in words.
      {std::regex(R"(\b(\d+(?:\.\d+)?)\s*(?:grand|thousand)\b)"), "$1k"},
      {std::regex(R"(\b(\d+(?:\.\d+)?)\s+k\b)"), "$1k"},
      {std::regex(R"(\b(\d+(?:\.\d+)?)\s*(?:million|mil|mm)\b)"), "$1m"},
      // "fell below 25", "rose above 60", "crossed over": what it did, said in the past.
      {std::regex(R"(\b(fell|rose|dropped|climbed|crossed|dipped|broke|sank|popped|moved|went|came|got)\s+(?=(?:back\s+)?(?:above|below|over|under|through|up|down)\b))"), "$1s "},
      // "is oversold (below 30)": the level in parentheses says what the word means.
      {std::regex(R"(\b(?:oversold|overbought)\s*\(\s*((?:below|under|above|over|<|>|<=|>=)\s*\d+(?:\.\d+)?)\s*\))"), "$1"},
      // "3 percent", "2 pct": the sign, as most write it.
      {std::regex(R"((\d)\s*(?:percent|pct)\b)"), "$1%"},
      // "2 bucks a trade", "5 dollars per trade", "a dollar in commission": an amount in dollars.
      {std::regex(R"(\b(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\s*-?\s*(?:bucks|dollars?|usd)\b)"), "$$$1$2"},
      {std::regex(R"(\b(?:a|one)\s+(?:buck|dollar)\b(?=\s+(?:(?:in|of)\s+)?(?:commissions?|comms?|fees?|per\s+(?:trade|order|side)|a\s+(?:trade|side))\b))"), "$$1"},
      // "exit after 8 bars or at a 2% stop, whichever comes first": the engine takes the first exit anyway.
      {std::regex(R"(\s*,?\s*\bwhichever\s+(?:one\s+)?(?:(?:comes|happens|hits|triggers|is\s+hit|gets\s+hit|occurs)\s+)?first\b)"), " "},
      // "buy when A or when B, whichever happens": either one, as "or" says already.
      {std::regex(R"(\s*,?\s*\bwhichever\s+(?:one\s+)?(?:happens|occurs|triggers|hits)\b(?!\s+(?:first|last)\b))"), " "},
      // "I keep my stops tight, 0.5%", "the trailing stop loose, 5%": the stop's size, said after how it is kept.
      {std::regex(R"(\bstops?\s+(?:tight|small|short|close|narrow|loose|wide)\s*(?:,|at|of|:|-)?\s*(?=(?:about\s+|around\s+|~\s*)?\d+(?:\.\d+)?\s*%))"), "stop "},
      // Leverage and margin said to be absent are no concept of the strategy.
      {std::regex(R"(\b(?:no|without|zero)\s+(?:leverage|margin)\b|\bun-?leveraged\b)"), " "},
      // "9ema > 21ema && close > 9ema", "& &": "and", as code writes it.
      {std::regex(R"(\s*&\s*&\s*)"), " and "},
      {std::regex(R"(\s&\s)"), " and "},
      {std::regex(R"(\bmid[- ]band\b)"), " middle band "},
      // "the 200 dma", "50dma", "dma(20)": a daily moving average is the simple average of that many days
      // (on other bars, days are no count of bars, and the length is refused as such).
      {std::regex(R"(\b(\d+)\s*-?\s*dmas?\b|\bdma\s*\(\s*(\d+)\s*\))"), " $1$2 day sma "},
      // "gets back ovr the middle band": "over" with its vowel dropped, which makes no other word.
      {std::regex(R"(\bovr\b)"), "over"},
      // "close > hh50", "close < ll 20", "hh(30)": chat's highest high and lowest low of that many bars.
      {std::regex(R"(\bhh\s*(?:\(\s*(\d+)\s*\)|(\d+)(?![\d.%])))"), " the $1$2 bar high "},
      {std::regex(R"(\bll\s*(?:\(\s*(\d+)\s*\)|(\d+)(?![\d.%])))"), " the $1$2 bar low "},
      // "ema 5 crossing ema 20 upside buy, downside exit": the way of the cross, in chat, before the side.
      {std::regex(R"(\b(up|down)side\s+(?=(?:buy|sell|exit|long|short|out|cover|flat)\b))"), "$1 "},
      // "macd line up x 0", "down x signal": the way before chat's cross.
      {std::regex(R"(\b(up|down)\s+x\s+(?=\S))"), "x $1 "},
      // "rsi x 50 up w/ close > 200 ema": "with".
      {std::regex(R"(\bw\s*/\s*(?=[a-z0-9]))"), " with "},
      // "the lower band computed over 20 bars with width 2": the settings, said with how the line is made.
      {std::regex(R"(\b(band|bb|bands|sma|ema|rsi|macd|atr)\s+(?:computed|calculated|measured)\s+(?=(?:over|with|using|on)\b))"), "$1 "},
      // "with a 10-period, 1.5 width setting": a length and a width in one phrase, the comma no break.
      {std::regex(R"(\b(?:with|using)\s+(?:a|the)\s+(\d+)\s*-?\s*(periods?|bars?|days?)\s*,\s*(\d+(?:\.\d+)?)\s*-?\s*(?=(?:width|multiplier)\b))"), "with $1 $2 and $3 "},
      // "the lower Bollinger Band, using the usual 20 periods ...": the band's settings after a comma.
      {std::regex(R"(\b(band|bb)\s*,\s*(?=(?:using|with)\s+(?:the\s+|a\s+)?(?:(?:usual|standard|default)\s+)?\d))"), "$1 "},
      // "the lower band with settings 20 and 2", "bb using settings of (20, 2.5)": the bands' settings, named so.
      {std::regex(R"(\b(band|bb)\s*,?\s*(?:with|using)\s+(?:the\s+)?(?:settings?|params?|parameters?)\s*(?:of\s+|:\s*)?\(?\s*(\d+)\s*(?:,|/|and)\s*(\d+(?:\.\d+)?)\s*\)?)"), "$1 ($2, $3) "},
      // "the lower band (the usual 20-period, 2 standard deviation one)": the bands' settings, called usual.
      {std::regex(R"(\b(band|bb)\s*\(\s*(?:the\s+)?(?:usual|standard|default|normal)\s+(\d+)\s*-?\s*(?:periods?|bars?|days?)?\s*(?:,|and)\s*(\d+(?:\.\d+)?)\s*-?\s*(?:standard\s+deviations?|std\.?\s*devs?|stdevs?|std|sd|deviations?)(?:\s+(?:one|ones|bands?|settings?))?\s*\))"), "$1 ($2, $3)"},
      // "the top band", "the bottom Bollinger band": the upper and the lower band.
      {std::regex(R"(\btop\s+(?=(?:bollinger\s+)?(?:band|bb)\b))"), "upper "},
      {std::regex(R"(\bbottom\s+(?=(?:bollinger\s+)?(?:band|bb)\b))"), "lower "},
      {std::regex(R"(\bmid[- ]bb\b)"), " middle bb "},
      {std::regex(R"(\bprev\b)"), " previous "},
      {std::regex(R"(\bas\s+soon\s+as\b)"), " once "},
      // "I go long in either of two cases: A, or B", "in any of these cases:": alternatives, joined by their "or".
      {std::regex(R"(\b(?:in|on)\s+(?:either|any|one)\s+of\s+(?:(?:the\s+)?(?:two|three|these|those|the\s+following)\s+)?(?:cases|situations|conditions|scenarios|setups)\s*:?(?=.*\bor\b))"), " when "},
      // "Either way, I only want to be long while ...": what follows holds for every alternative.
      {std::regex(R"(\b(?:either|any)\s+way\s*,)"), " "},
      // "exit when either the close falls ... or RSI ...": the "or" says it.
      {std::regex(R"(\b(when|if|once)\s+either\b(?=.*\bor\b))"), "$1"},
      // "exit either when the close ... or after 8 bars": the same.
      {std::regex(R"(\beither\s+(when|if|once)\b(?=.*\bor\b))"), "$1"},
      {std::regex(R"(\bbollinger\s+bands?\b)"), " bollinger band "},
      // "goes above zero (standard 12, 26, 9 settings)": the lengths in parentheses, which go with the MACD before.
      {std::regex(R"(\(\s*(?:the\s+)?(?:standard|default|usual)\s+12\s*[,/]\s*26\s*(?:[,/]\s*|,?\s*and\s+)9\s+(?:settings?|parameters?|params|lengths?|inputs?)\s*\))"), " (12, 26, 9) "},
      // "the standard 12, 26, 9 settings", "the default 8, 17 and 9 settings": three lengths called the
      // usual ones are the MACD's (without a MACD in a rule they stay unread).
      {std::regex(R"(\b(?:the\s+)?(?:standard|default|usual)\s+(\d+\s*[,/]\s*\d+\s*(?:[,/]\s*|,?\s*and\s+)\d+)\s+(?:settings?|parameters?|params|lengths?|inputs?)\b)"), " macd settings $1 "},
      // "the histogram flips positive": a turn, in chat.
      {std::regex(R"(\bflip(?:s|ped|ping)?(?=\s+(?:positive|negative|green|red)\b))"), "turns"},
      // "The MACD settings are 12, 26 and 9": the MACD's lengths, for every later mention.
      {std::regex(R"(\b(?:the\s+|my\s+)?macd\s+(?:(?:with|using|on)\s+(?:the\s+)?)?(?:(?:standard|default|usual|normal)\s+)?(?:settings?|lengths?|parameters?|params|periods?|inputs?)\s*(?:are|is|:|=|of)?\s*\(?\s*(\d+)\s*[,/]\s*(\d+)\s*(?:[,/]\s*|,?\s*and\s+)(\d+)\s*\)?)"), " macd ($1, $2, $3) "},
      // "the MACD, using 5, 35 and 5, crosses ...", "a MACD with 5, 35, 5 settings": its three lengths.
      // "the MACD line with 12, 26, 9 settings crosses ...": the lengths after the part named, the same.
      {std::regex(R"(\bmacd(\s+(?:line|signal(?:\s+line)?|hist(?:ogram)?))?\s*,?\s*(?:with|using)\s+(\d+)\s*[,/]\s*(\d+)\s*(?:[,/]\s*|,?\s*and\s+)(\d+)(?:\s+(?:settings?|lengths?|parameters?|params|inputs?))?\s*(?:,(?=\s*(?:crosses|is|turns|goes|rises|falls|drops|moves|gets)\b))?)"), " macd ($2, $3, $4)$1 "},
      // "the lower band, using the standard 20 periods and 2 standard deviations,": the band's settings.
      // "with a 20-period, 2 standard deviation setting", "using a 20-day period and 2.5 standard deviations".
      {std::regex(R"(\b(band|bb)\s*,?\s*(?:using|with)\s+(?:the\s+|a\s+)?(?:standard\s+|default\s+|usual\s+)?(\d+)[- ]?(?:periods?|bars?|days?)(?:\s+(?:periods?|lookback|look[- ]back|window|length))?(?:\s*,\s*|\s+and\s+)(\d+(?:\.\d+)?)[- ]?(?:standard\s+deviations?|std|sd)(?:\s+settings?)?\b\s*,?)"), "$1 ($2, $3) "},
      // "the lower band (20 periods, 2 standard deviations)", "upper bb 20 2.5": the band's settings in short.
      {std::regex(R"(\b(band|bb)\s*\(\s*(\d+)\s*-?\s*(?:periods?|bars?|days?)?\s*(?:,|and)\s*(\d+(?:\.\d+)?)\s*-?\s*(?:standard\s+deviations?|std\.?\s*devs?|stdevs?|std|sd|sigmas?|deviations?)\s*\))"), "$1 ($2, $3)"},
      {std::regex(R"(\b(bb|bollinger\s+band)\s+(\d+)\s*[ ,/]\s*([0-4](?:\.\d+)?)\b(?!\s*(?:%|x\b|times|bars?|days?|weeks?|candles?|periods?|atr|ago)))"), "$1 ($2, $3)"},
      // "the upper Bollinger band, 20 and 2, ...", "the lower band 20, 2.5.": the length and the width,
      // ending a phrase.
      {std::regex(R"(\b(band|bb)\s*,?\s*(\d+)\s*(?:,|and)\s*([0-4](?:\.\d+)?|5)\s*(?=[,.;]|$))"), "$1 ($2, $3) "},
      // ".4%": the leading zero left out.
      {std::regex(R"(\s\.(?=\d))"), " 0."},
      {std::regex(R"(\b(?:yday|yest)(?:'s)?(?=\s))"), "yesterday's"},
      // "flips back to negative", "turns to positive": a turn through zero.
      {std::regex(R"(\b(?:turn|turns|turned|turning|go|goes|went|going|flip|flips|flipped|flipping|swing|swings|swung|move|moves|moved|get|gets|got)\s+(?:back\s+to|back|to)\s+(?:being\s+)?(positive|negative)\b)"), "turns $1"},
      // "I stay in until a close below ...", "hold it until RSI > 70": the exit, said as how long the trade lasts.
      {std::regex(R"(\b(?:i\s+|we\s+)?(?:stay|stays|remain|remains|hold|holds|keep|ride|riding)\s+(?:in|long|short|it|the\s+(?:trade|position|stock))?\s*(?:in\s+)?until\b)"), " exit when "},
      // "on a close below the 20-day low": the bar's close.
      {std::regex(R"(\ba\s+close\s+(?=(?:above|below|under|over|beneath|<|>)\s))"), "the close "},
      // "after 8 bars, or earlier if the 9 EMA crosses back below": another way out, whichever comes first.
      {std::regex(R"(\bor\s+(?:even\s+)?(?:earlier|sooner|before\s+that)\s+(if|when|once)\b(?!\s+(?:i|we|my|you)\b|\s+(?:an?|the|my)\s+(?:\d[\d.]*\s*%\s*)?(?:stop|target|trail)))"), "or $1"},
      // "the short gets covered when ...", "the position is closed once ...": the exit, said of the trade.
      {std::regex(R"(\bthe\s+(?:short|long|position|trade)\s+(?:gets|is|will\s+be)\s+(?:covered|closed(?:\s+out)?|exited|sold|liquidated)\b)"), " exit "},
      // "I don't want any other exit", "that's the only exit": no rule of its own.
      {std::regex(R"(\b(?:i|we)\s+(?:do\s+not|don't|dont)\s+(?:want|need|use)\s+(?:any\s+)?(?:other|another|extra|additional|more)\s+(?:exits?|exit\s+rules?|way\s+out)\b|\b(?:that's|that\s+is|this\s+is|it's)\s+(?:my|the)\s+only\s+(?:exit|way\s+out)\b)"), " "},
      // "this week's close": the bar itself, said as its period ("this" alone is talk).
      {std::regex(R"(\bthis\s+(week|month|bar|candle)(?:'s|s)?(?=\s+(?:close|high|low|open)\b))"), "current $1's"},
      // "the low of the previous bar", "the close of the prior day": the column one bar back.
      {std::regex(R"(\b(open|high|low|close)\s+of\s+the\s+(previous|prior|last)\s+(bar|candle|day)\b)"), "$2 $3's $1"},
      // "the lower band with the same settings": later mentions take the last settings anyway.
      {std::regex(R"(\b(band|bands|bb|macd|line|histogram)\s*,?\s*(?:with|using|on)\s+the\s+same\s+(?:settings|parameters|params|lengths|inputs)\b)"), "$1"},
      // "cut the loss at 2%", "cut losses at 1.5 ATR", "cap the loss at 3 percent": a stop, said as what it does.
      {std::regex(R"(\b(?:cut(?:ting)?|cap(?:ping)?|limit(?:ing)?)\s+(?:the\s+|my\s+|your\s+|a\s+)?loss(?:es|ers?)?\s+(?:at|to|after)\b)"), "stop at"},
      // "for the stop I use 2 ATR", "for the target, I want 6%": the label, then its amount.
      {std::regex(R"(\bfor\s+(?:the|my|a)\s+(stop(?:[- ]loss)?|target|take[- ]profit|profit\s+target|trailing\s+stop)\s*,?\s*(?:i(?:'ll|\s+will|'d|\s+would)?\s+)?(?:use|set\s+it\s+(?:at|to)|put\s+it\s+at|go\s+with|want|take|pick|like)\b)"), "$1"},
      // "2 ATR for the stop and 4 ATR for the target", "3% as my trailing stop": the amount, then its label.
      {std::regex(R"(\b(\d+(?:\.\d+)?)\s*((?:x\s*)?(?:atrs?|average\s+true\s+range)|%)\s+(?:for|as)\s+(?:the|my|a|his|her|their|our)\s+(stop(?:[- ]loss)?|target|take[- ]profit|profit\s+target|trailing\s+stop)\b)"), "$3 $1 $2"},
      // "sl 2 atr (atr 20)": the ATR's length in parentheses.
      {std::regex(R"(\(\s*(?:atr|average\s+true\s+range)\s*(?:length|period|len)?\s*[:=]?\s*(\d+)\s*\))"), " atr length $1 "},
      // "2.5 times the 10-period ATR": the ATR with its length, as it is written most.
      {std::regex(R"(\b(\d+)[- ]?(?:periods?|bars?)\s+(?:atr|average\s+true\s+range)\b)"), "atr ($1)"},
      // "and let the cross handle the rest": the exits already said do the work.
      {std::regex(R"(\b(?:and\s+)?let\s+(?:the\s+)?(?:[a-z]+\s+){0,3}?(?:handle|do|take\s+care\s+of|manage)\s+(?:the\s+)?(?:rest|exits?|exiting|work)\b)"), " "},
      // "crosses back above 30 from oversold": where it comes from is said by the cross.
      {std::regex(R"(\bfrom\s+(?:the\s+)?(?:oversold|overbought)(?:\s+(?:territory|levels?|zone|area|region))?\b)"), " "},
      // "crosses back above 30 after being below it": the cross back says where it was.
      // "gets back above the lower band after being below it", "rises above 40 after being below it": the
      // same, said of any move through the line.
      {std::regex(R"(\b((?:cross(?:es)?|rises|climbs|moves|gets|goes|comes|pushes|pops|jumps)\s+(?:back\s+)?(?:above|over|up\s+through)\s+(?:[^,.;()]|\([^()]{0,20}\)){1,40}?)\s+after\s+(?:being|going|dipping|falling|trading|closing)\s+(?:below|under)\s+(?:it|that(?:\s+level)?|the\s+level)\b)"), "$1"},
      {std::regex(R"(\b((?:cross(?:es)?|falls|drops|dips|sinks|slips|moves|gets|goes|comes)\s+(?:back\s+)?(?:below|under|down\s+through)\s+(?:[^,.;()]|\([^()]{0,20}\)){1,40}?)\s+after\s+(?:being|going|rising|trading|closing)\s+(?:above|over)\s+(?:it|that(?:\s+level)?|the\s+level)\b)"), "$1"},
      // "crosses up through the 10 day sma (below it the day before, above it today)": the cross said
      // again as the two bars it spans, the way it goes.
      {std::regex(R"(\b(cross(?:es|ing)?\s+(?:back\s+)?(?:above|over|up(?:\s+through)?)\s+[^,.;()]{1,40}?)\s*\(\s*(?:it\s+was\s+|was\s+)?(?:below|under)(?:\s+it)?\s+(?:the\s+(?:day|bar|candle|session)\s+before|yesterday|on\s+the\s+(?:previous|prior)\s+(?:day|bar|candle)|the\s+(?:previous|prior)\s+(?:day|bar|candle))\s*,\s*(?:and\s+)?(?:now\s+|is\s+)?(?:above|over)(?:\s+it)?(?:\s+(?:today|now|on\s+this\s+(?:bar|candle)|this\s+(?:bar|candle)))?\s*\))"), "$1"},
      {std::regex(R"(\b(cross(?:es|ing)?\s+(?:back\s+)?(?:below|under|down(?:\s+through)?)\s+[^,.;()]{1,40}?)\s*\(\s*(?:it\s+was\s+|was\s+)?(?:above|over)(?:\s+it)?\s+(?:the\s+(?:day|bar|candle|session)\s+before|yesterday|on\s+the\s+(?:previous|prior)\s+(?:day|bar|candle)|the\s+(?:previous|prior)\s+(?:day|bar|candle))\s*,\s*(?:and\s+)?(?:now\s+|is\s+)?(?:below|under)(?:\s+it)?(?:\s+(?:today|now|on\s+this\s+(?:bar|candle)|this\s+(?:bar|candle)))?\s*\))"), "$1"},
      // "low > ema 10 (whole bar above it)": a low above the line is the whole bar above it; a high
      // below it, the whole bar below.
      {std::regex(R"(\b((?:when|if|while|and|the|today's)\s+low\s+(?:>|is\s+above|above|over)\s+[^,.;()]{1,40}?)\s*\(\s*(?:the\s+)?(?:whole|entire|full)\s+(?:bar|candle)\s+(?:is\s+)?(?:above|over)\s+(?:it|the\s+line)\s*\))"), "$1"},
      {std::regex(R"(\b((?:when|if|while|and|the|today's)\s+high\s+(?:<|is\s+below|below|under)\s+[^,.;()]{1,40}?)\s*\(\s*(?:the\s+)?(?:whole|entire|full)\s+(?:bar|candle)\s+(?:is\s+)?(?:below|under)\s+(?:it|the\s+line)\s*\))"), "$1"},
      // Why a level matters is no condition of its own.
      {std::regex(R"(\bafter\s+being\s+(?:oversold|overbought)\b)"), " "},
      // Ways out a trader says are absent are no rule of their own (stops and targets said to be absent
      // are checked against those given, with the stops).
      {std::regex(R"(\b(?:no\s+(?:discretionary|manual|other|extra|additional)\s+(?:exits?|rules?|exit\s+rules?)\b|no\s+(?:exit\s+rule|other\s+exits?)|nothing\s+else|default\s+everything\s+else)\b)"), " "},
  };
  for (const auto& [pattern, replacement] : shorthand) text = std::regex_replace(text, pattern, replacement);
  // "short on death cross, cover on golden": once a named cross is written out, the other is named by
  // its adjective alone. Alone, "on golden" says too little.
  if (text.find("golden cross") != std::string::npos || text.find("death cross") != std::string::npos) {
    static const std::regex named_cross(R"(\bon\s+(?:the\s+|a\s+)?(golden|death)\b(?!\s+(?:cross|crossover|x)\b))");
    text = std::regex_replace(text, named_cross, "on the $1 cross");
  }
  // "hist turns green -> long, flips red -> out": once the MACD histogram is named, the colours of its bars
  // are its sign. Said of anything else ("the candle turns green") they stay unread.
  if (text.find("hist") != std::string::npos) {
    static const std::regex green(
        R"(((?:\b(?:hist(?:ogram)?|it)\s+(?:bars?\s+)?|(?:^|[,;.>(]|\b(?:when|if|once|and|or))\s*)(?:turns?|turned|turning|goes|went)\s+)green\b)");
    static const std::regex red(
        R"(((?:\b(?:hist(?:ogram)?|it)\s+(?:bars?\s+)?|(?:^|[,;.>(]|\b(?:when|if|once|and|or))\s*)(?:turns?|turned|turning|goes|went)\s+)red\b)");
    text = std::regex_replace(std::regex_replace(text, green, "$1positive"), red, "$1negative");
  }
  // "macd x sig up": chat's signal line, once a MACD is named.
  if (text.find("macd") != std::string::npos) {
    static const std::regex sig(R"(\bsig\b)");
    text = std::regex_replace(text, sig, "signal");
  }
  // "long on gc, flat on dc": chat's golden and death crosses, once a cross is named in words. Alone,
  // "gc" may be the gold future's symbol.
  if (text.find("cross") != std::string::npos) {
    static const std::regex golden(R"(\bgc\b)"), death(R"(\bdc\b)");
    text = std::regex_replace(std::regex_replace(text, golden, "golden cross"), death, "death cross");
  }
  text = gaps_defined(text);
  // The past forms above, made present: "fells" is "falls", "roses" is "rises".
  static const std::vector<std::pair<std::regex, std::string>> present{
      {std::regex(R"(\bfells\b)"), "falls"}, {std::regex(R"(\broses\b)"), "rises"}, {std::regex(R"(\bdroppeds\b)"), "drops"},
      {std::regex(R"(\bclimbeds\b)"), "climbs"}, {std::regex(R"(\bcrosseds\b)"), "crosses"}, {std::regex(R"(\bdippeds\b)"), "dips"},
      {std::regex(R"(\bbrokes\b)"), "breaks"}, {std::regex(R"(\bsanks\b)"), "sinks"}, {std::regex(R"(\bpoppeds\b)"), "pops"},
      {std::regex(R"(\bmoveds\b)"), "moves"}, {std::regex(R"(\bwents\b)"), "goes"}, {std::regex(R"(\bcames\b)"), "comes"},
      {std::regex(R"(\bgots\b)"), "gets"}};
  if (text.find("s ") != std::string::npos)
    for (const auto& [pattern, replacement] : present) text = std::regex_replace(text, pattern, replacement);
  return macd_lengths_after(spelled_runs(talk_cut_down(text)));
}

}  // namespace vantrel::prompt
