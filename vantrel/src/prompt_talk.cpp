// Talk around the rules that the rule reader would otherwise try to read as rules: what the writer
// wants to find out ("trying to figure out whether a fast MACD (3, 10, 16) works on ..."), the side
// they trade ("short-selling idea here"), what they read about ("I was reading about the golden
// cross"), asides in parentheses ("(yes i know its noisy)"). Each is cut down to what it says about the
// strategy, which the rules must then agree with: a value named stays a name that some rule must use,
// a side stays a side the rules must take, a pattern read about is dropped only when the rules name it.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "prompt_parts.hpp"
#include "prompt_words.hpp"

namespace vantrel::prompt {

namespace {

// "(yes i know its noisy)", "(lol)", "(oversold, as I understand it)": an aside in parentheses, and ",
// meaning volatility is picking up," a gloss between commas, with no trading word in them.
std::string without_asides(const std::string& text) {
  static const std::regex aside(
      R"(\(\s*(?:(?:oversold|overbought|stretched|extended)\s*,?\s*)?(?:yes|yeah|yep|i\s+know|i\s+think|i\s+guess|i\s+believe|as\s+i\s+understand\s+it|lol|haha|don't\s+judge|just\s+curious|for\s+fun|trust\s+me|i\s+hope|fingers\s+crossed)\b[a-z' ,]*\)|,\s*(?:meaning|i\.e\.|which\s+means)\s+[a-z' -]{1,60}?\s*(?=,))");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), aside); it != std::sregex_iterator(); ++it) {
    const Tokens words = tokenize(it->str());
    bool trading = false;
    for (std::size_t i = 0; i < words.size() && !trading; ++i)
      trading = is_trading_word(words[i]) || !unsupported_concept(words, i).empty() ||
                in(words[i], {"long", "longs", "short", "shorts", "only", "never", "always", "no", "not", "unless",
                              "except", "without", "but", "stop", "stops", "target", "profit", "loss", "exit", "hold",
                              "size", "risk", "when", "if", "while", "after", "before", "above", "below", "over", "under",
                              "uptrend", "downtrend", "bull", "bear", "market", "trend", "higher", "lower",
                              "positive", "negative", "same", "day", "days", "week", "weeks", "bar", "bars"});
    if (trading) continue;
    // The gloss takes the comma before it; the one after it still ends the words before.
    out += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) + (it->str()[0] == ',' ? " " : " , ");
    last = static_cast<std::size_t>(it->position(0) + it->length(0));
  }
  return out + text.substr(last);
}

// The way the comparison last written before `at` (in its sentence) goes: 1 up ("above", ">", "rises"),
// -1 down ("below", "<", "dips"), 0 none.
int way_before(const std::string& text, std::size_t at) {
  const std::size_t phrase = at == 0 ? std::string::npos : text.find_last_of(".;!?", at - 1);
  const std::string before = text.substr(phrase == std::string::npos ? 0 : phrase + 1, at - (phrase == std::string::npos ? 0 : phrase + 1));
  static const std::regex way(
      R"(\b(above|over|exceeds|tops|rises|climbs|below|under|beneath|dips|drops|falls|sinks)\b|(>=|=>|>)|(<=|<))");
  int last = 0;
  for (auto it = std::sregex_iterator(before.begin(), before.end(), way); it != std::sregex_iterator(); ++it) {
    const std::string w = it->str();
    last = (*it)[2].matched || in(w, {"above", "over", "exceeds", "tops", "rises", "climbs"}) ? 1 : -1;
  }
  return last;
}

// The way a state named in a gloss says the price has gone: 1 up ("overbought"), -1 down ("oversold",
// "washed out"), 0 either ("stretched", "mean reversion": a style, or a move either way).
int way_of_state(const std::string& state) {
  static const std::regex up(R"(\b(?:overbought|overheated|frothy|euphoric|strong|up\s*-?\s*trend)\b)");
  static const std::regex down(R"(\b(?:oversold|washed\s+out|capitulation|panic|panicky|dip|pullback|weak|down\s*-?\s*trend|chas(?:e|ing))\b)");
  if (std::regex_search(state, up)) return 1;
  if (std::regex_search(state, down)) return -1;
  return 0;
}

// "(that's oversold territory)", "(mean reversion)", "(a trend-following thing)", ", like when it's totally
// overextended": a label or gloss that names the state or the style of the rule just written. The rule
// says it all, as long as the state is the one it reaches: "oversold" after a fall, "overbought" after a
// rise. "(failed gap)" after an open that gaps past the prior close and a close back through the open.
std::string without_labels(const std::string& text) {
  if (text.find('(') == std::string::npos && text.find("when") == std::string::npos) return text;
  static const std::regex label(
      R"(\(\s*(?:(?:that's|thats|that\s+is|it's|its|it\s+is|i\.e\.?|ie|aka|basically|essentially|classic|typical|pure|kind\s+of|sort\s+of|what\s+i\s+call|a|an|the|my)\s+)*((?:(?:very|deeply|extremely|super|totally|really)\s+)?(?:oversold|overbought|overheated|stretched|overstretched|extended|overextended|washed\s+out|capitulation|panic|exhaustion|pullback|dip|mean\s*-?\s*reversion|mean\s*-?\s*reverting|reversion|trend\s*-?\s*following|contrarian|reversal|snap\s*-?\s*back|(failed|faded)\s+gap(?:\s+(?:up|down))?|gap\s*-?\s*(?:up\s+|down\s+)?(?:fade|failure|reversal)|(?:weak|strong)(?:\s+(?:close|bar|day|candle))?|(?:up|down)\s*-?\s*trend(?:\s+filter)?|trend\s+filter|(?:don't|do\s+not|no|not|avoid)\s+chas(?:e|ing)|outside\s+(?:bar|day|candle)\s+(?:up|down)|(?:a\s+)?(?:pullback|dip)\s+in\s+an?\s+uptrend(?:\s*,\s*(?:you\s+see|basically|i\s+guess))?|take\s+the\s+(?:win|profit|money)|bank\s+it|lock\s+it\s+in|(?:the\s+)?(?:thesis|idea|trade|setup)\s+(?:failed|broken|invalidated|is\s+wrong))(?:\s+(?:territory|zone|area|region|levels?|condition|play|setup|trade|idea|style|thing|logic|system|strategy|buy|entry))?)\s*[.!?]?\s*\)|,?\s*\b(?:like|as\s+in|i\.e\.?|meaning|basically)\s+when\s+(?:it's|its|it\s+is|it\s+gets|the\s+(?:stock|price)\s+is|price\s+is|things\s+are)\s+((?:(?:totally|really|very|super|way|too|pretty|kinda|so|completely|wildly|just)\s+)*(?:overextended|extended|stretched|overstretched|overbought|oversold|overheated|washed\s+out|frothy|euphoric|panicky))\s*(?=[.;!?,]|$))");
  // A gap up or down said by the open against the bar before, and the close back through the open.
  static const std::regex gap(
      R"(\bopen\s*(?:(>=|=>|>|is\s+above|above|gaps\s+above)|(<=|<|is\s+below|below|gaps\s+below))\s*(?:the\s+)?(?:prior|previous|yesterday'?s|last)\s+(?:(?:day|bar|candle)'?s\s+)?(?:close|high|low)\b)");
  static const std::regex back(
      R"(\bclose\s*(?:(>=|=>|>|is\s+above|above)|(<=|<|is\s+below|below))\s*(?:the\s+|today'?s\s+)?open\b)");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), label); it != std::sregex_iterator(); ++it) {
    const auto at = static_cast<std::size_t>(it->position(0));
    const std::string state = (*it)[1].matched ? (*it)[1].str() : (*it)[3].str();
    bool said = true;
    if (state.find("gap") != std::string::npos) {
      const std::size_t phrase = at == 0 ? std::string::npos : text.find_last_of(".;!?", at - 1);
      const std::string before = text.substr(phrase == std::string::npos ? 0 : phrase + 1, at - (phrase == std::string::npos ? 0 : phrase + 1));
      std::smatch g, b;
      said = std::regex_search(before, g, gap) && std::regex_search(before, b, back) && g[1].matched == b[2].matched;
      if (said && state.find(" up") != std::string::npos) said = g[1].matched;
      if (said && state.find(" down") != std::string::npos) said = g[2].matched;
    } else {
      if (const int way = way_of_state(state); way != 0) said = way_before(text, at) == way;
      const std::size_t phrase = at == 0 ? std::string::npos : text.find_last_of(".;!?", at - 1);
      const std::string before = text.substr(phrase == std::string::npos ? 0 : phrase + 1, at - (phrase == std::string::npos ? 0 : phrase + 1));
      // "(uptrend)", "(trend filter)": the price against an average, which is what a trend filter is.
      static const std::regex trend(R"(trend\b)"), average(R"(\b(?:close|price)\b[^.;!?]*\b(?:sma|ema|ma|moving\s+average|average)\b)");
      if (said && std::regex_search(state, trend)) said = std::regex_search(before, average);
      // "(a pullback in an uptrend)": a fall while the price is above an average.
      static const std::regex in_uptrend(R"(\b(?:pullback|dip)\s+in\s+an?\s+uptrend\b)"), above_average(R"(\b(?:close|price|closes)\b[^.;!?]*?\b(?:above|over|>)\s*(?:the\s+|its\s+)?\d+\s*-?\s*(?:day\s+|week\s+|period\s+)?(?:sma|ema|ma|moving\s+average|average)\b)");
      if (std::regex_search(state, in_uptrend)) said = way_before(text, at) == -1 && std::regex_search(before, above_average);
      // "(outside bar up)": a low under the bar before's low and a close (or high) over its high; down, the mirror.
      static const std::regex outside(R"(\boutside\s+\w+\s+(up|down))");
      if (std::smatch o; std::regex_search(state, o, outside)) {
        static const std::string prior = R"(\s*(?:the\s+)?(?:prev|previous|prior|yesterday'?s|last)\s+(?:(?:day|bar|candle)(?:'?s)?\s+)?)";
        static const std::regex lower_low(R"(\blow\s*(?:<|is\s+below|below))" + prior + R"(low\b)"),
            higher_high(R"(\bhigh\s*(?:>|is\s+above|above))" + prior + R"(high\b)"),
            close_over(R"(\bclose\s*(?:>|is\s+above|above))" + prior + R"(high\b)"),
            close_under(R"(\bclose\s*(?:<|is\s+below|below))" + prior + R"(low\b)");
        said = o[1] == "up" ? std::regex_search(before, lower_low) && (std::regex_search(before, higher_high) || std::regex_search(before, close_over))
                            : std::regex_search(before, higher_high) && (std::regex_search(before, lower_low) || std::regex_search(before, close_under));
      }
      // "(take the win)", "(thesis failed)": why a way out is taken, after one.
      static const std::regex reason(R"(\b(?:take|bank|lock|thesis|idea|trade|setup)\b)"), way_out(R"(\b(?:exit|sell|cover|out|close\s+it|flat)\b)");
      if (said && std::regex_search(state, reason)) said = std::regex_search(before, way_out);
    }
    // "RSI(14) < 30, like when it's overbought": a state named against the way the rule goes.
    if (!said && way_of_state(state) != 0 && way_before(text, at) == -way_of_state(state))
      throw StrategyParseError("could not read '" + it->str().substr(it->str().find_first_not_of(", ")) +
                               "': it names the opposite of what the rule before it says");
    if (!said) continue;
    out += text.substr(last, at - last) + " ";
    last = at + static_cast<std::size_t>(it->length(0));
  }
  return out + text.substr(last);
}

