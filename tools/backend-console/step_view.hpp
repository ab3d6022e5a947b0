#pragma once
// How a request and its reply are shown on the screen: one block per step.
#include <boost/json/value.hpp>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace console {

// The reply as JSON, or nothing when the agent sent text that is not JSON.
std::optional<boost::json::value> read_reply(const std::string& text);

void show_request(std::ostream& out, int step, const boost::json::value& request);
void show_reply(std::ostream& out, const std::string& text, std::chrono::duration<double> took);

}  // namespace console
