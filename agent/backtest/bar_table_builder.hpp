#pragma once
// The bar table of a backtest, from the "data" rows of a historical reply.
#include <boost/json/value.hpp>

#include "vantrel/bar_table.hpp"

namespace backtest {

// One table row per row object, in order, dates read back as instants. An empty
// list gives an empty table (no columns, no index). A row that is not an object,
// lacks a member or carries a non-number price fails; so does an unreadable date.
vantrel::BarTable bar_table_from_rows(const boost::json::value& rows);

}  // namespace backtest
