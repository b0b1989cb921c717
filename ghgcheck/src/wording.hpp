#pragma once
// Small pieces of the findings' wording, shared by every check.

#include <string>
#include <string_view>

namespace ghgcheck::detail {

// Quoted, with control characters shown as escapes: "Production/a\tb.txt".
std::string quoted(std::string_view text);

// "1 record", "10 records".
std::string counted(long n, std::string_view noun);

// The shortest text that reads back as `value`, without an exponent for the
// sizes a table holds: 1.5, 0.01021, 500000 (not 5e+05).
std::string shortest(float value);

// A figure of a range or an intensity to four significant digits, without
// an exponent where a plain number is short: 0.01021, 24600000, 2.5e-09.
std::string plain(double value);

}  // namespace ghgcheck::detail
