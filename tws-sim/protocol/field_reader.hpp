#pragma once
// Reads one client message field by field and records every field under its
// name, so the journal shows exactly what the simulator received.
#include <boost/json/object.hpp>

#include <string>
#include <string_view>

#include "wire/fields.hpp"

namespace sim::protocol {

class FieldReader {
 public:
  FieldReader(std::string_view payload, const char* messageName);

  std::string text(const char* name);
  int integer(const char* name);       // "" reads as 0
  long long integer64(const char* name);
  bool boolean(const char* name);      // "" and "0" are false
  // Prices and sizes: the journal keeps the text as sent ("" for unset).
  double number(const char* name);     // "" reads as the unset value
  void skip(const char* name) { text(name); }

  std::size_t remaining() const { return decoder_.remaining(); }
  // Notes fields left unread, which means the client sent a longer message than
  // this version's.
  void finish();
  boost::json::object take_journal() { return std::move(journal_); }

 private:
  tws::wire::Decoder decoder_;
  boost::json::object journal_;
};

}  // namespace sim::protocol
