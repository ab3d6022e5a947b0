// The one symbol a strategy trades, wherever and however the prompt writes it.
#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

#include "prompt_parts.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace vantrel::prompt {

namespace {

std::string upper(std::string word) {
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
  return word;
}

// Upper-case words traders write that are not tickers.
const std::set<std::string>& not_tickers() {
  static const std::set<std::string> words{
      "A", "I", "AND", "OR", "IF", "THE", "WHEN", "BUY", "SELL", "LONG", "SHORT", "EXIT", "ENTRY", "ENTER",
      "STOP", "LOSS", "TP", "SL", "TS", "SMA", "EMA", "MA", "DMA", "RSI", "MACD", "ATR", "BB", "BOLL", "USD", "EUR",
      "ETF", "RTH", "PNL", "P", "L", "OHLC", "OHLCV", "VWAP", "ON", "AT", "OF", "TO", "IN", "IS", "BE", "MY",
      "NOT", "NO", "ALL", "UP", "DOWN", "HIGH", "LOW", "OPEN", "CLOSE", "PRICE", "DAY", "NYSE", "NASDAQ",
      "AMEX", "ARCA", "SMART", "IBKR", "TWS", "US", "UK", "EU", "CEO", "EPS", "PE", "AM", "PM", "UTC", "EST",
      "ET", "BPS", "K", "M", "D", "H", "W", "ATRS", "EMAS", "SMAS", "OK", "ADX", "CPI", "EOD", "DTE", "S", "E",
      "X", "FLAT", "OUT", "HOLD", "TRAIL", "SLIP", "HIST", "ETFS", "RSIS", "BP", "N", "OTM", "ITM",
      // Chat's acronyms: "TIA", "NFA", "IMO".
      "TIA", "THX", "TY", "FYI", "BTW", "IMO", "IMHO", "TBH", "LOL", "NFA", "DYOR", "ASAP", "PLS", "PLZ", "YOLO",
      "FOMO", "ATH", "IIRC", "AFAIK",
      // Words shouted in a rule ("RSI crossing 40 WHILE the 50 sma is above ..."), and talk's acronyms:
      // technical analysis, crypto Twitter, expected value, a depositary receipt.
      "WHILE", "THEN", "ONLY", "BUT", "AFTER", "BEFORE", "ABOVE", "BELOW", "OVER", "UNDER", "BOTH", "EITHER",
      "TA", "CT", "EV", "ADR", "ADRS",
      // Markets and exchanges a trader comes from: "I come from FX", "a retired CBOT local".
      "FX", "FOREX", "CBOT", "NYMEX", "COMEX", "FTX", "BINANCE"};
  return words;
}

// Tickers of the most traded US names and funds, by the names people call them.
// A ticker written in the prompt always wins over a name.
const std::vector<std::pair<const char*, const char*>>& company_names() {
  static const std::vector<std::pair<const char*, const char*>> names{
      {"apple", "AAPL"}, {"microsoft", "MSFT"}, {"nvidia", "NVDA"}, {"amazon", "AMZN"}, {"alphabet", "GOOGL"},
      {"google", "GOOGL"}, {"meta platforms", "META"}, {"meta", "META"}, {"facebook", "META"}, {"tesla", "TSLA"},
      {"netflix", "NFLX"}, {"boeing", "BA"}, {"disney", "DIS"}, {"walt disney", "DIS"}, {"exxon mobil", "XOM"},
      {"exxonmobil", "XOM"}, {"exxon", "XOM"}, {"chevron", "CVX"}, {"costco", "COST"}, {"coca-cola", "KO"},
      {"coca cola", "KO"}, {"coke", "KO"}, {"pepsico", "PEP"}, {"pepsi", "PEP"}, {"walmart", "WMT"},
      {"ford", "F"}, {"general motors", "GM"}, {"eli lilly", "LLY"}, {"lilly", "LLY"}, {"starbucks", "SBUX"},
      {"oracle", "ORCL"}, {"deere", "DE"}, {"john deere", "DE"},
      {"procter & gamble", "PG"}, {"procter and gamble", "PG"}, {"mastercard", "MA"}, {"visa", "V"},
      {"qualcomm", "QCOM"}, {"bank of america", "BAC"}, {"jpmorgan", "JPM"}, {"jp morgan", "JPM"},
      {"goldman sachs", "GS"}, {"morgan stanley", "MS"}, {"wells fargo", "WFC"}, {"citigroup", "C"},
      {"intel", "INTC"}, {"amd", "AMD"}, {"advanced micro devices", "AMD"}, {"broadcom", "AVGO"},
      {"salesforce", "CRM"}, {"adobe", "ADBE"}, {"ibm", "IBM"}, {"cisco", "CSCO"}, {"pfizer", "PFE"},
      {"johnson & johnson", "JNJ"}, {"johnson and johnson", "JNJ"}, {"merck", "MRK"}, {"abbvie", "ABBV"},
      {"unitedhealth", "UNH"}, {"home depot", "HD"}, {"mcdonald's", "MCD"}, {"mcdonalds", "MCD"},
      {"nike", "NKE"}, {"caterpillar", "CAT"}, {"general electric", "GE"}, {"at&t", "T"}, {"verizon", "VZ"},
      {"paypal", "PYPL"}, {"palantir", "PLTR"}, {"uber", "UBER"}, {"airbnb", "ABNB"}, {"shopify", "SHOP"},
      {"coinbase", "COIN"}, {"robinhood", "HOOD"}, {"micron", "MU"}, {"alibaba", "BABA"}, {"fedex", "FDX"},
      {"delta air lines", "DAL"}, {"berkshire hathaway", "BRK.B"}, {"booking holdings", "BKNG"},
      {"texas instruments", "TXN"}, {"lowe's", "LOW"}, {"honeywell", "HON"},
      {"american express", "AXP"}, {"moderna", "MRNA"}, {"zoom", "ZM"}, {"snowflake", "SNOW"},
      {"spotify", "SPOT"}, {"roku", "ROKU"}, {"rivian", "RIVN"}, {"lucid", "LCID"}};
  return names;
}

// Funds called by their full names, with the fund family's name in them ("the SPDR Gold fund", "the
// iShares Russell 2000 ETF"): each name belongs to one fund. A description without the family ("the gold
// ETF") fits several funds and names none.
const std::vector<std::pair<std::regex, const char*>>& fund_names() {
  static const std::vector<std::pair<std::regex, const char*>> names = [] {
    const std::pair<const char*, const char*> table[] = {
        {R"(spdr\s+gold(?:\s+(?:shares|trust))?)", "GLD"},
        {R"(spdr\s+s\s*&\s*p\s*500(?:\s+etf)?(?:\s+trust)?)", "SPY"},
        {R"(spdr\s+dow(?:\s+jones)?(?:\s+industrial(?:\s+average)?)?(?:\s+etf)?(?:\s+trust)?)", "DIA"},
        {R"(invesco\s+qqq(?:\s+trust)?)", "QQQ"},
        {R"(ishares\s+russell\s+2000)", "IWM"},
        {R"(ishares\s+silver(?:\s+trust)?)", "SLV"},
        {R"(ishares\s+20\s*\+?\s*-?\s*years?\s+treasury(?:\s+bonds?)?)", "TLT"},
        {R"(ishares\s+msci\s+emerging\s+markets)", "EEM"},
        {R"(vaneck\s+(?:vectors\s+)?gold\s+miners)", "GDX"},
        {R"(united\s+states\s+oil(?:\s+fund)?)", "USO"},
        {R"(vanguard\s+s\s*&\s*p\s*500)", "VOO"},
        {R"(vanguard\s+total\s+stock\s+market)", "VTI"},
        {R"(technology\s+select\s+sector(?:\s+spdr)?)", "XLK"},
        {R"(energy\s+select\s+sector(?:\s+spdr)?)", "XLE"},
        {R"(financials?\s+select\s+sector(?:\s+spdr)?)", "XLF"},
        {R"(health\s*care\s+select\s+sector(?:\s+spdr)?)", "XLV"},
        {R"(utilities\s+select\s+sector(?:\s+spdr)?)", "XLU"},
        {R"(industrials?\s+select\s+sector(?:\s+spdr)?)", "XLI"},
        {R"(consumer\s+staples\s+select\s+sector(?:\s+spdr)?)", "XLP"},
        {R"(consumer\s+discretionary\s+select\s+sector(?:\s+spdr)?)", "XLY"},
        {R"(materials\s+select\s+sector(?:\s+spdr)?)", "XLB"},
        {R"(real\s+estate\s+select\s+sector(?:\s+spdr)?)", "XLRE"}};
    std::vector<std::pair<std::regex, const char*>> out;
    for (const auto& [name, ticker] : table)
      out.emplace_back(std::regex(std::string(R"(\b(?:the\s+)?)") + name + R"(\b(?:\s+(?:etf|fund|index\s+fund))?)"), ticker);
    return out;
  }();
  return names;
}

// The tickers of share classes by the company's usual ticker: "Berkshire
// Hathaway class B", "Alphabet class C". A class letter alone is never a ticker.
const std::map<std::string, std::map<char, std::string>>& share_classes() {
  static const std::map<std::string, std::map<char, std::string>> classes{
      {"BRK.B", {{'a', "BRK.A"}, {'b', "BRK.B"}}}, {"GOOGL", {{'a', "GOOGL"}, {'c', "GOOG"}}}};
  return classes;
}

// Index and fund descriptions that stand around a ticker ("the Nasdaq-100 ETF
// QQQ"): read as words, never as tickers of their own.
// "the Energy Select Sector SPDR", "the iShares 20+ year Treasury": the words run together, the
// fund family's name among them.
#define DESCRIPTION \
  R"(s&p\s*500|s\s*&\s*p|nasdaq[- ]?100|nasdaq|russell(?:\s*2000)?|dow\s+jones|dow|gold\s+miners?|gold|silver|treasur(?:y|ies)|bonds?|oil|energy|financials?|semiconductors?|small[- ]caps?|large[- ]caps?|tech|select\s+sector|spdrs?|ishares|vanguard|invesco|proshares|health\s*care|biotech|regional\s+banks?|emerging\s+(?:markets?|mkts?)|total\s+(?:stock\s+)?market|real\s+estate|utilities|homebuilders?|semis)"
// Words that only go on a description begun ("SPDR Gold Shares", "iShares 20+ Year Treasury Bond"):
// alone they are words of their own ("100 shares of").
#define DESCRIPTION_MORE \
  R"(shares|trust|sector|\d+\+?(?:\s*-\s*\d+)?\s*-?\s*years?|long[- ]term|short[- ]term|aggregate|core|total\s+market|high\s+yield|corporate|biotech|health\s*care|utilities|real\s+estate|regional\s+banks?|banks?|miners?|mid[- ]caps?|emerging\s+markets?|qqq|trust\s+series\s+1)"
const std::regex& fund_descriptions() {
  static const std::regex descriptions(
      R"(\b(?:\d+\s*\+?(?:\s*-\s*\d+)?\s*-?\s*years?\s+)?(?:)" DESCRIPTION R"()(?:\s*(?:\s|\+)(?:)" DESCRIPTION R"(|)" DESCRIPTION_MORE R"())*\b(?:\s+(?:etf|fund|index\s+fund|tracker))?)");
  return descriptions;
}
#undef DESCRIPTION_MORE
#undef DESCRIPTION

// Words after which a lower-case word is written as a ticker: "shares of qqq".
const std::regex& marked_lower_case() {
  static const std::regex marked(
      R"(\b(?:ticker|symbol)\s*[:=]?\s*([a-z]{1,5}(?:\.[a-z])?)\b|\bshares\s+of\s+([a-z]{1,5})\b|\busing\s+the\s+ticker\s+([a-z]{1,5})\b)",
      std::regex::icase);
  return marked;
}

// What follows a ticker that opens a prompt: "qqq 1h, long ...", "iwm: buy ...".
#define OPENING_TICKER_CONTEXT \
  R"((?=\s*[:,.|]|\s+[-|]\s|\s*(?:—|–)|\s+(?:\d+\s*-?\s*(?:m|h|d|w|mo|wk|min|mins|minute|hour|hr|s|sec|secs)s?\b|[mhdw]\d{1,2}\b|\d+\s*/\s*\d+\b|close\s*[<>]|\d+\s|on\s+the\s|daily|weekly|monthly|hourly|wkly|dly|hrly|mthly|intraday|short|long|breakout|macd|rsi|golden|death|every|buy|sell)|\s+[dhw]\s*(?:[:,|]|-\s)|\s+(?:[dhw]|wk|mo|\d+\s*s)\s+(?=(?:long|short|buy|sell|rsi|macd|ema|sma|close|when|bb|golden|death)\b)|\s*\(\s*(?:daily|weekly|monthly|hourly|\d+\s*-?\s*(?:m|h|d|w|mo|wk|min|mins|minute|hour|hr)s?)\s*\)))"

const std::regex& leading_lower_case() {
  // "hourly bac: buy ...": the bar size may come first.
  // "anyone test this? qqq weekly, ...": a question or exclamation may open the message.
  // "quick q: tsla 15m, ...", "hey all, qqq 1h ...": a greeting or a label of the message may open it too.
  static const std::regex leading(R"(^\s*(?:[^.?!:\n$]{0,60}[?!]\s+|(?:(?:hey|hi|hello|yo|ok|okay|lol|lmao|alright|hmm)\b(?:\s+(?:all|guys|folks|team|everyone))?\s*){1,3}[,.!]\s*|(?:quick\s+)?(?:q|question|idea|request)\s*:\s*|(?:(?:anyone|someone|pls|please|plz|can|could|u|you)\s+){0,3}(?:back)?test(?:\s+(?:this|pls|please|plz))*\s*:\s*|(?:(?:ok|okay|so|sir|pls|please|plz|kindly|check)\s+){1,4}){0,2}(?:(?:hourly|daily|weekly|monthly|\d+\s*(?:m|h|d|w|min|mins|hr|hrs))\s+)?([a-z]{1,5}(?:\.[a-z](?![a-z]))?))" OPENING_TICKER_CONTEXT);
  return leading;
}

// "lol anyone tried this dumb one: spy daily ...": a well-known ticker opening the words after an
// introduction and its colon.
const std::regex& after_introduction() {
  static const std::regex after(R"(^\s*[^.?!:\n$]{1,60}:\s+([a-z]{2,5}))" OPENING_TICKER_CONTEXT);
  return after;
}

const std::regex& opening_context() {
  static const std::regex context("^" OPENING_TICKER_CONTEXT);
  return context;
}
#undef OPENING_TICKER_CONTEXT

// Lower-case tickers after a trading verb, "on" or a named cross ("golden cross qqq") are tickers only when known:
// each word, then the word after it (in a lookahead, so that every pair of neighbours is seen).
const std::regex& verb_then_word() {
  static const std::regex after(R"(\b([a-z]+)(?=(?:\s*:)?\s+(?:on\s+|the\s+)?\$?([a-z]{1,5})\b))");
  return after;
}

// Whether a lower-case ticker may follow `word`: a trading verb ("short uso", "shrot uso" with two
// letters swapped), a verb of testing ("anyone backtest spy ...?"), "on", "for" or a named cross.
bool leads_to_ticker(const std::string& word) {
  static const std::set<std::string> verbs{
      "buy", "buying", "short", "shorting", "long", "on", "trade", "trading", "for", "cross", "test", "tests",
      "tested", "testing", "backtest", "backtests", "backtested", "backtesting", "back-test", "sell", "selling"};
  if (verbs.count(word)) return true;
  for (const char* side : {"short", "long"}) {
    const std::string s = side;
    if (word.size() != s.size() || word == s) continue;
    std::size_t i = 0;
    while (word[i] == s[i]) ++i;
    if (i + 1 < s.size() && word[i] == s[i + 1] && word[i + 1] == s[i] && word.compare(i + 2, std::string::npos, s, i + 2) == 0)
      return true;
  }
  return false;
}

// English words that the patterns above would otherwise take for tickers.
bool plain_word(const std::string& lower) {
  static const std::set<std::string> words{
      "the", "a", "an", "it", "when", "if", "and", "or", "i", "my", "this", "that", "these", "those", "long",
      "short", "buy", "sell", "exit", "entry", "enter", "close", "open", "high", "low", "price", "stock", "stocks",
      "shares", "share", "rsi", "sma", "ema", "macd", "atr", "bb", "daily", "weekly", "on", "every", "each",
      "golden", "death", "cross", "all", "any", "some", "what", "how", "so", "ok", "okay", "hey", "just", "test",
      "try", "run", "let", "lets", "we", "you", "me", "one", "two", "its", "their", "our", "your", "then", "once",
      "whenever", "while", "only", "also", "both", "either", "dips", "rips", "calls", "puts", "out", "in", "up",
      "down", "back", "next", "last", "top", "bull", "bear", "trend", "swing", "mean", "is", "be", "at", "to",
      "of", "for", "with", "by", "as", "spy's", "ma", "day", "days", "bars", "bar", "chart", "hour", "week",
      "month", "strength", "weakness", "pullback", "pullbacks", "breakouts", "momentum", "dip", "rip", "gap",
      "gaps", "news", "earnings", "market", "index", "fund", "etf", "etfs", "spread", "pairs", "pair", "breakout",
      "scalp", "trades", "trade", "whatever", "top", "tops", "highs", "lows", "crosses",
      // Labels of settings that open a chat message ("sl .25%, tp .5%. unh 5m: ...").
      "sl", "tp", "tsl", "stop", "stops", "trail", "size", "qty", "comm", "comms", "fee", "fees", "slip", "risk",
      "rule", "rules", "setup", "note", "notes", "idea", "plan",
      // Verbs and prepositions before a bar size ("use 1h: ...", "after close < ...").
      "use", "using", "run", "runs", "go", "after", "near", "into", "above", "below", "under", "over", "from",
      "hold", "wait", "keep", "stay", "max", "min", "via", "per"};
  return words.count(lower) > 0;
}

bool known_ticker(const std::string& ticker) {
  static const std::set<std::string> known = [] {
    std::set<std::string> out{"SPY", "QQQ", "IWM", "DIA", "GLD", "SLV", "TLT", "XLE", "XLF", "XLK", "XLU", "XLV",
                              "SMH", "GDX", "USO", "EEM", "EFA", "VTI", "VOO", "HYG", "LQD", "ARKK", "TQQQ",
                              "SQQQ", "UVXY", "KRE", "XBI", "IBB", "XLI", "XLY", "XLP", "XLB", "XLRE",
                              // Futures roots traders write in lower case after a verb: "short nq on the 15 minute".
                              "ES", "NQ", "YM", "RTY", "CL", "NG", "ZB", "ZN", "MES", "MNQ"};
    for (const auto& [name, ticker] : company_names()) out.insert(ticker);
    return out;
  }();
  return known.count(ticker) > 0;
}

// Well-known tickers that are no English word, in lower case: written anywhere, they name a symbol.
bool distinctive_ticker(const std::string& word) {
  static const std::set<std::string> distinctive{
      "spy", "qqq", "iwm", "dia", "gld", "slv", "tlt", "xle", "xlf", "xlk", "xlu", "xlv", "smh", "gdx", "uso",
      "eem", "efa", "vti", "voo", "hyg", "lqd", "arkk", "tqqq", "sqqq", "uvxy", "kre", "xbi", "ibb", "xli", "xly",
      "xlp", "xlb", "xlre", "aapl", "msft", "nvda", "amzn", "googl", "goog", "tsla", "nflx", "amd", "intc", "avgo",
      "orcl", "crm", "adbe", "csco", "qcom", "pypl", "pltr", "baba", "jpm", "bac", "wfc", "xom", "cvx", "wmt",
      "pfe", "mrk", "abbv", "unh", "mcd", "nke", "sbux", "lly", "jnj", "txn", "axp", "mrna", "rivn"};
  return distinctive.count(word) > 0;
}

// Whether `word` is `name` with one slip: a letter left out, added, changed, or two swapped.
bool one_slip(const std::string& word, const std::string& name) {
  if (word == name) return false;
  const std::size_t n = word.size(), m = name.size();
  if (n + 1 < m || m + 1 < n) return false;
  std::size_t i = 0;
  while (i < n && i < m && word[i] == name[i]) ++i;
  const auto same_from = [&](std::size_t a, std::size_t b) { return word.compare(a, std::string::npos, name, b) == 0; };
  if (n == m)
    return same_from(i + 1, i + 1) ||
           (i + 1 < n && word[i] == name[i + 1] && word[i + 1] == name[i] && same_from(i + 2, i + 2));
  return n < m ? same_from(i, i + 1) : same_from(i + 1, i);
}

struct Misspelt {
  std::string ticker;
  std::size_t at = 0, length = 0;
};

// "Buy Microsft when ...", "Qualcom": a company's name of six letters or more, capitalised, with one
// slip. A plural or possessive of the name, and English words one slip from a name ("Modern"), are no
// company.
Misspelt misspelt_company(const std::string& original) {
  static const std::set<std::string> english{"modern", "moderns", "macron", "micros", "goggle", "googled", "oracles"};
  static const std::regex capitalised(R"(\b[A-Z][a-z]{5,}\b)");
  for (auto it = std::sregex_iterator(original.begin(), original.end(), capitalised); it != std::sregex_iterator(); ++it) {
    std::string word = it->str();
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (english.count(word) || plain_word(word)) continue;
    for (const auto& [name, ticker] : company_names()) {
      const std::string n = name;
      if (n.size() < 6 || n.find_first_of(" &'-.") != std::string::npos) continue;
      if (word == n + "s" || !one_slip(word, n)) continue;
      return {ticker, static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0))};
    }
  }
  return {};
}

