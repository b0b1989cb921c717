#pragma once
// Small pieces of the findings' wording, shared by every check.

#include <string>
#include <string_view>

namespace ghgcheck::detail {

// Quoted, with control characters shown as escapes: "Production/a\tb.txt".
std::string quoted(std::string_view text);

// "1 record", "10 records".
std::string counted(long n, std::string_view noun);

}  // namespace ghgcheck::detail
