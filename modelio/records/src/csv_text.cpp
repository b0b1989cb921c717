/*
 * Appends single CSV fields to a string, quoting text only where needed; separators and line ends
 * are left to the caller.
 */
#include "modelio/csv_text.hpp"

#include <charconv>
#include <cmath>

namespace modelio {
namespace {

// Blanks at either end would be lost by many readers; quoting keeps them.
bool needs_quotes(std::string_view field) noexcept {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  for (const char c : field)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

void append_csv_field(std::string& out, std::string_view field) {
  if (!needs_quotes(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (const char c : field) {
    // A quote inside a quoted field is doubled: a"b is written as "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void append_csv_number(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
  } else {
    char text[32];
    // Without a precision, to_chars writes the shortest digits that read back to the same double,
    // which fit in 32 characters.
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
  }
}

}  // namespace modelio