// "the ARK Innovation fund (ARKK)", "the KraneShares CSI China Internet ETF (KWEB)": capitals in a
// fund's name, right before its ticker in parentheses, are words of the name, written nowhere else. The
// spans of the names that held one are returned, to go with the ticker.
std::vector<std::pair<std::size_t, std::size_t>> drop_tickers_inside_fund_names(const std::string& original,
                                                                                std::set<std::string>& found) {
  static const std::regex named_fund(
      R"(((?:\b(?:[A-Z][A-Za-z0-9&.+-]*|&|of)\s+)+)(?:fund|etf|trust|ETF|Fund|Trust)\s*(?=\(\s*\$?([A-Z]{1,5}(?:\.[A-Z])?)\s*\)))");
  static const std::regex capitals(R"(\b[A-Z]{1,5}\b)");
  std::vector<std::pair<std::size_t, std::size_t>> names;
  for (auto it = std::sregex_iterator(original.begin(), original.end(), named_fund); it != std::sregex_iterator(); ++it) {
    if (!found.count((*it)[2].str())) continue;
    const std::string name = (*it)[1].str();
    bool held = false;
    for (auto word = std::sregex_iterator(name.begin(), name.end(), capitals); word != std::sregex_iterator(); ++word) {
      const std::regex alone("\\b" + word->str() + "\\b");
      if (word->str() == (*it)[2].str() || !found.count(word->str()) ||
          std::distance(std::sregex_iterator(original.begin(), original.end(), alone), std::sregex_iterator()) != 1)
        continue;
      found.erase(word->str());
      held = true;
    }
    if (held) names.emplace_back(static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
  }
  return names;
}

// "I used to trade NQ ... see how it looks on Apple", "CL guy here", "Spent 12 years on the ES pit":
// a ticker the writer plainly speaks of as their past or background is not the one the rules are for.
// Each mention must stand in a sentence without a comparison or an indicator, so that a ticker a rule
// reads ("... when ES is above its 200-day") stays a second symbol.
void drop_background_tickers(const std::string& text, std::set<std::string>& found) {
  static const std::regex rule_words(
      R"([<>=]|\b(?:above|below|under|cross(?:es|ed|ing)?|rsi|sma|ema|macd|bands?|atr|moving|average|higher|lower|rises?|falls?|drops?|breaks?|closes?)\b)");
  const auto ends_sentence = [](char c) { return std::string(".;!?\n").find(c) != std::string::npos; };
  std::set<std::string> background;
  for (const std::string& ticker : found) {
    std::string t;
    for (const char c : ticker) t += c == '.' ? std::string("\\.") : std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const std::regex past(
        R"(\b(?:used\s+to|use\s+to)\s+(?:day\s*)?(?:trade|scalp|swing)\s+(?:the\s+)?)" + t +
        R"(\b|\b(?:traded|scalped)\s+(?:the\s+)?)" + t + R"(\b|\b)" + t +
        R"(\s+(?:guy|trader|scalper|veteran|local|pit|background|days)\b|\b(?:retired|former|ex-?)\s*)" + t +
        R"(\b|\bold\s+)" + t + R"(\s+(?:system|strategy|setup|idea|trade)s?\b|\b(?:come|coming|came)\s+(?:over\s+)?from\s+(?:the\s+)?)" + t +
        R"(\b|\b(?:can't|cannot|can\s+no\s+longer|no\s+longer|stopped)\s+(?:trade|trading)\s+(?:the\s+)?)" + t +
        R"(\b|\byears\s+(?:on|in|trading)\s+(?:the\s+)?)" + t + R"(\b)");
    if (!std::regex_search(text, past)) continue;
    const std::regex mention("\\b" + t + "\\b");
    bool in_a_rule = false;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mention); it != std::sregex_iterator() && !in_a_rule; ++it) {
      std::size_t from = static_cast<std::size_t>(it->position(0)), to = from;
      while (from > 0 && !ends_sentence(text[from - 1])) --from;
      while (to < text.size() && !ends_sentence(text[to])) ++to;
      in_a_rule = std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cbegin() + static_cast<std::ptrdiff_t>(to), rule_words);
    }
    if (!in_a_rule) background.insert(ticker);
  }
  if (found.size() == background.size() + 1)
    for (const std::string& ticker : background) found.erase(ticker);
}

