#pragma once
// The words of a strategy prompt as the rule reader sees them: tokens, split
// into sentences and clauses, with what a trader's words mean.
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::prompt {

using Tokens = std::vector<std::string>;

// Whether `word` is one of `words`.
inline bool in(const std::string& word, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// Numbers ("14", "2.5"), words ("close", "yesterday's") and the symbols that
// compare or join ("<", ">=", "->", "(", ",", ...). A line break ends a sentence.
Tokens tokenize(const std::string& text);

bool is_number(const std::string& token);

// Whether `unit` measures a length: "bars", "days", "wk", "minutes", ...
bool is_length_unit(const std::string& unit);
// `count` of `unit` as a number of bars of `timeframe`, or nullopt when it is no
// whole number of them ("3 days" on hourly bars, "7 minutes" on 5-minute bars).
std::optional<int> bars_in(int count, const std::string& unit, const std::string& timeframe);
std::string join(const Tokens& tokens, std::size_t from, std::size_t to);

// Words that carry trading content: a sentence holding one must be read.
bool is_trading_word(const std::string& token);

// Concepts the engine does not have, named in the refusal ("VWAP", "options").
// Returns the concept's name, or "" when `tokens` from `at` names none.
std::string unsupported_concept(const Tokens& tokens, std::size_t at);
// True for concept words that also turn up in asides: they refuse only a
// clause that could not be read, never a prompt on their own.
bool named_only_when_unread(const std::string& concept_word);

}  // namespace vantrel::prompt
