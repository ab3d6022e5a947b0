/*
 * Opens the file for appending, so earlier runs' lines stay, and writes each message as one JSON
 * line tagged with its connection.
 */
#include "tws-sim/protocol/journal.hpp"

#include <boost/json/serialize.hpp>

#include <stdexcept>

namespace sim::protocol {

Journal::Journal(const std::string& path) : out_(path, std::ios::app) {
  if (!out_) throw std::runtime_error("cannot open the journal " + path);
}

void Journal::record(int connection, boost::json::object entry) {
  // A default-constructed journal has no open file, so it drops every entry.
  if (!enabled()) return;
  entry["connection"] = connection;
  out_ << boost::json::serialize(entry) << '\n';
  out_.flush();
}

}  // namespace sim::protocol
