#pragma once
// The "ReportSnapshot" fundamentals report TWS gives for a company, as XML text.
#include <cstdint>
#include <string>

#include "tws-sim/market/instrument.hpp"

namespace sim {

// The report for a stock with a company report; "" for one without (an ETF).
// The numbers are the seed's and the previous close's, so the report stays the
// same through the session.
std::string snapshot_report(const Instrument& stock, std::uint64_t seed);

}  // namespace sim
