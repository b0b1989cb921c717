#pragma once
// Record layouts: a format string such as "(A4,F13.0,F13.0,F13.0)" parsed
// into its field descriptors. Fields lie side by side from column 1.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modelio {

enum class field_kind : std::uint8_t {
  integer,  // I
  text,     // A
  real      // F
};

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

// What is wrong with a format string, and where (1-based, counting the
// opening parenthesis), as scan_format finds it.
enum class format_fault : std::uint8_t {
  none,
  no_parentheses,      // not "(...)"
  missing_descriptor,  // nothing where a descriptor must stand: "()", "(A4,)"
  unknown_descriptor,  // a letter other than I, A or F
  bad_width,           // no width, 0, or above max_field_width
  no_point,            // F without ".d"
  no_decimals,         // F with "." but no digits after it
  too_wide,            // the widths add up to more than max_field_width
  no_comma,            // two descriptors not separated by a comma
};

struct format_scan {
  format_fault fault = format_fault::none;
  std::size_t position = 0;
  constexpr bool ok() const noexcept { return fault == format_fault::none; }
};

// The one format parser: calls `on_field` with each descriptor in order and
// says whether the whole string is well formed. It runs when the program is
// built for the formats the system names (see record_format) and at run time
// for parse_format.
template <class OnField>
constexpr format_scan scan_format(std::string_view format, OnField&& on_field) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto number = [&](std::string_view s, std::size_t& pos, int& value) {
    if (pos >= s.size() || !digit(s[pos])) return false;
    long v = 0;
    while (pos < s.size() && digit(s[pos])) {
      v = v * 10 + (s[pos] - '0');
      if (v > max_field_width) return false;
      ++pos;
    }
    value = static_cast<int>(v);
    return true;
  };
  if (format.size() < 2 || format.front() != '(' || format.back() != ')')
    return {format_fault::no_parentheses, 1};
  const std::string_view body = format.substr(1, format.size() - 2);
  std::size_t pos = 0;
  long total = 0;
  while (true) {
    const auto at = [&](format_fault f) { return format_scan{f, pos + 2}; };
    if (pos >= body.size()) return at(format_fault::missing_descriptor);
    field_descriptor field;
    switch (body[pos]) {
      // clang-format off
      case 'I': case 'i': field.kind = field_kind::integer; break;
      case 'A': case 'a': field.kind = field_kind::text; break;
      case 'F': case 'f': field.kind = field_kind::real; break;
      // clang-format on
      default: return at(format_fault::unknown_descriptor);
    }
    ++pos;
    if (!number(body, pos, field.width) || field.width == 0) return at(format_fault::bad_width);
    if (field.kind == field_kind::real) {
      if (pos >= body.size() || body[pos] != '.') return at(format_fault::no_point);
      ++pos;
      if (!number(body, pos, field.decimals)) return at(format_fault::no_decimals);
    }
    total += field.width;
    if (total > max_field_width) return at(format_fault::too_wide);
    on_field(field);
    if (pos == body.size()) return {};
    if (body[pos] != ',') return at(format_fault::no_comma);
    ++pos;
  }
}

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
