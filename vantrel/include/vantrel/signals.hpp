#pragma once
// The entry and exit signals of a strategy, read bar by bar at each close.
// Every indicator the rules name is kept once, however often it is named, and
// advanced one bar at a time: a signal at a bar can only depend on that bar
// and the ones before it.
#include <memory>

#include "vantrel/bar_table.hpp"
#include "vantrel/schemas.hpp"

namespace vantrel {

class SignalReader {
 public:
  SignalReader(const Rule& entry, const Rule& exit);
  ~SignalReader();
  SignalReader(SignalReader&&) noexcept;
  SignalReader& operator=(SignalReader&&) noexcept;

  // Takes bar `i` of `bars`; bars must come in order from 0.
  void advance(const BarTable& bars, std::size_t i);
  bool entry() const { return entry_; }
  bool exit() const { return exit_; }

 private:
  struct Lines;
  std::unique_ptr<Lines> lines_;
  bool entry_ = false, exit_ = false;
};

}  // namespace vantrel
