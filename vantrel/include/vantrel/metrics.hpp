#pragma once
// The summary statistics of a run, defined as backtesting.py defines them
// (see the package README for each one).
#include <boost/json/object.hpp>

#include "vantrel/bar_table.hpp"
#include "vantrel/engine.hpp"

namespace vantrel {

boost::json::object summarize(const BarTable& bars, const Simulation& run, double initial_capital);

}  // namespace vantrel