// "(the golden cross, I think its called?)", "(a breakout, basically)", "(turtle soup-ish)", "as a
// breakout signal": the name the writer gives the rule just written, hedged or not. The rule says it
// all, as long as it is what the name says: a named cross needs the 50- and 200-bar averages crossing
// its way, a breakout a move up, a breakdown a move down, in the phrase before the name.
std::string without_pattern_names(const std::string& text) {
  static const std::regex name(
      R"(\(\s*(?:(?:that's|that\s+is|it's|basically|essentially|aka|i\s+think|like)\s+)?(?:the\s+|a\s+|an\s+)?(golden\s+cross|death\s+cross|breakout|breakdown|turtle\s+soup)(?:\s*-?\s*ish)?\s*,?\s*(?:basically|essentially|i\s+think\s+(?:it'?s|it\s+is)\s+called|i\s+think|i\s+guess|i\s+believe|more\s+or\s+less|roughly)?\s*[.?!]?\s*\)|\s+as\s+(?:a|an|my|the)\s+(breakout|breakdown)(?:\s+(?:signal|entry|trigger))?\b)");
  static const std::regex up(R"(\b(?:above|over|up|through|exceeds|tops|breaks\s+out)\b|>)");
  static const std::regex down(R"(\b(?:below|under|down|breaks\s+down)\b|<)");
  static const std::regex long_averages(R"(\b50\b.*\b200\b|\b200\b.*\b50\b)");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
    const std::string pattern = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    const auto at = static_cast<std::size_t>(it->position(0));
    const std::size_t phrase = text.find_last_of(".;!?", at == 0 ? 0 : at - 1);
    const std::string before = text.substr(phrase == std::string::npos ? 0 : phrase + 1, at - (phrase == std::string::npos ? 0 : phrase + 1));
    const bool rising = std::regex_search(before, up), falling = std::regex_search(before, down);
    bool said = false;
    if (pattern.rfind("golden", 0) == 0) said = rising && !falling && std::regex_search(before, long_averages);
    else if (pattern.rfind("death", 0) == 0) said = falling && !rising && std::regex_search(before, long_averages);
    else if (pattern == "breakout") said = rising && !falling;
    else if (pattern == "breakdown") said = falling && !rising;
    else said = falling && !rising;  // turtle soup: a new low, bought
    if (!said) continue;
    out += text.substr(last, at - last) + " ";
    last = at + static_cast<std::size_t>(it->length(0));
  }
  return out + text.substr(last);
}

// "I mostly watch price against the 20-day EMA on", "I've been trading Disney around its Bollinger Bands
// (20, 2)", "the pattern I keep seeing is that it bounces off the lower Bollinger band": a value the writer
// watches, trades around or sees the price turn at. It stays, as a name, only when a rule after it names
// it again; otherwise the words stay, and are refused.
std::string values_talked_about(const std::string& text) {
  if (text.find(" i") == std::string::npos && text.rfind("i", 0) != 0) return text;
  static const std::string value =
      R"((?:the\s+|its\s+|a\s+)?((?:(lower|upper|middle)\s+)?(?:\d+\s*-?\s*(?:day|week|period|bar|hour)s?\s+)?(ema|sma|ma|moving\s+average|bollinger\s+bands?|bollinger|bb|bands?|rsi|macd)(?:\s*\(\s*\d+(?:\.\d+)?(?:\s*,\s*\d+(?:\.\d+)?){0,2}\s*\))?))";
  static const std::regex talked(
      R"(\b(?:as\s+an?\s+(?:[a-z-]+\s+){0,2}?(?:trader|investor)\s*,?\s*)?i\s+(?:mostly\s+|usually\s+|mainly\s+|just\s+|always\s+)?(?:watch|follow|track|eyeball)\s+(?:the\s+)?(?:price|close|stock|chart)\s+(?:against|relative\s+to|versus|vs|around)\s+)" +
      value +
      R"((?:\s+(?:on|in|for)\b)?|\bi(?:'ve|\s+have)\s+been\s+(?:swing\s+)?trading\s+(?:[a-z&']+\s+){0,3}?(?:around|off(?:\s+of)?|with|using)\s+)" +
      value +
      R"(|\b(?:and\s+)?the\s+(?:pattern|thing)\s+i\s+(?:keep\s+seeing|kept\s+seeing|see|noticed|'ve\s+noticed|keep\s+noticing)\s+is\s+(?:that\s+)?it\s+(?:bounces|bounced|rebounds|reverses|turns)\s+(?:off|at|from)\s+)" +
      value);
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), talked); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    std::size_t g = 1;
    while (g < 9 && !m[g].matched) g += 3;
    const std::string output = m[g + 1].str(), indicator = m[g + 2].str();
    const std::string after = text.substr(static_cast<std::size_t>(m.position(0) + m.length(0)));
    std::string again;
    if (indicator.rfind("b", 0) == 0) again = R"(\b(?:band|bands|bollinger|bb)\b)";
    else if (in(indicator, {"ema", "rsi", "macd"})) again = "\\b" + indicator + "\\b";
    else again = R"(\b(?:sma|ma|moving\s+average|average)\b)";
    if (!output.empty()) again = "\\b" + output + R"(\s+(?:bollinger\s+)?(?:band|bands|bb)\b)";
    if (!std::regex_search(after, std::regex(again))) continue;
    // Settings named ("its Bollinger Bands (20, 2)") stay as a name, for the rules that use them.
    const bool settings = std::any_of(m[g].first, m[g].second, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    out += text.substr(last, static_cast<std::size_t>(m.position(0)) - last) + " " + (settings ? m[g].str() : "") + " . ";
    last = static_cast<std::size_t>(m.position(0) + m.length(0));
  }
  return out + text.substr(last);
}

}  // namespace

