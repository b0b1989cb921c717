#pragma once
// The CSV forms every report file of the system shares: rows end in CRLF
// (RFC 4180), a field is quoted only when it must be, and a number is the
// shortest text that reads back to the same double.

#include <string>
#include <string_view>

namespace modelio {

inline constexpr std::string_view csv_row_end = "\r\n";

// Appends one field, quoted when it needs to be:
//   abc -> abc   a,b -> "a,b"   say "hi" -> "say ""hi"""   (blank)15 -> "(blank)15"
void append_csv_field(std::string& out, std::string_view field);

// Appends a double in its shortest round-trip form:
//   0.1 -> "0.1"   1e21 -> "1e+21"   -0.0 -> "-0"   -inf -> "-Infinity"   NaN -> "NaN"
void append_csv_number(std::string& out, double value);

}  // namespace modelio
