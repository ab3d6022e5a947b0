/*
 * Reads the action and quantity members of a payload or OCA entry through the broker field
 * parsers; a missing member gives an empty action or the broker's unset quantity.
 */
#include "agent/orders/order_fields.hpp"

#include "agent/broker/payload_values.hpp"
#include "agent/runtime/payload.hpp"
#include "twsclient/broker/records.hpp"

namespace orders {

std::string order_action(const boost::json::value& source) {
  const boost::json::value* action = runtime::find_member(source, "action");
  return action ? broker::text_field(*action, "action") : std::string();
}

double order_quantity(const boost::json::value& source) {
  const boost::json::value* quantity = runtime::find_member(source, "quantity");
  return quantity ? broker::number_field(*quantity, "quantity", broker::UNSET_DOUBLE) : broker::UNSET_DOUBLE;
}

}  // namespace orders
