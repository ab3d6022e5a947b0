// Talk around the rules that the rule reader would otherwise try to read as rules: what the writer
// wants to find out ("trying to figure out whether a fast MACD (3, 10, 16) works on ..."), the side
// they trade ("short-selling idea here"), what they read about ("I was reading about the golden
// cross"), asides in parentheses ("(yes i know its noisy)"). Each is cut down to what it says about the
// strategy, which the rules must then agree with: a value named stays a name that some rule must use,
// a side stays a side the rules must take, a pattern read about is dropped only when the rules name it.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "prompt_parts.hpp"
#include "prompt_words.hpp"

namespace vantrel::prompt {

namespace {

// "(yes i know its noisy)", "(lol)": an aside in parentheses, with no trading word in it.
std::string without_asides(const std::string& text) {
  static const std::regex aside(
      R"(\(\s*(?:yes|yeah|yep|i\s+know|i\s+think|i\s+guess|lol|haha|don't\s+judge|just\s+curious|for\s+fun|trust\s+me|i\s+hope|fingers\s+crossed)\b[a-z' ,]*\))");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), aside); it != std::sregex_iterator(); ++it) {
    const Tokens words = tokenize(it->str());
    bool trading = false;
    for (std::size_t i = 0; i < words.size() && !trading; ++i)
      trading = is_trading_word(words[i]) || !unsupported_concept(words, i).empty() ||
                in(words[i], {"long", "longs", "short", "shorts", "only", "never", "always", "no", "not", "unless",
                              "except", "without", "but", "stop", "stops", "target", "profit", "loss", "exit", "hold",
                              "size", "risk", "when", "if", "while", "after", "before", "above", "below", "over", "under"});
    if (trading) continue;
    out += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) + " , ";
    last = static_cast<std::size_t>(it->position(0) + it->length(0));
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

}  // namespace

std::string talk_cut_down(std::string text) {
  text = without_asides(text);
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
      {std::regex(R"((^|[.!?,:]\s*)\s*(?:sor+y|sry|apologies)\s+(?:in\s+advance\s+)?(?:if\s+this\s+is|for|about)\s+(?:a|the|my|this|such\s+a)\s+(?:(?:really|very|bit\s+of\s+a)\s+)?(?:(?:long|longish|lengthy|rambling|dumb|stupid|silly|basic|noob|newbie|beginner|naive|obvious|novice)\s+[a-z]+|question|post|message|text|rant|ramble|essay|novel|wall\s+of\s+text|q)\s*(?=[.!?,]|$))"), "$1 "},
      {std::regex(R"((^|[.!?,:]\s*)\s*(?:(?:a\s+|bit\s+of\s+a\s+)?(?:long|longish|lengthy)\s+(?:post|message|question|read|one)|wall\s+of\s+text)\s*,?\s*(?:sor+y|sry|apologies)\s*(?=[.!?,]|$))"), "$1 "},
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
      // "which is roughly the 200-day": an approximate restatement of the value just named.
      {std::regex(R"(,?\s*\bwhich\s+is\s+(?:roughly|about|approximately|around|basically|more\s+or\s+less|close\s+to|similar\s+to)\s+(?:the\s+|a\s+)?\d+[- ]?(?:day|week|month|bar|period|hour)s?(?:\s+(?:sma|ema|moving\s+average|average|ma|line))?\b)"), " "},
  };
  for (const auto& [pattern, replacement] : after_pattern_names) text = std::regex_replace(text, pattern, replacement);
  // "I was reading about the golden cross and I want to test it on", "here's a golden cross variation
  // on": a pattern talked about is dropped only when a rule names it too.
  static const std::regex read_about(
      R"(\b(?:(?:so\s+)?i\s+(?:was|have\s+been)\s+reading|i've\s+been\s+reading|i've\s+read|i\s+read|i've\s+heard|i\s+heard|here's|here\s+is)\s+(?:a\s+lot\s+)?(?:about\s+)?(?:the\s+|a\s+)?(golden|death)\s+cross(?:es|ing)?(?:\s+(?:variation|version|twist|idea|strategy|test))?(?:\s+and\s+(?:i\s+)?(?:want|wanted|would\s+like|'d\s+like)\s+to\s+(?:test|try|see\s+if)\s+(?:it|them)(?:\s+works?)?)?(?:\s+on(?:\s+the)?)?\b)");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), read_about); it != std::sregex_iterator(); ++it) {
    const std::string pattern = (*it)[1].str() + " cross";
    const std::string before = text.substr(0, static_cast<std::size_t>(it->position(0)));
    const std::string after = text.substr(static_cast<std::size_t>(it->position(0) + it->length(0)));
    if (before.find(pattern) == std::string::npos && after.find(pattern) == std::string::npos) continue;
    out += text.substr(last, static_cast<std::size_t>(it->position(0)) - last) + " ";
    last = static_cast<std::size_t>(it->position(0) + it->length(0));
  }
  return out + text.substr(last);
}

}  // namespace vantrel::prompt
