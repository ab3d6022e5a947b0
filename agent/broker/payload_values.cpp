/*
 * Converts single JSON payload values into the text and number fields of broker records. When the
 * value's kind does not fit, it throws std::invalid_argument naming the member and the kind it
 * got. refuse_nul_texts instead walks a whole value, lists and objects included, looking for NUL
 * characters.
 */
#include "agent/broker/payload_values.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "agent/runtime/json_text.hpp"

namespace broker {

namespace json = boost::json;

namespace {

// Supplies the kind in words for the error text, e.g. payload member "strike" must be a number,
// not a text.
std::string_view kind_name(const json::value& value) {
  switch (value.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return "a boolean";
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_: return "a number";
    case json::kind::string: return "a text";
    case json::kind::array: return "a list";
    case json::kind::object: return "an object";
  }
  return "a value";
}

[[noreturn]] void refuse(std::string_view member, std::string_view wanted, const json::value& value) {
  throw std::invalid_argument(fmt::format("payload member \"{}\" must be {}, not {}", member, wanted, kind_name(value)));
}

}  // namespace

std::string text_field(const json::value& value, std::string_view member) {
  if (value.is_null()) return {};
  // A number goes as its JSON text, so 150 becomes "150" and the NUL scan below only ever sees
  // real texts.
  if (value.is_number()) return runtime::write_json(value);
  const json::string* text = value.if_string();
  if (!text) refuse(member, "a text", value);
  if (text->find('\0') != json::string::npos)
    throw std::invalid_argument(fmt::format("payload member \"{}\" holds a NUL character", member));
  return std::string(*text);
}

double number_field(const json::value& value, std::string_view member, double unset) {
  if (value.is_null()) return unset;
  return required_number(value, member);
}

double required_number(const json::value& value, std::string_view member) {
  if (!value.is_number()) refuse(member, "a number", value);
  // Integers of either sign are converted to double here as well, so 3 and 3.0 give the same
  // result.
  return value.to_number<double>();
}

void refuse_nul_texts(const json::value& value) {
  const auto refuse_nul = [](json::string_view text) {
    if (text.find('\0') != json::string_view::npos)
      throw std::invalid_argument("the request holds a text with a NUL character");
  };
  if (const json::string* text = value.if_string()) {
    refuse_nul(*text);
  } else if (const json::array* list = value.if_array()) {
    for (const json::value& element : *list) refuse_nul_texts(element);
  } else if (const json::object* object = value.if_object()) {
    for (const json::key_value_pair& member : *object) {
      // Keys are scanned as well as values, so an object whose member name holds NUL is refused
      // even when its value is clean.
      refuse_nul(member.key());
      refuse_nul_texts(member.value());
    }
  }
}

}  // namespace broker
