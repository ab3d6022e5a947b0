#pragma once
// parse_strategy: a trading strategy in plain English to the mapping that
// StrategyConfig is built from. Rule-based and offline: the same words always
// give the same strategy. The grammar is described in the package's README.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <stdexcept>

namespace vantrel {

// Says what the prompt lacks or which words were not understood.
struct StrategyParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `prompt` is a text, or null (which fails: there is nothing to read).
boost::json::object parse_strategy(const boost::json::value& prompt);

}  // namespace vantrel
