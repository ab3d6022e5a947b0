// parse_strategy over the corpus of prompts written by traders who never saw
// its grammar: each prompt is read exactly, or refused; a prompt read as a
// different strategy, or read when it should be refused, fails the test.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>

#include "vantrel/schemas.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

// Share of the prompts that should parse that must be read exactly.
constexpr double required_exact_share = 0.95;

struct Tally {
  int correct = 0, refused = 0, wrong = 0;  // of prompts that should parse
  int refusals_kept = 0, refusals_read = 0; // of prompts that should be refused
};

// Numbers compare by value: a width of 2 and of 2.0 are the same configuration.
json::value normalized(const json::value& v) {
  if (v.is_int64() || v.is_uint64()) return v.to_number<double>();
  if (v.is_array()) {
    json::array out;
    for (const auto& e : v.get_array()) out.push_back(normalized(e));
    return out;
  }
  if (v.is_object()) {
    json::object out;
    for (const auto& [k, e] : v.get_object()) out[k] = normalized(e);
    return out;
  }
  return v;
}

// Conditions joined by "and", and the alternatives joined by "or", hold in any
// order: "close > SMA(200) and RSI(2) < 10" is the same rule written the other
// way round, so both sides are put in one order before they are compared.
json::value in_canonical_order(json::value config) {
  const auto by_text = [](const json::value& a, const json::value& b) {
    return json::serialize(a) < json::serialize(b);
  };
  for (const char* rules : {"entry", "exit"}) {
    json::value* alternatives = config.as_object().if_contains(rules);
    if (!alternatives || !alternatives->is_array()) continue;
    for (auto& conditions : alternatives->as_array())
      if (conditions.is_array()) std::sort(conditions.as_array().begin(), conditions.as_array().end(), by_text);
    std::sort(alternatives->as_array().begin(), alternatives->as_array().end(), by_text);
  }
  return config;
}

// The expected mapping holds only what differs from the defaults; the bar size
// is the one field StrategyConfig requires that has a default in the reader.
json::value expected_config(json::object expect) {
  if (!expect.contains("timeframe")) expect["timeframe"] = "1 day";
  return in_canonical_order(normalized(vantrel::StrategyConfig(expect).to_json()));
}

// The fields in which two configurations differ, as "field: got ... expected ...".
std::string differences(const json::value& got, const json::value& expected) {
  std::string out;
  for (const auto& [key, value] : expected.as_object())
    if (!got.as_object().contains(key) || got.at(key) != value)
      out += "\n  " + std::string(key) + ": got " +
             (got.as_object().contains(key) ? json::serialize(got.at(key)) : std::string("nothing")) + ", expected " +
             json::serialize(value);
  return out;
}

void score_file(std::ifstream& in, std::map<std::string, Tally>& by_style, std::string& faults) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const json::object entry = json::parse(line).as_object();
    const std::string id(entry.at("id").as_string());
    Tally& tally = by_style[std::string(entry.at("style").as_string())];
    const bool should_refuse = entry.at("expect").is_string();
    std::optional<json::value> got;
    std::string refusal;
    try {
      got = in_canonical_order(
          normalized(vantrel::StrategyConfig(vantrel::parse_strategy(entry.at("prompt"))).to_json()));
    } catch (const vantrel::StrategyParseError& e) {
      refusal = e.what();
    }
    if (should_refuse) {
      if (got) {
        ++tally.refusals_read;
        faults += "WRONG " + id + ": read a prompt that must be refused as " + json::serialize(*got) + "\n";
      } else {
        ++tally.refusals_kept;
      }
    } else if (!got) {
      ++tally.refused;
      faults += "REFUSED " + id + ": " + refusal + "\n";
    } else if (*got == expected_config(entry.at("expect").as_object())) {
      ++tally.correct;
    } else {
      ++tally.wrong;
      faults += "WRONG " + id + ":" + differences(*got, expected_config(entry.at("expect").as_object())) + "\n";
    }
  }
}

// Prints the table and checks the two targets for one file. A file that is
// `optional` may be absent or hold no prompts: the test then says there was
// nothing to score and is reported as skipped, not as passed.
void check_file(const std::string& name, bool optional = false) {
  std::ifstream in(std::string(CORPUS_DIR) + "/" + name);
  if (!in && optional) GTEST_SKIP() << name << ": no such file, nothing to score";
  ASSERT_TRUE(in) << "cannot open the corpus file " << name;
  std::map<std::string, Tally> by_style;
  std::string faults;
  score_file(in, by_style, faults);
  if (by_style.empty()) {
    if (optional) GTEST_SKIP() << name << ": the file holds no prompts, nothing to score";
    FAIL() << name << " holds no prompts";
  }
  Tally total;
  std::printf("%s\n%-10s %8s %8s %6s | %15s %13s\n", name.c_str(), "style", "CORRECT", "REFUSED", "WRONG",
              "refusals kept", "refusals read");
  for (const auto& [style, t] : by_style) {
    std::printf("%-10s %8d %8d %6d | %15d %13d\n", style.c_str(), t.correct, t.refused, t.wrong, t.refusals_kept,
                t.refusals_read);
    total.correct += t.correct, total.refused += t.refused, total.wrong += t.wrong;
    total.refusals_kept += t.refusals_kept, total.refusals_read += t.refusals_read;
  }
  const int should_parse = total.correct + total.refused + total.wrong;
  const double exact = should_parse ? static_cast<double>(total.correct) / should_parse : 1.0;
  std::printf("%-10s %8d %8d %6d | %15d %13d   read exactly: %.1f%%\n\n", "all", total.correct, total.refused,
              total.wrong, total.refusals_kept, total.refusals_read, exact * 100);
  // Every prompt not read exactly, with the reason: set CORPUS_VERBOSE=1.
  if (const char* verbose = std::getenv("CORPUS_VERBOSE"); verbose && *verbose) std::printf("%s\n", faults.c_str());
  EXPECT_EQ(total.wrong + total.refusals_read, 0) << "prompts read as a different strategy (CORPUS_VERBOSE=1 lists them)";
  EXPECT_GE(exact, required_exact_share) << name << ": too few prompts read exactly";
}

TEST(StrategyCorpus, Development) { check_file("development.jsonl"); }
// The held-out file is written apart from the reader and scored once, when it is there.
TEST(StrategyCorpus, HeldOut) { check_file("held_out.jsonl", /*optional=*/true); }

}  // namespace
