#pragma once
// Record layouts: a format string such as "(A4,F13.0,F13.0,F13.0)" parsed
// into its field descriptors. Fields lie side by side from column 1.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modelio {

enum class field_kind : std::uint8_t { integer, text, real };  // I, A, F

struct field_descriptor {
  field_kind kind = field_kind::text;
  int width = 0;     // columns
  int decimals = 0;  // F fields only: implied decimals when no point is written
};

struct record_layout {
  std::string format;  // as written, for messages
  std::vector<field_descriptor> fields;

  int width() const noexcept;  // sum of the field widths
};

// Widths above this are refused as a format problem: no record of the system
// is near it, and it keeps every column number inside an int.
inline constexpr int max_field_width = 1 << 20;

// Parses a format string; descriptor letters in either case:
//   parse_format("(i2)")            -> one integer field of 2 columns
//   parse_format("(A22,F7.0,F8.6)") -> A22, F7.0, F8.6
// On a malformed string gives nothing and, when `problem` is given, says why.
std::optional<record_layout> parse_format(std::string_view format, std::string* problem = nullptr);

// The same, for the layouts the programs name: a malformed string is a
// model_error.
record_layout layout(std::string_view format);

// A short name for a descriptor, as messages show it: "F13.0", "I2", "A24".
std::string descriptor_text(const field_descriptor& field);

}  // namespace modelio
