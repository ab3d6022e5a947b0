#pragma once
// The strategy of a backtest as the strategy reader understood the trader's words,
// said back in sentences, so that the reader of a report sees at once what was
// tested. A field, operand member or value it has no words for is shown as
// "name = value", so the configuration of a newer engine still shows whole.
#include <boost/json/object.hpp>

#include <string>
#include <vector>

namespace report {

// One sentence per line, in plain text (not yet escaped for HTML).
std::vector<std::string> strategy_in_words(const boost::json::object& strategy);

}  // namespace report
