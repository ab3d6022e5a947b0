#pragma once
// The journal: one JSON line per message the simulator received, so tests can
// check what reached "TWS".
#include <boost/json/object.hpp>

#include <fstream>
#include <string>

namespace sim::protocol {

class Journal {
 public:
  Journal() = default;
  explicit Journal(const std::string& path);

  bool enabled() const { return out_.is_open(); }
  // Adds the connection number and writes the line at once, so a test reading
  // the file while the simulator runs sees every message already handled.
  void record(int connection, boost::json::object entry);

 private:
  std::ofstream out_;
};

}  // namespace sim::protocol
