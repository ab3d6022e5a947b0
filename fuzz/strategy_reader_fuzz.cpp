// Arbitrary text as a strategy in words. The reader either gives the fields of a
// strategy, or refuses the text with a StrategyParseError; the configuration
// built from the fields, or its ConfigError, follows. Every text on the way must
// be one the agent's JSON writer takes. Any other exception, a crash or a hang
// is a fault. Prompts reach the reader as JSON
// texts, which are UTF-8, so invalid bytes are first replaced as a JSON reader
// would refuse them.
#include <boost/json/value.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "agent/runtime/json_text.hpp"
#include "twsclient/wire/utf8_text.hpp"
#include "vantrel/schemas.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

void must_write(const boost::json::value& reply, const char* what) {
  try {
    (void)runtime::write_json(reply);
  } catch (const runtime::JsonError& e) {
    fail(std::string(what) + " cannot be written: " + e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string prompt =
      tws::wire::replace_invalid_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
  boost::json::object fields;
  try {
    fields = vantrel::parse_strategy(boost::json::string(prompt));
  } catch (const vantrel::StrategyParseError& e) {
    must_write(boost::json::object{{"error", e.what()}}, "the reader's refusal");
    return 0;
  }
  must_write(fields, "the strategy's fields");
  try {
    must_write(vantrel::StrategyConfig(fields).to_json(), "the strategy's configuration");
  } catch (const vantrel::ConfigError& e) {
    // Words the reader takes but whose values no strategy has ("a 250% stop").
    must_write(boost::json::object{{"error", e.what()}}, "the configuration's refusal");
  }
  return 0;
}
