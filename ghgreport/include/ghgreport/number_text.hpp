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

// A value in millions of its unit, rounded to three significant digits (to
// nearest, an exact tie to even), grouped by three, no sign for zero; NaN and
// the infinities as grouped() writes them. The page's tables show this, the
// exact value in a title beside it.
//   204145100 -> "204"   38120094 -> "38.1"   6216 -> "0.00622"
//   999500000 -> "1,000"   -1599535848 -> "-1,600"   0 -> "0"
std::string in_millions(double value);

}  // namespace ghgreport
