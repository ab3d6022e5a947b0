#pragma once
#include <string>
#include <string_view>

namespace orders {

// `prefix` followed by the whole seconds since the Unix epoch: orders grouped within
// the same second share a name.
std::string group_name(std::string_view prefix);

}  // namespace orders