// "my IRA", "in my Roth IRA", "a SEP IRA", "the HSA account": a kind of account, where the words around
// it mark it as the writer's account. Anywhere else (a rule that trades it) the word is read as a ticker.
bool marks_an_account(const std::string& original, std::size_t at, const std::string& word) {
  static const std::set<std::string> kinds{"IRA", "IRAS", "ROTH", "HSA", "SEP", "ISA", "SIPP", "TFSA", "RRSP"};
  if (!kinds.count(word)) return false;
  static const std::regex owner_before(
      R"(\b(?:(?:my|our|his|her|their|your)(?:\s+own)?|an|roth|traditional|rollover|sep|self-directed|inherited|spousal)\s+$)",
      std::regex::icase);
  static const std::regex account_after(R"(^\s+(?:ira\b|accounts?\b|acct\b))", std::regex::icase);
  const std::string before = original.substr(at >= 40 ? at - 40 : 0, at >= 40 ? 40 : at);
  return std::regex_search(before, owner_before) ||
         std::regex_search(original.cbegin() + static_cast<std::ptrdiff_t>(at + word.size()), original.cend(), account_after);
}

}  // namespace

std::string read_symbol(const std::string& original, std::string& text) {
  static const std::regex dollar(R"(\$([A-Za-z]{1,5}(?:\.[A-Za-z])?)\b)");
  static const std::regex upper_case(R"(\b[A-Z]{1,5}(?:\.[A-Z])?\b)");

  std::set<std::string> found;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  const auto take = [&](const std::string& ticker, std::size_t at, std::size_t length) {
    found.insert(upper(ticker));
    spans.emplace_back(at, length);
  };
  // Fund descriptions are blanked first, so "S&P 500 ETF SPY" leaves SPY alone.
  std::string lowered = text;
  std::vector<std::pair<std::size_t, std::size_t>> descriptions;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), fund_descriptions()); it != std::sregex_iterator(); ++it) {
    descriptions.emplace_back(static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
    blank(lowered, descriptions.back().first, descriptions.back().second);
  }
  // "class B shares": the letter names a share class of the company written beside it.
  static const std::regex class_phrase(R"(\(\s*class[\s-]*([a-z])\s*\)|\bclass[\s-]*([a-z])\b)");
  std::vector<std::pair<std::size_t, std::size_t>> class_spans;
  std::set<char> classes;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), class_phrase); it != std::sregex_iterator(); ++it) {
    classes.insert((*it)[(*it)[1].matched ? 1 : 2].str()[0]);
    class_spans.emplace_back(static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
    blank(lowered, class_spans.back().first, class_spans.back().second);
  }
  std::string masked = original;
  for (std::size_t i = 0; i < masked.size(); ++i)
    if (lowered[i] == ' ' && text[i] != ' ') masked[i] = ' ';

  for (auto it = std::sregex_iterator(masked.begin(), masked.end(), dollar); it != std::sregex_iterator(); ++it)
    take((*it)[1].str(), static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
  if (found.empty())
    for (auto it = std::sregex_iterator(masked.begin(), masked.end(), marked_lower_case()); it != std::sregex_iterator();
         ++it)
      for (int g = 1; g <= 3; ++g) {
        if (!(*it)[g].matched || plain_word((*it)[g].str())) continue;
        // "100 shares of intel": a count of shares, then the company or the ticker. A company is read by
        // its name, and "100 shares" stays for the size either way.
        const std::string before = masked.substr(0, static_cast<std::size_t>(it->position(0)));
        const auto last = before.find_last_not_of(' ');
        if (g == 2 && last != std::string::npos && std::isdigit(static_cast<unsigned char>(before[last]))) {
          std::string word = (*it)[g].str();
          std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
          if (std::any_of(company_names().begin(), company_names().end(),
                          [&](const auto& name) { return std::string(name.first).rfind(word, 0) == 0; }))
            continue;
          take(word, static_cast<std::size_t>(it->position(g)), static_cast<std::size_t>(it->length(g)));
          continue;
        }
        take((*it)[g].str(), static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
      }
  if (found.empty())
    for (auto it = std::sregex_iterator(masked.begin(), masked.end(), upper_case); it != std::sregex_iterator(); ++it) {
      const std::string word = it->str();
      const bool opens_prompt = masked.find_first_not_of(" \t\n") == static_cast<std::size_t>(it->position(0));
      // A trading term is a ticker only where a ticker opens the prompt: "MA daily: ..."
      // ("I" and "A" there are the pronoun and the article: "I buy QQQ ...").
      if (not_tickers().count(word) &&
          !(opens_prompt && word != "I" && word != "A" &&
            std::regex_search(masked.substr(static_cast<std::size_t>(it->position(0) + it->length(0))),
                              opening_context())))
        continue;
      if (marks_an_account(masked, static_cast<std::size_t>(it->position(0)), word)) continue;
      take(word, static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
    }
  if (found.empty()) {
    std::smatch m;
    // Only a word written in lower case: "Use 1-hour candles" opens with a verb.
    if (std::regex_search(lowered, m, leading_lower_case()) && !plain_word(m[1].str()) &&
        std::islower(static_cast<unsigned char>(original[static_cast<std::size_t>(m.position(1))])))
      take(m[1].str(), static_cast<std::size_t>(m.position(1)), static_cast<std::size_t>(m.length(1)));
  }
  if (found.empty()) {
    std::smatch m;
    if (std::regex_search(lowered, m, after_introduction()) && distinctive_ticker(m[1].str()) &&
        std::islower(static_cast<unsigned char>(original[static_cast<std::size_t>(m.position(1))])))
      take(m[1].str(), static_cast<std::size_t>(m.position(1)), static_cast<std::size_t>(m.length(1)));
  }
  // "xom breakout: ...", "eem (emerging mkts etf) daily ...": a well-known ticker opening the message,
  // then a label of one word and a colon, or a description in parentheses.
  if (found.empty()) {
    static const std::regex labelled(
        R"(^\s*(?:(?:hey|hi|hello|yo|ok|okay|lol|alright)\b\s*){0,3}[,.!]?\s*([a-z]{2,5})(?:\s+[a-z]{3,15}\s*:|\s*\([^()]{1,40}\)))");
    std::smatch m;
    if (std::regex_search(lowered, m, labelled) && distinctive_ticker(m[1].str()) &&
        std::islower(static_cast<unsigned char>(original[static_cast<std::size_t>(m.position(1))])))
      take(m[1].str(), static_cast<std::size_t>(m.position(1)), static_cast<std::size_t>(m.length(1)));
  }
  // "sl .25%, tp .5%. unh 5m: ...": a chat header (a ticker, a bar size, then a colon, comma or dash)
  // opening a later sentence of the message.
  if (found.empty()) {
    static const std::regex header(
        R"((?:^|[.;!?]\s+)([a-z]{2,5})\s+(?:\d+\s*(?:m|h|d|w|min|mins|hr|hrs)|[mhdw]\d{1,2})\s*(?::|,|\s-\s))");
    std::smatch m;
    if (std::regex_search(lowered, m, header) && !plain_word(m[1].str()) &&
        std::islower(static_cast<unsigned char>(original[static_cast<std::size_t>(m.position(1))])))
      take(m[1].str(), static_cast<std::size_t>(m.position(1)), static_cast<std::size_t>(m.length(1)));
  }
  // "the nasdaq etf (qqq)", "palantir stock (pltr)": a lower-case ticker in parentheses after what it
  // names, or a well-known one anywhere in them.
  if (found.empty()) {
    static const std::regex in_parentheses(R"(\(\s*([a-z]{1,5}(?:\.[a-z])?)\s*\))");
    static const std::regex named_before(R"(\b(?:etf|fund|stock|shares|inc\.?|corp\.?|company|trust)\s*$)");
    for (auto it = std::sregex_iterator(masked.begin(), masked.end(), in_parentheses); it != std::sregex_iterator(); ++it) {
      const std::string word = (*it)[1].str();
      if (plain_word(word) || !std::islower(static_cast<unsigned char>(word[0]))) continue;
      const std::string before = text.substr(0, static_cast<std::size_t>(it->position(0)));
      // "(a)", "(c)" also number the items of a list: one letter is a ticker only after what it names.
      if ((word.size() > 1 && known_ticker(upper(word))) || std::regex_search(before, named_before))
        take(word, static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
    }
  }
  if (found.empty())
    for (auto it = std::sregex_iterator(lowered.begin(), lowered.end(), verb_then_word()); it != std::sregex_iterator();
         ++it)
      if (leads_to_ticker((*it)[1].str()) && known_ticker(upper((*it)[2].str())) && !plain_word((*it)[2].str()))
        take((*it)[2].str(), static_cast<std::size_t>(it->position(2)), static_cast<std::size_t>(it->length(2)));

  // Company names: read when no ticker is written, blanked either way.
  std::set<std::string> named;
  struct NamePattern {
    std::string name;
    std::regex pattern;
    std::string ticker;
  };
  static const std::vector<NamePattern> name_patterns = [] {
    std::vector<NamePattern> out;
    for (const auto& [name, ticker] : company_names())
      out.push_back({name,
                     std::regex(std::string(R"(\b)") + name +
                                R"((?:'s|’s)?\b(?:\s+(?:shares|stock|inc\.?|corp\.?))?(?:\s*\(\s*[a-z.]{1,6}\s*\))?)"),
                     ticker});
    return out;
  }();
  for (const auto& [name, pattern, ticker] : name_patterns) {
    // The plain search first: most prompts name no company at all.
    if (lowered.find(name) == std::string::npos) continue;
    for (auto it = std::sregex_iterator(lowered.begin(), lowered.end(), pattern); it != std::sregex_iterator(); ++it) {
      const std::size_t at = static_cast<std::size_t>(it->position(0)), length = static_cast<std::size_t>(it->length(0));
      if (lowered.compare(at, length, std::string(length, ' ')) == 0) continue;
      named.insert(ticker);
      spans.emplace_back(at, length);
      blank(lowered, at, length);
    }
  }
  // Funds by their full names: read, like companies, when no ticker is written; the name of the fund
  // whose ticker is written ("the Technology Select Sector SPDR fund, XLK") goes with the ticker.
  std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>> fund_spans;
  if (text.find("spdr") != std::string::npos || text.find("ishares") != std::string::npos ||
      text.find("invesco") != std::string::npos || text.find("vanguard") != std::string::npos ||
      text.find("vaneck") != std::string::npos || text.find("select sector") != std::string::npos ||
      text.find("united states oil") != std::string::npos)
    for (const auto& [pattern, ticker] : fund_names())
      for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        named.insert(ticker);
        fund_spans.push_back({ticker, {static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0))}});
      }
  if (found.empty() && !classes.empty()) {
    if (classes.size() > 1) throw StrategyParseError("more than one share class named (a strategy trades one symbol)");
    std::set<std::string> of_class;
    for (const std::string& company : named) {
      const auto known = share_classes().find(company);
      const std::map<char, std::string>* tickers = known == share_classes().end() ? nullptr : &known->second;
      const auto ticker = tickers ? tickers->find(*classes.begin()) : std::map<char, std::string>::const_iterator{};
      if (!tickers || ticker == tickers->end())
        throw StrategyParseError(std::string("no ticker known for class ") +
                                 static_cast<char>(std::toupper(static_cast<unsigned char>(*classes.begin()))) +
                                 " shares of this company: write the ticker, e.g. $BRK.B");
      of_class.insert(ticker->second);
    }
    named = of_class;
  }
  if (found.empty() && named.empty()) {
    const auto [ticker, at, length] = misspelt_company(original);
    if (!ticker.empty()) {
      named.insert(ticker);
      spans.emplace_back(at, length);
    }
  }
  // "I used to trade NQ ... see how it looks on Apple": a company named beside another ticker is a second
  // symbol; which one the rules are for is not for the reader to guess.
  if (!found.empty())
    for (const std::string& ticker : named)
      if (!found.count(ticker)) found.insert(ticker);
  if (found.empty()) found = named;
  for (const auto& [ticker, span] : fund_spans)
    if (found.count(ticker)) spans.push_back(span);

  // "Target (TGT)", "Procter & Gamble (PG)": the capitalised name before a
  // ticker in parentheses is part of how the symbol is written.
  for (auto& [at, length] : spans) {
    std::size_t open = at;
    while (open > 0 && original[open - 1] == ' ') --open;
    if (open == 0 || original[open - 1] != '(') continue;
    std::size_t start = open - 1;
    for (;;) {
      std::size_t end = start;
      while (end > 0 && original[end - 1] == ' ') --end;
      std::size_t word = end;
      while (word > 0 && original[word - 1] != ' ') --word;
      if (word == end) break;
      const char first = original[word];
      std::string lower_word = original.substr(word, end - word);
      std::transform(lower_word.begin(), lower_word.end(), lower_word.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      if (plain_word(lower_word) && lower_word != "of") break;
      // "Shorting Target (TGT) when ...": the verb opening the sentence is no word of the name.
      static const std::set<std::string> verbs{"buy", "buying", "sell", "selling", "short", "shorting", "long", "exit",
                                               "enter", "cover", "covering", "trade", "trading", "go", "going"};
      if (verbs.count(lower_word)) break;
      if (!(std::isupper(static_cast<unsigned char>(first)) || first == '&' || original.compare(word, end - word, "of") == 0))
        break;
      start = word;
    }
    length += at - start;
    at = start;
  }

  // "qqq, or maybe spy, daily: ...", "For TSLA and nvda: ...": another ticker written in lower case, one
  // that is no English word, is a second symbol, never a word to let go.
  if (found.size() == 1) {

    static const std::regex word(R"(\b[a-z]{3,5}\b)");
    std::string rest = lowered;
    for (const auto& [at, length] : spans) blank(rest, at, length);
    std::vector<std::pair<std::size_t, std::size_t>> again;  // the symbol written once more: "buy spy when ..."
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), word); it != std::sregex_iterator(); ++it) {
      if (!distinctive_ticker(it->str())) continue;
      if (upper(it->str()) != *found.begin()) found.insert(upper(it->str()));
      else again.emplace_back(static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
    }
    spans.insert(spans.end(), again.begin(), again.end());
  }
  if (found.size() > 1)
    for (const auto& span : drop_tickers_inside_fund_names(original, found)) spans.push_back(span);
  if (found.size() > 1) drop_background_tickers(text, found);
  // "my old 6E system": a futures code (a digit, then the currency's letter) in the writer's past.
  static const std::regex old_futures_system(R"(\bold\s+(\d[a-z])\s+(?=(?:system|strategy|setup|idea)s?\b))");
  if (std::smatch m; std::regex_search(text, m, old_futures_system))
    spans.emplace_back(static_cast<std::size_t>(m.position(1)), static_cast<std::size_t>(m.length(1)));
  if (found.empty()) throw StrategyParseError("no trading symbol found (write it in capitals, e.g. AAPL, or as $AAPL)");
  if (found.size() > 1) {
    std::string list;
    for (const auto& s : found) list += (list.empty() ? "" : ", ") + s;
    throw StrategyParseError("more than one trading symbol found: " + list + " (a strategy trades one symbol)");
  }
  // A closing parenthesis, a possessive and a "the" before go with the symbol:
  // "Visa (V)", "JPM's chart", "the Nasdaq-100 ETF QQQ".
  for (auto& [at, length] : spans) {
    std::size_t end = at + length;
    while (end < original.size() && original[end] == ' ') ++end;
    // The parenthesis opens before the symbol or inside its span ("Ford (ticker F)", "Energy Select Sector SPDR (XLE)").
    const std::size_t open = end > 0 ? original.rfind('(', end - 1) : std::string::npos;
    if (end < original.size() && original[end] == ')' && open != std::string::npos && original.find(')', open) >= end)
      length = end + 1 - at;
    else if (original.compare(at + length, 2, "'s") == 0)
      length += 2;
    else if (original.compare(at + length, 4, "’s") == 0)
      length += 4;
    // "the QQQ fund", "XLE etf": what the symbol is, said after it.
    static const std::regex kind_after(R"(^\s+(?:fund|etf|stock)\b)");
    std::smatch kind;
    if (std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(at + length), text.cend(), kind, kind_after))
      length += static_cast<std::size_t>(kind.length(0));
  }
  // A fund description goes too where it is part of how the symbol was written:
  // right before the ticker ("the S&P 500 ETF SPY") or naming a fund ("SPY, the
  // S&P 500 ETF"). Elsewhere ("when oil is above $80") it is a word to read.
  // "gold itself, well the gold ETF GLD", "the total market via SPY": the description said again more
  // exactly, or the ticker it is held through, right after it.
  static const std::regex restated(
      R"(^(?:\s*(?:(?:itself|well|via|through|namely|meaning|or\s+rather|i\s+mean|the|an?)\b|i\.e\.|ie\b)\s*,?){1,4})");
  const auto in_symbol = [&](std::size_t i) {
    return std::any_of(spans.begin(), spans.end(), [&](const auto& span) { return span.first <= i && i < span.first + span.second; });
  };
  const auto ends_symbol = [&](std::size_t i) {
    return std::any_of(spans.begin(), spans.end(), [&](const auto& span) { return span.first + span.second == i; });
  };
  for (std::size_t d = 0; d < descriptions.size(); ++d) {
    const auto [at, length] = descriptions[d];
    const std::string words = text.substr(at, length);
    std::size_t next = at + length;
    std::vector<std::pair<std::size_t, std::size_t>> between;
    for (std::size_t e = d + 1;;) {
      while (next < text.size() && (text[next] == ' ' || text[next] == ',' || text[next] == '(')) ++next;
      std::smatch m;
      if (std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(next), text.cend(), m, restated) && m.length(0) > 0) {
        between.emplace_back(next, static_cast<std::size_t>(m.length(0)));
        next += static_cast<std::size_t>(m.length(0));
        continue;
      }
      // Another description of the same fund, before its ticker.
      if (e < descriptions.size() && descriptions[e].first == next && !between.empty()) {
        next += descriptions[e++].second;
        continue;
      }
      break;
    }
    const bool before_ticker = in_symbol(next);
    if (!before_ticker) between.clear();
    // "the QQQ fund (the Nasdaq 100 one)": a description in parentheses right after the ticker.
    static const std::regex opened_after(R"(\(\s*(?:the\s+|an?\s+)?$)"), closed_after(R"(^\s*(?:one\s*)?\))");
    const std::string before = text.substr(0, at);
    std::smatch open, close;
    if (std::regex_search(before, open, opened_after) &&
        std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(at + length), text.cend(), close, closed_after)) {
      std::size_t symbol_end = static_cast<std::size_t>(open.position(0));
      while (symbol_end > 0 && text[symbol_end - 1] == ' ') --symbol_end;
      if (ends_symbol(symbol_end)) between.emplace_back(static_cast<std::size_t>(open.position(0)), at + length + static_cast<std::size_t>(close.length(0)) - static_cast<std::size_t>(open.position(0)));
    }
    if (before_ticker || !between.empty() || std::regex_search(words, std::regex(R"(\b(?:etf|fund|tracker)\b)"))) {
      blank(text, at, length);
      for (const auto& [from, size] : between) blank(text, from, size);
    }
  }
  for (const auto& [at, length] : class_spans) blank(text, at, length);
  for (const auto& [at, length] : spans) {
    blank(text, at, length);
    std::size_t before = at;
    while (before > 0 && text[before - 1] == ' ') --before;
    if (before >= 4 && text.compare(before - 4, 4, " the") == 0) blank(text, before - 3, 3);
    if (before == 3 && text.compare(0, 3, "the") == 0) blank(text, 0, 3);
    // "the close of Apple", "the RSI(3) of Costco": a value of the symbol traded is that value.
    static const std::regex value_of(R"((?:\b(?:close|closes|price|high|low|open|rsi|sma|ema|macd|atr|band|bands|bb)|\))\s+of\s*$)");
    const std::string head = text.substr(before >= 40 ? before - 40 : 0, before >= 40 ? 40 : before);
    if (std::regex_search(head, value_of)) blank(text, text.rfind("of", before), 2);
  }
  // "USO (the oil fund)": the parentheses a description was blanked from go with it.
  static const std::regex emptied(R"(\(\s*(?:the\s+|an?\s+)?\))");
  text = std::regex_replace(text, emptied, " ");
  return *found.begin();
}

}  // namespace vantrel::prompt
