/*
 * Evaluates each function on the double widened to quad precision, then casts the result back to
 * double in one rounding.
 */
#include "elementary_math.hpp"

#include <boost/multiprecision/cpp_bin_float.hpp>

namespace vantrel::elementary {

namespace {
using wide = boost::multiprecision::cpp_bin_float_quad;
}

double log(double x) { return static_cast<double>(boost::multiprecision::log(wide(x))); }

double exp(double x) { return static_cast<double>(boost::multiprecision::exp(wide(x))); }

double pow(double x, double y) { return static_cast<double>(boost::multiprecision::pow(wide(x), wide(y))); }

}  // namespace vantrel::elementary
