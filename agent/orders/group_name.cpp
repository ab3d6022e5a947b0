/*
 * Appends the system clock's whole seconds since the epoch to the prefix, so any fraction of a
 * second is dropped.
 */
#include "agent/orders/group_name.hpp"

#include <chrono>

namespace orders {

std::string group_name(std::string_view prefix) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::string(prefix) + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace orders
