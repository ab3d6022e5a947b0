#pragma once
// --report DIR: after each backtest reply the console asks the agent, over the same
// link and like any backend request, for the bars the backtest ran over (its symbol,
// "1 Y", its bar size), and writes the report page into DIR. The extra request and
// its reply are not shown as a step of the session; lines starting "report:" tell what
// happened, and the session's own requests and replies stay paired as before.
#include "backend_server.hpp"
#include "console_options.hpp"

#include <boost/json/value.hpp>

#include <ostream>

namespace console {

enum class ReportOutcome {
  not_asked,    // no --report, or the reply is not a backtest reply
  written,
  not_written,  // said why on `out`; the session goes on
  timed_out,    // the bars did not come in time: a late reply could pass for the next one
};

ReportOutcome write_backtest_report(backend_console::BackendServer& server, const boost::json::value& reply,
                                    const Options& options, std::ostream& out);

}  // namespace console
