#include "agent/runtime/payload.hpp"

#include <boost/json/object.hpp>
#include <string>

namespace runtime {

namespace json = boost::json;

const json::value* find_member(const json::value& payload, std::string_view name) {
  const json::object* object = payload.if_object();
  if (!object) throw PayloadError("payload is not an object (reading '" + std::string(name) + "')");
  return object->if_contains(name);
}

bool is_absent(const json::value& payload, std::string_view name) {
  return find_member(payload, name) == nullptr;
}

bool is_missing(const json::value& payload, std::string_view name) {
  const json::value* v = find_member(payload, name);
  return v == nullptr || v->is_null();
}

bool is_empty_value(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null: return true;
    case json::kind::bool_: return !v.get_bool();
    case json::kind::int64: return v.get_int64() == 0;
    case json::kind::uint64: return v.get_uint64() == 0;
    case json::kind::double_: return v.get_double() == 0.0;  // NaN is not empty
    case json::kind::string: return v.get_string().empty();
    case json::kind::array: return v.get_array().empty();
    case json::kind::object: return v.get_object().empty();
  }
  return false;
}

bool is_empty(const json::value& payload, std::string_view name) {
  const json::value* v = find_member(payload, name);
  return v == nullptr || is_empty_value(*v);
}

json::value member_or(const json::value& payload, std::string_view name, json::value fallback) {
  const json::value* v = find_member(payload, name);
  return v ? *v : std::move(fallback);
}

const json::value& member(const json::value& payload, std::string_view name) {
  const json::value* v = find_member(payload, name);
  if (!v) throw PayloadError("payload has no member '" + std::string(name) + "'");
  return *v;
}

}  // namespace runtime
