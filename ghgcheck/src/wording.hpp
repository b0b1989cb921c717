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

}  // namespace ghgcheck::detail
