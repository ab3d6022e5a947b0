#pragma once
// How many rows of a result a request's count takes, with the meaning a count has
// when slicing a list from its start: null takes all, a negative -n all but the
// last n, a count above the size all.
#include <boost/json/value.hpp>

#include <cstddef>

namespace market {

// Throws runtime::PayloadError when the count is not an integer (text, 5.0, true).
std::size_t rows_taken(const boost::json::value& count, std::size_t available);

}  // namespace market
