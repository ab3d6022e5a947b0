#pragma once
// log, exp and pow for the metrics, the same to the last bit on every system. The
// C libraries differ in the last bits (MinGW's pow for Windows by several units in
// the last place), and the annualised volatility subtracts two powers that are
// nearly equal, so such a difference shows in the digits a backtest reply carries.
// These are computed in software at 113 bits by Boost.Multiprecision and rounded
// once to double.

namespace vantrel::elementary {

double log(double x);
double exp(double x);
double pow(double x, double y);

}  // namespace vantrel::elementary