std::string talk_cut_down(std::string text) {
  text = without_labels(without_asides(text));
  // Each kind of talk, cut down to what it says; some before the names of patterns are taken out.
  static const std::vector<std::pair<std::regex, std::string>> before_pattern_names{
      // "For risk, use a 2 ATR stop", "Risk is controlled with a stop at 2.5 times the ATR": the stop or
      // target that follows is how risk is handled, as long as no share of the account is named with it.
      {std::regex(R"(\b(?:(?:for|to\s+(?:manage|control|limit))\s+risk\s*,?|risk\s+is\s+(?:controlled|managed|limited|handled|capped)\s+(?:with|by|using|via))(?=[^.;]*\b(?:stop|target|trail))(?![^.;]*\b(?:account|equity|capital|portfolio|balance|cash|size|sizing|shares|position)\b))"), " "},
      // "how this would have done over the last year": the year of bars every backtest runs over. Another
      // span ("over the last 5 years", "since 2015") stays, and is refused.
      {std::regex(R"(\b(?:(?:can|could)\s+you\s+(?:check|see|tell\s+me|show\s+me)\s+)?how\s+(?:this|it|that)\s+would\s+have\s+(?:done|performed|worked)\s+(?:over|in|during|for)\s+the\s+(?:last|past)\s+(?:year|12\s+months)\b)"), " "},
      {std::regex(R"(\b(?:(?:would|i'd|i\s+would)\s+love\s+to\s+see|(?:i'd|i\s+would)\s+like\s+to\s+see)\s+how\s+(?:this|it|that)\s+(?:does|did|performs|performed|works|worked)\s+(?:over|in|during|for)\s+the\s+(?:last|past)\s+(?:year|12\s+months)\b)"), " "},
      // "Sorry if this is a dumb question.", "sorry for the long post", "Long post, sorry.", "I'm trying to
      // catch trend changes in Ford.": an apology (with the slips it is often typed with), and what the
      // writer hopes the rules catch, say nothing the rules do not. The apology is the whole clause.
      {std::regex(R"((^|[.!?,:]\s*)\s*(?:sor+y|sry|apologies)\s+(?:in\s+advance\s+)?(?:if\s+this\s+is|for|about)\s+(?:a|the|my|this|such\s+a)\s+(?:(?:really|very|bit\s+of\s+a)\s+)?(?:(?:long|longish|lengthy|rambling|dumb|stupid|silly|basic|noob|newbie|beginner|naive|obvious|novice|wrong)\s+[a-z]+|question|post|message|text|rant|ramble|essay|novel|wall\s+of\s+text|q)\s*(?=[.!?,]|$))"), "$1 "},
      {std::regex(R"((^|[.!?,:]\s*)\s*(?:(?:ok|okay|so)\s+)?(?:(?:a\s+|bit\s+of\s+a\s+)?(?:long|longish|long\s*-?\s*ish|lengthy)\s+(?:post|message|question|read|one)(?:\s+(?:incoming|ahead))?|wall\s+of\s+text)\s*,?\s*(?:sor+y|sry|apologies|bear\s+with\s+me)\s*(?=[.!?,]|$))"), "$1 "},
      // "not sure if this is the right channel but here goes", "sorry if this is the wrong place": where the
      // message is posted.
      {std::regex(R"((^|[.!?,:]\s*)\s*not\s+sure\s+(?:if|whether)\s+this\s+is\s+the\s+(?:right|correct|best)\s+(?:place|channel|sub|subreddit|forum|thread|group|spot)(?:\s+for\s+this)?(?:\s*,?\s*but\s+here\s+goes)?\s*(?=[.!?,]|$))"), "$1 "},
      {std::regex(R"((^|[.!?,:]\s*)\s*(?:sor+y|apologies)\s+in\s+advance\s*(?=[.!?,]|$))"), "$1 "},
      {std::regex(R"(\b(?:i'm|i\s+am)\s+trying\s+to\s+(?:catch|ride|capture)\s+(?:the\s+)?(?:trend\s+(?:changes?|reversals?|turns?)|reversals?|turns?|trends?|big\s+moves?)\s+(?:in|on|with)\b)"), " "},
      // "So I read somewhere that the 200 day moving average is the line in the sand": the average talked
      // about stays, as a name some rule must use.
      {std::regex(R"(\b(?:so\s+)?i\s+(?:read|heard|saw)\s+(?:somewhere\s+|online\s+)?that\s+(the\s+\d+\s*-?\s*(?:day|week)\s+(?:moving\s+average|sma|ema|ma))\s+is\s+(?:the\s+|a\s+)?(?:line\s+in\s+the\s+sand|key\s+level|big\s+one|level\s+that\s+matters)\b)"), " $1 . "},
  };
  for (const auto& [pattern, replacement] : before_pattern_names) text = std::regex_replace(text, pattern, replacement);
  text = without_pattern_names(text);
  static const std::vector<std::pair<std::regex, std::string>> after_pattern_names{
      // "k so for nflx daily im doing a 20d breakout: close > 20d high buy": the breakout named is one of
      // the N-day high, which some rule must then use.
      {std::regex(R"(\b(?:(?:k|ok|okay)\s+)?(?:so\s+)?(?:for\s+)?(?:i'm|im|i\s+am)\s+(?:doing|running|testing|trying|trading)\s+(?:a|an)\s+(\d+)\s*-?\s*(?:d|day)\s+breakout\b)"), " the $1 day high . "},
      // "golden cross lol", "tbh": chat's filler says nothing.
      {std::regex(R"(\b(?:lol|lmao|haha|tbh|imo|imho|ngl|fwiw|tia|thx|fyi|btw|nfa|dyor|iirc|afaik)\b)"), " "},
      // "I trade SPY mostly on the hourly chart and ...", "I've been trading Home Depot for a while and ...":
      // what the writer trades, with the symbol and bar size read where they stand.
      {std::regex(R"(\bi\s+(?:mostly\s+|usually\s+|mainly\s+)?trade\s+(?:mostly|mainly|usually|primarily)\b|\bi(?:'ve|\s+have)\s+been\s+trading\s+(?:for\s+(?:a\s+while|years|a\s+long\s+time|ages|some\s+time|\d+\s+years))\b)"), " "},
      // "I'd like to see how shorting works out", "Short-selling idea here", "I'm a swing trader and mostly
      // short stuff that's overextended": the side the writer trades, which the rules must take.
      {std::regex(R"(\b(?:i'd\s+like|i\s+want|i\s+wanna|want|let's)\s+(?:to\s+)?see\s+how\s+(?:shorting|short\s+selling|short-selling|selling\s+short|going\s+short)(?:\s+[a-z]+)?\s+(?:works|work|does|goes|plays)(?:\s+out)?\b)"),
       " short only . "},
      {std::regex(R"(\b(?:here's\s+|here\s+is\s+|this\s+is\s+)?(?:an?\s+|my\s+)?(?:short[- ]selling|shorting|short[- ]side)\s+(?:idea|strategy|setup|play|system|approach)(?:\s+here)?\b)"),
       " short only . "},
      {std::regex(R"(\bi\s+(?:run|trade|play|have)\s+an?\s+(?:[a-z-]+\s+){0,2}?short\s+(?:(?:strategy|setup|system|play|trade|idea)\s+)?(?:on|in|with)\b)"),
       " short only . "},
      {std::regex(R"(\bi'm\s+an?\s+(?:[a-z]+\s+)?trader\s+and\s+(?:i\s+)?(?:mostly|usually|generally|often|typically|always|only)?\s*short\s+(?:stuff|stocks|things|names|tickers|moves)(?:\s+that(?:'s|\s+is|\s+are|'re)\s+[a-z-]+)?)"),
       " short only . "},
      // "trying to figure out whether a fast MACD (3, 10, 16) works on", "I'd like a baseline test of a
      // 200-day SMA filter on": what is tested stays, as a name some rule must use.
      {std::regex(R"(\b(?:(?:i'm\s+|i\s+am\s+)?trying\s+to\s+(?:figure\s+out|see|find\s+out|work\s+out)|i'd\s+like\s+to\s+(?:see|know|find\s+out)|i\s+want\s+to\s+(?:see|know|find\s+out)|(?:and\s+)?want\s+to\s+see|let's\s+see|i\s+wonder|i'm\s+wondering|wondering|i'm\s+curious)\s+(?:whether|if|how)\s+((?:(?!\b(?:when|if|and|then|while|above|below|over|under|than|cross|crosses|crossing)\b)[^.;:!?<>=])+?)\s+(?:works?(?:\s+out)?|helps|pays\s+off|holds\s+up)(?:\s+(?:on|for|with|in)\b)?)"), " $1 . "},
      {std::regex(R"(\b(?:i'd\s+like|i\s+want|let's\s+do|let's\s+run|please\s+run|run)\s+(?:a|an)\s+(?:baseline\s+|quick\s+|simple\s+)?(?:back)?test\s+of\s+((?:(?!\b(?:when|if|and|then|while|above|below|over|under|than|cross|crosses|crossing)\b)[^.;:!?<>=])+?)(?:\s+(?:filter|strategy|system|idea|setup|approach))?\s+on\b)"), " $1 . "},
      // "timing" left alone by "want to see if timing helps" says nothing more.
      {std::regex(R"((?:\band\s+)?\btiming\s+\.)"), " . "},
      // "Spent 12 years on the pit", "20 years of trading": how long the writer has traded is no span of bars.
      {std::regex(R"(\b(?:i\s+)?spent\s+(?:\d+|a\s+few|many)\s+(?:years?|decades?)\s+(?=(?:on|in|at|trading|as)\b)|\b(?:\d+|many)\s+years\s+of\s+(?:trading|experience)\b)"), " "},
      // "I hold long-term positions in JPMorgan", "I mostly hold the total market via SPY": what the writer
      // holds is no rule.
      {std::regex(R"(\bi\s+(?:mostly\s+|mainly\s+|usually\s+)?(?:hold|own|have)\s+(?:(?:long[- ]term\s+)?(?:positions?|shares|a\s+position)\s+in\s+)?(?=\s*(?:and|,|\.|$)))"), " "},
      // "I'm retired and mostly hold ETFs": what kind of things the writer holds.
      {std::regex(R"((?:\band\s+|\bwho\s+)?\b(?:i\s+)?(?:mostly\s+|mainly\s+|usually\s+|just\s+)?(?:hold|holds|own|owns)\s+(?:(?:dividend|blue[- ]chip|growth|value|income|tech|bank)\s+)?(?:etfs|index\s+funds|mutual\s+funds|funds|stocks|bonds|names)(?=\s*(?:and|but|,|\.|$)))"), " "},
      // "I'd rather not hold it forever if it runs against me, so a 3% stop", "I know, the stop is tight": why
      // a stop or time exit is there, or what it is like; the order itself is read on its own. Not holding
      // forever with no order after it ("I don't want to hold forever.") asks for an exit not written.
      {std::regex(R"(\b(?:i'd\s+rather\s+not|i\s+(?:don't|do\s+not)\s+(?:really\s+)?want\s+to)\s+hold\s+(?:it\s+|them\s+|the\s+(?:trade|position)\s+)?forever(?:\s+though)?(?:\s+if\s+it\s+(?:runs|goes|moves)\s+against\s+me)?(?=\s*,?\s*so\b[^.;!?]*\d))"), " "},
      {std::regex(R"((?:\bi\s+know\s*,?\s*)?\bthe\s+(?:stop|target)\s+is\s+(?:(?:a\s+bit|pretty|very|quite|too)\s+)?(?:tight|wide|loose|small|big|aggressive|generous)(?=\s*(?:[.,;!]|$)))"), " "},
      // "which is roughly the 200-day": an approximate restatement of the value just named.
      {std::regex(R"(,?\s*\bwhich\s+is\s+(?:roughly|about|approximately|around|basically|more\s+or\s+less|close\s+to|similar\s+to)\s+(?:the\s+|a\s+)?\d+[- ]?(?:day|week|month|bar|period|hour)s?(?:\s+(?:sma|ema|moving\s+average|average|ma|line))?\b)"), " "},
      // "there's no hard stop in the original system, but I'd like to add one at 5%": the stop added.
      {std::regex(R"(\b(?:there's|there\s+is|the\s+original(?:\s+(?:system|strategy|version|rules|setup))?\s+has)\s+no\s+(?:hard\s+|fixed\s+)?(stop(?:\s+loss)?|target|trailing\s+stop)(?:\s+in\s+the\s+original(?:\s+(?:system|strategy|version|rules|setup))?)?\s*,?\s*but\s+(i'd\s+like\s+to|i\s+want\s+to|let's|please|i'll)\s+add\s+one\s+at\b)"), "$2 add a $1 at"},
      // "I want to try RSI divergence... no, actually, let's keep it simple.": an idea taken back at once.
      {std::regex(R"((^|[.!?;]\s*)\s*(?:so\s+)?i\s+(?:want|wanted|was\s+going|thought\s+about|was\s+thinking\s+of|considered)\s+(?:to\s+)?(?:try|test|use|do)(?:ing)?\s+[^.!?;]{1,60}?\s*(?:\.{2,}|--?|,)\s*(?:no|nah|hmm)\s*,?\s*(?:actually|wait|scratch\s+that|never\s*mind|forget\s+(?:it|that))\s*,?\s*(?:let's|lets|i'll|i'd\s+rather)\s+(?:keep\s+it\s+simple|do\s+something\s+simpler|go\s+simpler|start\s+simple)\s*(?=[.!]|$))"), "$1 "},
      // "Pair is... well, not a pair, it's the stock JPM": a word from another market, taken back.
      {std::regex(R"(\b(?:the\s+)?pair\s+is\s*(?:\.{2,}|,|--?)?\s*(?:well\s*,?\s*)?(?:it's\s+)?not\s+(?:really\s+)?a\s+pair\s*,?\s*(?:it's|it\s+is)\s+(?:just\s+)?(?:the\s+|a\s+)?(?:stock|share|equity|etf|ticker)\b)"), " "},
      // "Me again (posted about the golden cross thing last week).": a post before this one.
      {std::regex(R"((^|[.!?]\s*)\s*(?:hi\s*,?\s*|hey\s*,?\s*)?(?:it's\s+)?me\s+again\s*(?:\(\s*(?:i\s+)?posted\s+about\s+[a-z' -]{1,40}?\s+(?:last\s+(?:week|month|time)|yesterday|a\s+while\s+(?:ago|back)|earlier)\s*\))?\s*(?=[.!?,]|$))"), "$1 "},
      // "I'm 24", "58 years old", "a dad of two", "my daughter (she's 16)", "ex-Big Four", "I've been paper trading
      // for six months", "doing part-time trading from last 3 years": the writer's age, family and past, whose
      // numbers count no bars.
      {std::regex(R"(\b\d{1,2}\s*-?\s*(?:years?|yrs?)\s*-?\s*old\b|\bex\s*-?\s*big\s+(?:4|four)\b)"), " "},
      {std::regex(R"(\b(i'm|i\s+am|she's|he's|she\s+is|he\s+is)\s+\d{1,2}(?=\s*(?:[,.;!)]|and\b|$)))"), "$1 grown"},
      {std::regex(R"(\b(dad|father|mom|mother|mum|parent)\s+of\s+\d{1,2}\b)"), "$1"},
      {std::regex(R"(\b((?:i've|i\s+have)\s+(?:been\s+(?:paper\s+|swing\s+|day\s+)?trading|done\s+(?:it|this)|been\s+doing\s+(?:it|this))|doing\s+(?:part[- ]time\s+|full[- ]time\s+)?trading)\s+(?:for|from\s+(?:the\s+)?last)\s+(?:about\s+|almost\s+|nearly\s+|over\s+|around\s+)?\d{1,2}\s+(?:months|years)\b)"), "$1"},
      // "I don't want to loose more than 5% on any one trade so maybe a stop at 5%": the stop, with its reason.
      {std::regex(R"(\b(?:also\s+)?i\s+(?:don't|do\s+not)\s+want\s+to\s+(?:lose|loose)\s+more\s+than\s+(\d+(?:\.\d+)?)\s*%\s+(?:on\s+(?:any\s+)?(?:one\s+|single\s+)?trade|per\s+trade)\s*,?\s*so\s+(?:maybe\s+|probably\s+|i\s+guess\s+)?(?:use\s+|put\s+)?(?:a\s+)?stop(?:\s+loss)?\s+(?:at|of)\s+\1\s*%)"), " stop at $1% "},
      // "one guy says to buy when the RSI goes under 30 and sell when it goes over 70. I want to try it": the
      // rules someone gave, taken up by the writer.
      {std::regex(R"(\b(?:and\s+)?(?:one|a|some|this)\s+(?:guy|person|trader|youtuber|friend|dude|coworker|colleague)\s+(?:says|said|recommends|recommended|suggests|suggested)\s+to\s+(buy|short)\b(?=[^.;!?]*[.;!?]\s*(?:so\s+)?(?:i\s+want\s+to|i'd\s+like\s+to|let's|i'll)\s+(?:try|test)\s+(?:it|that|this|them)\b))"), " $1"},
      // "I'm trying to avoid chasing overextended moves, so I also require RSI(14) to be below 75": why a ceiling is there.
      {std::regex(R"(\b(?:i'm|i\s+am)\s+trying\s+to\s+avoid\s+chasing(?:\s+(?:overextended|extended|stretched|big))?\s+(?:moves|rallies|tops|spikes|breakouts)\s*,?\s*(so)\b(?=[^.;!?]*\b(?:below|under|<)))"), " $1"},
      // "every time the weekly RSI, 14 weeks, fell below 35": the length said between commas.
      {std::regex(R"(\b(rsi|atr)\s*,\s*(\d+)\s*-?\s*(day|week|hour|period|bar)s?\s*,)"), " $2 $3 $1 "},
      // "I've been watching Microsoft for a while": how long the writer has looked, with no value in it.
      {std::regex(R"(\b(?:so\s+)?i(?:'ve|\s+have)\s+been\s+(?:watching|following|tracking)\s+(?:(?!(?:rsi|macd|sma|ema|ma|close|price|high|low|above|below|over|under|band|bands|bollinger|atr|cross(?:es|ing)?)\b)[a-z&']+\s+){0,3}?for\s+(?:a\s+while|years|a\s+long\s+time|ages|some\s+time|months|a\s+few\s+(?:weeks|months|years))\b)"), " "},
      // "I've been playing with MACD settings and I like 8, 21, 5": the settings the writer likes, which
      // stay as a name that some rule must use. "better than the default" says nothing more.
      {std::regex(R"(\b(?:so+\s+)?i(?:'ve|\s+have)?\s*(?:been\s+)?(?:playing|experimenting|messing|fiddling|tinkering)\s+(?:around\s+)?with\s+(?:the\s+)?(macd|rsi|bollinger\s+bands?|bb)\s+(?:settings|parameters|params|lengths|inputs)\s*,?\s*and\s+i\s+(?:really\s+)?(?:like|prefer|settled\s+on|went\s+with|found)\s+(\d+(?:\s*[,/]\s*\d+(?:\.\d+)?){1,2})\b)"), " $1 ($2) "},
      {std::regex(R"(\s+better\s+than\s+(?:the\s+)?(?:default|defaults|standard|usual)(?:\s+(?:settings|ones|values|lengths|parameters|params))?(?=\s*[.,;!?]|$))"), " "},
      // "the 2-period RSI is great for the S&P", "works well on futures": praise of a value or an idea, and
      // the markets it is praised on (the symbol comes from the rules).
      {std::regex(R"(\b(is|are|works?|worked)\s+((?:really\s+|very\s+|so\s+|super\s+|pretty\s+)?(?:great|good|amazing|awesome|the\s+best|reliable|solid|useful|powerful|underrated|popular|well))\s+(?:for|on|with|in)\s+(?:the\s+)?(?:s\s*&\s*p(?:\s*500)?|stocks|indexes|indices|index\s+funds|etfs|large\s+caps|small\s+caps|the\s+market|markets|equities|futures|commodities)(?=\s*[.,;!?]|\s+and\b|$))"), "$1 $2"},
      // "I'd like to see how Procter & Gamble would have done if I had bought it every time ...": a wish that
      // carries the rule, which is read as written.
      {std::regex(R"(\b(?:i'd\s+like\s+to\s+(?:see|know)|i\s+would\s+like\s+to\s+(?:see|know)|i\s+want\s+to\s+(?:see|know)|(?:can|could)\s+you\s+(?:show|tell)\s+me|show\s+me|i\s+wonder)\s+(?:how|what)\s+(?:(?!(?:on|in|over|since|during|from|daily|weekly|hourly|bars?|chart)\b)[a-z&'()]+\s+){0,6}?would\s+have\s+(?:done|performed|returned|made)\s+if\s+(?:i|we|you)\s+(?:had\s+)?bought\b)"), " buy "},
      // "can you show me what buying Coca-Cola on a golden cross and selling on a death cross would have done":
      // the rules, asked about.
      {std::regex(R"(\b(?:(?:can|could)\s+you\s+(?:show|tell)\s+me|show\s+me|i'd\s+like\s+to\s+(?:see|know)|i\s+want\s+to\s+(?:see|know)|i\s+wonder)\s+(?:what|how)\s+((?:buying|shorting)\b[^.;!?]*?)\s+would\s+have\s+(?:done|performed|returned|made)\b)"), " $1 "},
      // "... if I had bought it every time X and sold it when Y": the past of the wish, made present.
      {std::regex(R"(\b(buy\s+[^.;!?]*?\band\s+)(?:had\s+)?sold\b)"), "$1sell"},
  };
  for (const auto& [pattern, replacement] : after_pattern_names) text = std::regex_replace(text, pattern, replacement);
  text = values_talked_about(text);
  // "3 ATR target and 1.5 ATR stop. I've found that ratio works well on futures": the stop and target
  // just given, not a ratio of two prices.
  if (text.find("ratio") != std::string::npos) {
    static const std::regex stop(R"(\bstop\b)"), target(R"(\b(?:target|take\s+profit|profit\s+target)\b)");
    static const std::regex that_ratio(R"(\b(that|this|the\s+same)\s+ratio\b)");
    if (std::regex_search(text, stop) && std::regex_search(text, target)) text = std::regex_replace(text, that_ratio, "$1 setup");
  }
  // "I was reading about the golden cross and I want to test it on", "here's a golden cross variation
  // on": a pattern talked about is dropped only when a rule names it too.
  static const std::regex read_about(
      R"(\b(?:(?:so\s+)?i\s+(?:was|have\s+been)\s+reading|i've\s+been\s+reading|i've\s+read|i\s+read|i've\s+heard|i\s+heard|i\s+keep\s+hearing|i've\s+been\s+hearing|(?:my\s+[a-z]+(?:[\s-]+in[\s-]+law)?|he|she|someone|somebody|a\s+friend)\s+(?:keeps|kept)\s+(?:going\s+on|talking|raving)|(?:he|she|they|someone|somebody|a\s+friend|my\s+[a-z-]+)\s+showed\s+me|here's|here\s+is)\s+(?:a\s+lot\s+)?(?:about\s+)?(?:the\s+|a\s+)?["']?(golden|death)\s+cross(?:es|ing)?["']?(?:\s+(?:variation|version|twist|idea|strategy|test|thing))?(?:\s+(?:on|from)\s+(?:the\s+)?(?:financial\s+|business\s+)?(?:channels|tv|news|youtube|podcasts|radio|shows|forums))?(?:\s+and\s+how\s+it\s+(?:supposedly\s+|apparently\s+|really\s+)?(?:keeps\s+you\s+out\s+of|avoids|dodges|misses|gets\s+you\s+out\s+before)\s+(?:the\s+|all\s+the\s+)?(?:big\s+)?(?:crashes|drops|selloffs|bear\s+markets))?(?:\s+and\s+(?:i\s+)?(?:want|wanted|would\s+like|'d\s+like|i'd\s+like)\s+to\s+(?:test|try|see\s+if|see\s+how)\s+(?:it|them)(?:\s+works?|\s+would\s+have\s+(?:done|performed))?)?(?:\s+on(?:\s+the)?)?\b)");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), read_about); it != std::sregex_iterator(); ++it) {
    const std::string pattern = (*it)[1].str() + " cross";
    const std::string before = text.substr(0, static_cast<std::size_t>(it->position(0)));
    const std::string after = text.substr(static_cast<std::size_t>(it->position(0) + it->length(0)));
    // "... the golden cross. So buy when the 50 day moving average crosses above the 200 day": named, or spelled out.
    static const std::regex spelled(R"(\b50\b[^.;!?]{0,40}?\bcross(?:es|ing)?\s+(?:(above|over|up)|below|under|down)\b[^.;!?]{0,30}?\b200\b)");
    std::smatch cross;
    const bool spelled_out = std::regex_search(after, cross, spelled) && cross[1].matched == ((*it)[1].str() == "golden");
    if (before.find(pattern) == std::string::npos && after.find(pattern) == std::string::npos && !spelled_out) continue;
    out += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) + " ";
    last = static_cast<std::size_t>(it->position(0) + it->length(0));
  }
  return out + text.substr(last);
}

}  // namespace vantrel::prompt

