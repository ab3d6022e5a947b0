#include "tws-sim/protocol/field_reader.hpp"

#include <boost/json/array.hpp>

namespace sim::protocol {

FieldReader::FieldReader(std::string_view payload, const char* messageName) : decoder_(payload) {
  journal_["msg"] = messageName;
}

std::string FieldReader::text(const char* name) {
  std::string value = decoder_.text();
  journal_[name] = value;
  return value;
}

int FieldReader::integer(const char* name) {
  const int value = decoder_.int32();
  journal_[name] = value;
  return value;
}

long long FieldReader::integer64(const char* name) {
  const long long value = decoder_.integer();
  journal_[name] = value;
  return value;
}

bool FieldReader::boolean(const char* name) {
  const bool value = decoder_.boolean();
  journal_[name] = value;
  return value;
}

double FieldReader::number(const char* name) {
  // Read the text first so that the journal shows it even when it is malformed.
  tws::wire::Decoder copy = decoder_;
  journal_[name] = copy.text();
  return decoder_.number_or_unset();
}

void FieldReader::finish() {
  if (decoder_.done()) return;
  boost::json::array extra;
  // As UTF-8 like every other text of the journal, so each line reads as JSON.
  while (!decoder_.done()) extra.emplace_back(decoder_.text());
  journal_["unreadFields"] = std::move(extra);
}

}  // namespace sim::protocol
