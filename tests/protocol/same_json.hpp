#pragma once
// Strict equality of JSON values for tests: same kinds (an int64 is not a double),
// doubles compared bit for bit (so -0.0 differs from 0.0 and NaN equals NaN),
// object members compared in order.
#include <boost/json.hpp>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

namespace protocol_test {

inline bool same_json(const boost::json::value& a, const boost::json::value& b) {
  namespace json = boost::json;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case json::kind::null:
      return true;
    case json::kind::bool_:
      return a.get_bool() == b.get_bool();
    case json::kind::int64:
      return a.get_int64() == b.get_int64();
    case json::kind::uint64:
      return a.get_uint64() == b.get_uint64();
    case json::kind::double_:
      return std::bit_cast<std::uint64_t>(a.get_double()) ==
                 std::bit_cast<std::uint64_t>(b.get_double()) ||
             (a.get_double() != a.get_double() && b.get_double() != b.get_double());
    case json::kind::string:
      return a.get_string() == b.get_string();
    case json::kind::array: {
      const auto& x = a.get_array();
      const auto& y = b.get_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!same_json(x[i], y[i])) return false;
      }
      return true;
    }
    case json::kind::object: {
      const auto& x = a.get_object();
      const auto& y = b.get_object();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (i->key() != j->key() || !same_json(i->value(), j->value())) return false;
      }
      return true;
    }
  }
  return false;
}

// Boost's own serializer, kind-tagged, for failure messages only.
inline std::string describe(const boost::json::value& v) {
  return std::string(boost::json::to_string(v.kind())) + " " +
         boost::json::serialize(v);
}

// Shared by the tables of cases.
inline const double kInf = std::numeric_limits<double>::infinity();
inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An object with its members in the order given.
inline boost::json::object ordered(std::initializer_list<std::pair<const char*, boost::json::value>> members) {
  boost::json::object object;
  for (const auto& [key, value] : members) object.insert_or_assign(key, value);
  return object;
}

}  // namespace protocol_test
