/*
 * Reads the members of a request payload by name and turns their values into texts and doubles,
 * throwing PayloadError with a message that names the member and shows the value it got as JSON
 * text. Every by-name reader goes through find_member, so a payload that is not an object fails on
 * the first member read. text_field and number_field hold the conversion rules, and optional_text
 * and optional_number add the lookup in front of them. refuse_nul_texts walks the whole payload,
 * keys included, and reports the first text that holds NUL.
 */
#include "agent/runtime/payload.hpp"

#include <boost/json/object.hpp>

#include "agent/runtime/json_text.hpp"

namespace runtime {

namespace json = boost::json;

namespace {

// An empty name stands for the payload itself, which gives messages such as "payload: expected an
// object, got 5".
std::string subject(std::string_view member) {
  if (member.empty()) return "payload";
  // The name as JSON text, so that odd characters in it stay readable.
  return "payload member " + write_json(json::string(member));
}

// The wording that text_field and refuse_nul_texts share when they refuse a text.
constexpr std::string_view kNoNul = "a text without NUL characters";

// Takes keys and string values alike, because both convert to json::string_view.
bool holds_nul(json::string_view text) { return text.find('\0') != json::string_view::npos; }

// The first text holding NUL in `value`, keys included, or nullptr.
const json::value* nul_text_in(const json::value& value, json::value& key_holder) {
  // A string is judged here directly; numbers, booleans and null fall through to nullptr.
  if (const json::string* text = value.if_string()) return holds_nul(*text) ? &value : nullptr;
  // Depth-first in element order, so the NUL text reported is the first one in document order.
  if (const json::array* list = value.if_array()) {
    for (const json::value& element : *list)
      if (const json::value* found = nul_text_in(element, key_holder)) return found;
  } else if (const json::object* object = value.if_object()) {
    for (const json::key_value_pair& member : *object) {
      // A key is checked before its value, so a member whose key and value both hold NUL is
      // reported by its key.
      if (holds_nul(member.key())) {
        // A key is not a json::value, so a copy goes into the caller's key_holder and that copy's
        // address is returned; it stays valid only while key_holder lives.
        key_holder = json::string(member.key());
        return &key_holder;
      }
      if (const json::value* found = nul_text_in(member.value(), key_holder)) return found;
    }
  }
  return nullptr;
}

}  // namespace

PayloadError::PayloadError(std::string_view member, std::string_view expected, const json::value& got)
    : std::runtime_error(subject(member) + ": expected " + std::string(expected) + ", got " + write_json(got)) {}

PayloadError::PayloadError(std::string_view member, std::string_view expected)
    : std::runtime_error(subject(member) + ": expected " + std::string(expected) + ", got no such member") {}

// The empty member name makes the message name the payload rather than a member.
const json::value* find_member(const json::value& payload, std::string_view name) {
  const json::object* object = payload.if_object();
  if (!object) throw PayloadError("", "an object", payload);
  return object->if_contains(name);
}

// Only absence throws; a member that is present but null is returned as it is.
const json::value& member(const json::value& payload, std::string_view name) {
  const json::value* v = find_member(payload, name);
  if (!v) throw PayloadError(name, "a value");
  return *v;
}

// fallback is taken by value so that it can be moved out when the member is absent; a present
// member is copied.
json::value member_or(const json::value& payload, std::string_view name, json::value fallback) {
  const json::value* v = find_member(payload, name);
  return v ? *v : std::move(fallback);
}

bool is_missing(const json::value& payload, std::string_view name) {
  const json::value* v = find_member(payload, name);
  // A present null counts the same as an absent member.
  return v == nullptr || v->is_null();
}

bool is_empty_value(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null: return true;
    case json::kind::bool_: return !v.get_bool();
    case json::kind::int64: return v.get_int64() == 0;
    case json::kind::uint64: return v.get_uint64() == 0;
    // -0.0 compares equal to 0.0, so it is empty as well.
    case json::kind::double_: return v.get_double() == 0.0;  // NaN is not empty
    case json::kind::string: return v.get_string().empty();
    case json::kind::array: return v.get_array().empty();
    case json::kind::object: return v.get_object().empty();
  }
  // Reached only if kind() holds none of the listed kinds.
  return false;
}

bool is_empty(const json::value& payload, std::string_view name) {
  const json::value* v = find_member(payload, name);
  // An absent member counts as empty.
  return v == nullptr || is_empty_value(*v);
}

std::string text_field(const json::value& value, std::string_view member) {
  if (value.is_null()) return {};
  // Numbers and booleans go out as write_json's text, e.g. true -> "true", 100 -> "100".
  if (value.is_number() || value.is_bool()) return write_json(value);
  const json::string* text = value.if_string();
  if (!text) throw PayloadError(member, "a text or a number", value);
  // Only strings need this check, because the text written for a number or a boolean holds no NUL.
  if (holds_nul(*text)) throw PayloadError(member, kNoNul, value);
  return std::string(*text);
}

double number_field(const json::value& value, std::string_view member, double unset) {
  // Example: null with unset = -1 gives -1; "abc" throws from required_number.
  if (value.is_null()) return unset;
  return required_number(value, member);
}

double required_number(const json::value& value, std::string_view member) {
  if (!value.is_number()) throw PayloadError(member, "a number", value);
  // An int64 or uint64 member comes back as the nearest double.
  return value.to_number<double>();
}

std::string optional_text(const json::value& payload, std::string_view name) {
  const json::value* value = find_member(payload, name);
  // An absent member and a present null both give an empty text, so callers cannot tell them
  // apart.
  return value ? text_field(*value, name) : std::string();
}

double optional_number(const json::value& payload, std::string_view name, double unset) {
  const json::value* value = find_member(payload, name);
  // An absent member and a present null both give `unset`.
  return value ? number_field(*value, name, unset) : unset;
}

void refuse_nul_texts(const json::value& payload) {
  // Declared here so that the key copy nul_text_in points at outlives the PayloadError built from
  // it.
  json::value key_holder;
  const json::object* object = payload.if_object();
  if (!object) {
    // For a payload that is not an object, the message names the payload itself.
    if (const json::value* text = nul_text_in(payload, key_holder)) throw PayloadError("", kNoNul, *text);
    return;
  }
  // For an object, a NUL found deeper down is reported under the name of the top-level member that
  // holds it.
  for (const json::key_value_pair& member : *object) {
    if (holds_nul(member.key()))
      throw PayloadError("", "member names without NUL characters", json::string(member.key()));
    if (const json::value* text = nul_text_in(member.value(), key_holder)) throw PayloadError(member.key(), kNoNul, *text);
  }
}

}  // namespace runtime