namespace vantrel::prompt {

namespace {

// `t` from `k` (before `to`) holds one word of each set in turn: the end of those words, or 0.
std::size_t words_at(const Tokens& t, std::size_t k, std::size_t to,
                     std::initializer_list<std::initializer_list<const char*>> sets) {
  for (const auto& set : sets) {
    if (k >= to) return 0;
    bool found = false;
    for (const char* w : set) found = found || t[k] == w;
    if (!found) return 0;
    ++k;
  }
  return k;
}

enum class Frame { none, writer, belief, gloss, unheld, purpose, summary };

struct Opening {
  Frame frame = Frame::none;
  std::size_t end = 0;  // the first word after the frame
};

// How a clause of talk opens: the writer as its subject ("I'm a nurse", "I mostly hold", "I'd love to
// compare"), what they read, heard or think ("I read that", "a friend told me", "my thinking is"), a
// gloss on the rule before ("which doesn't happen often"), or not wanting to hold forever.
Opening opening_of(const Tokens& t, std::size_t from, std::size_t to) {
  std::size_t k = from;
  while (k < to && in(t[k], {"so", "and", "but", "well", "also", "oh", "ok", "okay", "right", "honestly", "anyway", "hi",
                             "hey", "hello", "plus", "just", ",", "again", "at", "least", "though"}))
    ++k;
  const auto is = [&](Frame frame, std::size_t end) { return Opening{frame, end}; };
  // "so I'm not buying ...", "so we're buying dips": what follows from the rules, said after them.
  const bool so = std::find(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(k), "so") !=
                  t.begin() + static_cast<std::ptrdiff_t>(k);
  // "I'd rather not hold it forever", "I'd prefer not to hold forever".
  if (std::size_t e = words_at(t, k, to, {{"i'd", "id"}, {"rather", "prefer"}, {"not"}}); e) {
    if (e < to && t[e] == "to") ++e;
    if (e < to && in(t[e], {"hold", "keep", "sit"})) return is(Frame::unheld, e + 1);
    return {};
  }
  // "so I'm not buying when it's overheated", "to avoid shorting into strength": the purpose of a rule.
  if (std::size_t e = words_at(t, k, to, {{"i'm", "im", "we're", "i", "we"}, {"not", "don't", "dont", "never"}, {"buying", "buy", "shorting", "short"}}); e && so)
    return is(Frame::purpose, e - 1);
  if (std::size_t e = words_at(t, k, to, {{"to"}, {"avoid"}, {"buying", "shorting"}}); e) return is(Frame::purpose, e - 1);
  // "so we're buying dips in an uptrend": the rules summed up, the kind of market named spelled out by them.
  if (std::size_t e = words_at(t, k, to, {{"we're", "i'm", "im", "you're"}, {"buying", "shorting"}, {"dips", "pullbacks", "weakness", "strength", "rallies", "bounces", "selloffs"}}); e && so)
    return is(Frame::summary, e - 2);
  // "the stop is tight": a word on a setting the strategy has.
  if (std::size_t e = words_at(t, k, to, {{"the", "my", "this", "that"}, {"stop", "stops", "target", "targets"}, {"is", "are", "seems", "feels", "looks"}}); e)
    return is(Frame::writer, e - 2);
  if (std::size_t e = words_at(t, k, to, {{"i"}, {"don't", "dont", "do"}}); e) {
    if (e < to && t[e] == "not") ++e;
    if (e < to && t[e] == "really") ++e;
    if (std::size_t h = words_at(t, e, to, {{"want", "like", "need"}, {"to"}, {"hold", "keep", "sit"}}); h) return is(Frame::unheld, h);
    return {};
  }
  if (std::size_t e = words_at(t, k, to, {{"which"}, {"to", "for"}, {"me"}}); e) return is(Frame::gloss, e);
  if (std::size_t e = words_at(t, k, to, {{"which"}, {"means", "is", "happens", "doesn't", "does", "tends", "usually", "rarely",
                                                       "often", "seldom", "isn't", "i"}});
      e)
    return is(Frame::gloss, e - 1);
  if (std::size_t e = words_at(t, k, to, {{"i", "we"}, {"read", "heard", "know", "knew", "think", "thought", "believe", "feel",
                                                       "guess", "suspect", "noticed", "notice", "learned", "figured", "saw",
                                                       "found", "understand", "remember", "hear"}});
      e)
    return is(Frame::belief, e);
  if (std::size_t e = words_at(t, k, to, {{"i've", "ive", "we've"}, {"read", "heard", "noticed", "seen", "found", "learned", "figured", "been"}}); e)
    return is(Frame::belief, e);
  if (std::size_t e = words_at(t, k, to, {{"my"}, {"thinking", "theory", "hunch", "feeling", "guess", "sense", "understanding",
                                                   "logic", "reasoning", "view", "take"}, {"is", "was"}});
      e)
    return is(Frame::belief, e);
  if (std::size_t e = words_at(t, k, to, {{"that's", "thats"}, {"what", "how"}, {"i", "i've", "ive", "i'd"}}); e)
    return is(Frame::belief, e);
  // "a friend told me", "my brother-in-law says": someone else's word.
  if (k < to && in(t[k], {"a", "my", "one", "our", "some"}))
    for (std::size_t v = k + 2; v < to && v <= k + 4; ++v)
      if (in(t[v], {"told", "tells", "says", "said", "swears", "suggested", "mentioned", "recommended", "thinks", "claims"}))
        return is(Frame::belief, v + 1);
  if (std::size_t e = words_at(t, k, to, {{"i'm", "im"}}); e) return is(Frame::writer, e);
  if (std::size_t e = words_at(t, k, to, {{"i"}, {"am"}}); e) return is(Frame::writer, e);
  if (std::size_t e = words_at(t, k, to, {{"i'd", "id"}, {"love", "like"}, {"to"}, {"compare", "see", "know", "learn", "understand", "find", "check"}}); e)
    return is(Frame::writer, e);
  if (std::size_t e = words_at(t, k, to, {{"i"}, {"would"}, {"love", "like"}, {"to"}, {"compare", "see", "know", "learn", "understand", "find", "check"}}); e)
    return is(Frame::writer, e);
  if (std::size_t e = words_at(t, k, to, {{"i"}, {"want", "wanted", "hope", "hoped", "wish", "need"}, {"to"}, {"see", "know", "learn", "understand", "find", "compare", "check", "short"}}); e) {
    // "..., I want to short it", "I want to short when ...": the verb of a rule, not talk about the writer.
    if (t[e - 1] == "short" && (e == to || in(t[e], {"it", "them", "when", "whenever", "if", "once", "on", "at", "after"}))) return {};
    return is(Frame::writer, t[e - 1] == "short" ? e - 1 : e);
  }
  if (std::size_t e = words_at(t, k, to, {{"i"}, {"wonder", "wondered"}}); e) return is(Frame::writer, e);
  if (std::size_t e = words_at(t, k, to, {{"curious", "wondering"}, {"how", "whether", "if", "about"}}); e) return is(Frame::writer, e - 1);
  if (std::size_t e = words_at(t, k, to, {{"i", "we"}}); e) {
    if (e < to && in(t[e], {"mostly", "usually", "mainly", "generally", "only", "just", "also", "normally", "typically", "still"})) ++e;
    if (e < to && in(t[e], {"hold", "own", "check", "watch", "follow", "invest", "look", "work"})) return is(Frame::writer, e);
    return {};
  }
  // "this is an old crude oil idea I'm porting over": what the message is about.
  if (std::size_t e = words_at(t, k, to, {{"this", "that", "it"}, {"is", "was"}, {"a", "an", "my"}}); e)
    for (std::size_t v = e; v < to && v <= e + 3; ++v)
      if (in(t[v], {"idea", "system", "strategy", "setup", "approach", "rule", "test", "one", "experiment"})) return is(Frame::writer, v + 1);
  // "here is a plan for Disney that I wrote down a while back", "journal entry from last week".
  std::size_t here = words_at(t, k, to, {{"here's", "heres"}});
  if (!here) here = words_at(t, k, to, {{"here"}, {"is"}});
  if (here && here < to && in(t[here], {"a", "an", "my", "the"}))
    for (std::size_t v = here + 1; v < to && v <= here + 3; ++v)
      if (in(t[v], {"plan", "idea", "system", "strategy", "setup", "approach", "rule", "rules", "test", "one"})) return is(Frame::writer, v + 1);
  if (std::size_t e = words_at(t, k, to, {{"journal", "notebook", "diary"}, {"entry", "note", "notes", "log"}}); e) return is(Frame::writer, e);
  // "this one is for the Boeing short I keep talking about": what the message is about.
  if (std::size_t e = words_at(t, k, to, {{"this", "that"}, {"one", "post", "idea", "test", "question", "request"}, {"is"}, {"for", "about", "on"}}); e)
    return is(Frame::writer, e);
  return {};
}

// A number in talk about the writer's life that no rule could hold: a year ("most of 2021", "back in
// 2020"), an age ("I'm 24", "58 years old"), a time ago or a time spent trading ("3 years ago", "for
// about 8 months" when nothing is held for it), children ("a dad of 2").
bool life_number(const Tokens& t, std::size_t k, std::size_t from, std::size_t to) {
  const auto at = [&](std::size_t i) -> const std::string& {
    static const std::string none;
    return i >= from && i < to ? t[i] : none;
  };
  const std::string& w = t[k];
  if (w.find_first_not_of("0123456789") != std::string::npos || at(k - 1) == "$") return false;
  const std::string &prev = at(k - 1), &next = at(k + 1);
  if (w.size() == 4 && std::stoi(w) >= 1950 && std::stoi(w) <= 2039 && !is_number(next) &&
      !in(next, {"%", "bars", "bar", "days", "day", "shares", "k", "dollars", "sma", "ema", "rsi"}))
    return true;
  if (in(prev, {"i'm", "im", "am"}) && (next.empty() || in(next, {",", "and", "now"}))) return true;
  if (in(prev, {"of"}) && in(at(k - 2), {"dad", "father", "mom", "mother", "parent", "grandfather", "grandmother", "grandpa", "grandma"}))
    return true;
  if (in(next, {"years", "year", "yrs", "months", "month", "decades"})) {
    if (in(at(k + 2), {"old", "ago", "now"})) return true;
    // "doing part-time trading from last 3 years": how long the writer has traded. Asked of the test ("I want
    // to see the last 4 years", "how it did over the past 5 years") it is a span of bars, and is refused.
    if (in(prev, {"last", "past"})) {
      bool traded = false;
      for (std::size_t i = from; i < k; ++i) {
        if (in(t[i], {"see", "test", "backtest", "show", "check", "run", "would", "does", "did", "performed", "want", "like", "over", "since"}))
          return false;
        traded = traded || in(t[i], {"trading", "traded", "been", "doing", "done", "working", "worked", "investing", "invested"});
      }
      return traded;
    }
    const bool spent = prev == "for" || (in(prev, {"about", "around", "almost", "nearly", "over"}) && at(k - 2) == "for");
    if (spent) {
      for (std::size_t i = from; i < k; ++i)
        if (in(t[i], {"hold", "holds", "holding", "held", "keep", "keeps", "stay", "stays", "exit", "out", "sell", "own", "owned", "wait"}))
          return false;
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<PersonalTalk> personal_talk(const Tokens& t, std::size_t from, std::size_t to, bool exit_order, bool time_exit) {
  const Opening opening = opening_of(t, from, to);
  if (opening.frame == Frame::none) return std::nullopt;
  const auto word = [&](std::size_t k) -> const std::string& {
    static const std::string none;
    return k >= from && k < to ? t[k] : none;
  };
  PersonalTalk talk;
  bool conditional = false, trading = false, negated = false, compared = false;
  const auto takes_side = [&](const char* s) {
    if (!talk.side.empty() && talk.side != s) return false;
    talk.side = s;
    return true;
  };
  for (std::size_t k = from; k < to; ++k) {
    const std::string& w = t[k];
    const std::string &p = k > from ? t[k - 1] : word(to), &n = word(k + 1);
    if (is_number(w) && life_number(t, k, from, to)) continue;
    if (is_number(w) || in(w, {"<", ">", ">=", "<=", "=>", "->", "=", "%", "+", "$", "/", "(", ")", "&"})) return std::nullopt;
    if (const std::string c = unsupported_concept(t, k); !c.empty() && !named_only_when_unread(w)) return std::nullopt;
    // "in an uptrend", said to sum up the rules: their filter must be the price against an average.
    if (opening.frame == Frame::summary && in(w, {"uptrend", "uptrends", "downtrend", "downtrends"}) &&
        in(p, {"an", "a"}) && word(k - 2) == "in" && talk.trend == 0) {
      talk.trend = in(w, {"uptrend", "uptrends"}) ? 1 : -1;
      continue;
    }
    if (w == "while" && p == "a") continue;  // "a while back"
    // Words that make a condition by their form, or a kind of market a rule would have to spell out.
    if (in(w, {"whenever", "while", "unless", "until", "till", "provided", "except", "excluding", "otherwise", "uptrend",
               "uptrends", "downtrend", "downtrends", "bull", "bear", "bullish", "bearish", "trending", "regime", "regimes",
               "breakout", "breakouts", "breakdown", "breakdowns", "above", "below", "under", "beneath", "between", "reaches",
               "reach", "reached", "hits", "hit", "exceeds", "tops", "touches", "positive", "negative", "rises", "rising",
               "falling", "dropping", "dipping", "climbs", "climbing", "turns", "breaks", "bounces", "bounce", "reclaims",
               "sell", "sells", "selling", "sold", "cover", "covers", "covering", "enter", "entering", "flat", "close",
               "closes", "closing", "closed", "purchase", "bought", "liquidate", "rebalance", "price", "open", "opens",
               "go", "going", "buys", "add"}))
      return std::nullopt;
    if (in(w, {"when", "if", "once"})) {
      // "see if the MACD works": whether; "for once": this time.
      if (w == "if" && in(p, {"see", "know", "wonder", "wondering", "curious", "check", "ask", "test", "sure"})) continue;
      if (w == "once" && p == "for") continue;
      // "my thinking is that when it gets really stretched it snaps back": what the writer expects.
      if ((opening.frame != Frame::belief && opening.frame != Frame::purpose) || w == "once") return std::nullopt;
      conditional = true;
      continue;
    }
    if (in(w, {"not", "no", "never", "don't", "dont", "doesn't", "isn't", "won't", "without", "nothing", "avoid", "skip"})) {
      negated = true;
      continue;
    }
    // "I only check the market on weekends": only said of looking, not of trading.
    if (w == "only" && !in(n, {"check", "checks", "watch", "watches", "look", "looks", "follow", "read"})) return std::nullopt;
    if (in(w, {"lower", "higher", "upper", "middle"})) {
      if (in(n, {"band", "bands", "bollinger", "bb"})) continue;
      return std::nullopt;
    }
    // "after big drops", "sharp moves": moves named, none measured.
    if (in(w, {"drops", "dips", "falls", "rallies", "moves", "spikes", "pullbacks", "selloffs", "swings"})) {
      if (in(p, {"big", "large", "sharp", "huge", "steep", "hard", "sudden", "small", "deep", "quick", "strong", "the", "those",
                 "these", "wild", "buying", "shorting"}))
        continue;
      return std::nullopt;
    }
    // "compare it to the golden cross later", "whether this beats buy and hold": another strategy, for comparison.
    if (in(w, {"compare", "compares", "compared", "comparing", "beats", "beat", "outperforms", "against", "versus", "vs"})) {
      compared = true;
      continue;
    }
    if (in(w, {"golden", "death", "cross", "crosses", "crossing", "crossed"})) {
      if (compared) continue;
      // "I read that the golden cross works": a pattern believed in, which some rule must name.
      if (opening.frame == Frame::belief && in(w, {"golden", "death"}) && in(n, {"cross", "crosses"})) {
        talk.pattern = w + " cross";
        ++k;
        continue;
      }
      return std::nullopt;
    }
    // "over the years", "over time": how long the writer has watched.
    if (w == "over") {
      if (in(n, {"time", "years"}) || (n == "the" && in(word(k + 2), {"years", "long", "past", "decades"}))) continue;
      // "an idea I'm porting over to": moving it, not a comparison.
      if (in(p, {"porting", "port", "ported", "moving", "move", "moved", "bringing", "bring", "brought", "carrying", "carry", "switching", "switch", "came", "come"})) continue;
      return std::nullopt;
    }
    if (w == "than") {
      if (in(p, {"better", "worse"})) continue;
      return std::nullopt;
    }
    if (in(w, {"rsi", "macd", "sma", "ema", "ma", "atr", "bollinger", "bb", "band", "bands", "average", "averages", "crossover",
               "crossovers", "histogram", "hist", "signal", "signals", "indicator", "indicators"})) {
      trading = true;
      continue;
    }
    // "ATR stops adapt better", "a stop run": stops talked about, which the strategy must have.
    if (in(w, {"stop", "stops", "target", "targets", "trail", "trailing", "profit", "profits", "loss", "losses"})) {
      if (!exit_order) return std::nullopt;
      trading = true;
      continue;
    }
    // "a volatility-based exit": the noun, not the verb.
    if (in(w, {"exit", "exits", "entry", "entries"})) {
      if (in(p, {"to", "i", "we", "i'd", "i'll", "you", "and", "then", "please", "just", "will", "would", "should", "can",
                 "could", "also", "or", "i'm", ""}))
        return std::nullopt;
      trading = true;
      continue;
    }
    if (w == "short") {
      trading = true;
      // "the holding times will be short", "short term": the adjective.
      const bool adjective = in(n, {"term", "post", "time", "while", "list", "answer", "version", "haul", "story", "run"}) ||
                             in(p, {"is", "are", "was", "were", "been", "too", "very", "pretty", "quite", "fairly", "really",
                                    "so", "kinda", "rather"}) ||
                             (p == "be" && !in(word(k - 2), {"to", "i'll", "i'd", "we'll", "i", "we"}));
      if (adjective) continue;
      // "the Boeing short", "I want to short something": the short side.
      if (in(p, {"i", "we", "i'll", "i'd", "then", "i'm", "im", "get", "be", ""})) return std::nullopt;
      if (!takes_side("short")) return std::nullopt;
      continue;
    }
    if (w == "long") {
      trading = true;
      if (in(n, {"term", "post", "time", "while", "run", "haul", "story", "list", "message", "question", "read", "way",
                 "history", "enough", "ago", "winded", "one"}) ||
          in(p, {"too", "so", "very", "how", "as", "this", "that", "is", "are", "was", "were"}))
        continue;
      return std::nullopt;
    }
    if (in(w, {"shorts", "longs"})) {
      trading = true;
      if (!takes_side(w == "shorts" ? "short" : "long")) return std::nullopt;
      continue;
    }
    // "a friend told me that buying stocks after big drops works": the idea, and its side.
    if (in(w, {"buying", "shorting", "buy"}) && k == opening.end && (opening.frame == Frame::purpose || opening.frame == Frame::summary)) {
      if (!takes_side(w == "shorting" ? "short" : "long")) return std::nullopt;
      continue;
    }
    if (w == "short" && k == opening.end && opening.frame == Frame::purpose) {
      if (!takes_side("short")) return std::nullopt;
      continue;
    }
    if (in(w, {"buying", "shorting"})) {
      trading = true;
      if (!in(p, {"that", "whether", "if", "about", "of", "like", "enjoy", "love", "from", "on", "into", "at", "is", "with",
                  "by", "for", "try", "trying", "to"}))
        return std::nullopt;
      if (!takes_side(w == "shorting" ? "short" : "long")) return std::nullopt;
      continue;
    }
    // "buy and hold": the benchmark.
    if (w == "buy") {
      if (n == "and" && word(k + 2) == "hold") {
        k += 2;
        continue;
      }
      return std::nullopt;
    }
    if (in(w, {"hold", "holds", "held", "holding"})) {
      // "I don't want to hold forever": a time exit sees to it; "... if it runs against me": a stop.
      if (opening.frame == Frame::unheld) {
        std::size_t j = k + 1;
        while (j < to && in(t[j], {"forever", "indefinitely", "too", "long", "for", "ages", "them", "it", "positions", "though",
                                   "really", "either", "anyway", ","}))
          ++j;
        if (j == to) return time_exit ? std::optional(talk) : std::nullopt;
        if (words_at(t, j, to, {{"if", "when"}, {"it", "they", "the", "a"}}) && exit_order) {
          for (std::size_t m = j + 2; m < to; ++m)
            if (!in(t[m], {"trade", "position", "runs", "run", "goes", "go", "moves", "move", "turns", "against", "me", "us", "you", "badly", "wrong"}))
              return std::nullopt;
          return talk;
        }
        return std::nullopt;
      }
      if (in(n, {"for", "until", "till", "through", "overnight", "forever", "indefinitely", "longer", "onto", "off", "out",
                 "back", "it", "them", "positions", "position", "trade", "trades"}))
        return std::nullopt;
      continue;
    }
    if (in(w, {"trade", "trades"}) && in(p, {"i", "we", "to", "only", "and", "i'd", "i'll", "also", "usually", "mostly",
                                             "mainly", "just", "don't", "never", "should", "would", "will", "then", "", "i'm"}))
      return std::nullopt;
    if (w == "trading" && in(p, {"been", "i'm", "im", "am", "are", "start", "started", "keep"})) return std::nullopt;
    // "high yield bonds": the adjective, not the bar's high.
    if (in(w, {"high", "low"})) {
      if (!n.empty() && std::isalpha(static_cast<unsigned char>(n[0])) && !is_trading_word(n) &&
          !in(n, {"of", "is", "was", "for", "from", "than", "and", "or", "to", "on", "in", "at", "the", "it", "that"}) &&
          !in(p, {"the", "its", "a", "today's", "yesterday's", "day's", "week's", "bar's", "candle's", "prior", "previous", "last"}))
        continue;
      return std::nullopt;
    }
    // "find out", "figure out": learning, not leaving.
    if (w == "out") {
      if (in(p, {"find", "figure", "work", "check", "try", "pan", "figured", "found", "played", "plays", "turns", "turned"})) continue;
      return std::nullopt;
    }
    // "... and I'm in": the entry; "an investor in [the symbol]" is not.
    if (w == "in" && k + 1 == to && in(p, {"i'm", "im", "get", "getting", "be", "jump", "i", "we", "and", "then", "back", "am"}))
      return std::nullopt;
    if (is_trading_word(w)) return std::nullopt;
  }
  if (conditional && trading) return std::nullopt;
  if (negated && trading) return std::nullopt;
  if (opening.frame == Frame::unheld) return std::nullopt;  // no hold said
  return talk;
}

}  // namespace vantrel::prompt
