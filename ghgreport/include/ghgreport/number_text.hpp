#pragma once
// Numbers as the page shows them.

#include <string>

namespace ghgreport {

// A whole number with thousands separators, rounded to the nearest whole
// (ties away from zero); no sign for zero:
//   15373099.0 -> "15,373,099"   -2.6 -> "-3"   -0.0 -> "0"   1e20 -> "100,000,000,000,000,000,000"
std::string grouped(double value);

// The same with a sign always, for differences: 1 -> "+1", -2 -> "-2", 0 -> "0".
std::string signed_grouped(double value);

// A tick label in a chart's unit, at most two decimals, none trailing:
//   axis_number(2.5e6, 1e6) -> "2.5"   axis_number(15e6, 1e6) -> "15"   axis_number(-0.0, 1) -> "0"
std::string axis_number(double value, double unit);

}  // namespace ghgreport
