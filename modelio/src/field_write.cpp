// Field output: F w.d, I w and A w, each exactly w characters.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "modelio/fields.hpp"

namespace modelio {
namespace {

void right_aligned(std::string& out, int width, std::string_view text) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() > w) {
    out.append(w, '*');
    return;
  }
  out.append(w - text.size(), ' ');
  out.append(text);
}

// The whole number nearest to `value` (ties to even, from the exact value) as
// "digits." with its sign; `negative` is the sign of the value itself, so
// -0.3 gives "-0.".
std::string_view whole_number_text(char* buffer, std::size_t size, float value) {
  const bool negative = std::signbit(value);
  const float rounded = std::fabs(std::nearbyint(value));
  char* p = buffer;
  if (negative) *p++ = '-';
  if (rounded < 1.0e19f) {
    // Exactly representable as an integer: rounded is whole and below 2^64.
    const auto whole = static_cast<unsigned long long>(rounded);
    p = std::to_chars(p, buffer + size - 1, whole).ptr;
  } else {
    // Every float this large is a whole number; print it exactly.
    const int n = std::snprintf(p, static_cast<std::size_t>(buffer + size - 1 - p), "%.0f",
                                static_cast<double>(rounded));
    p += n;
  }
  *p++ = '.';
  return {buffer, static_cast<std::size_t>(p - buffer)};
}

}  // namespace

void write_real_field(std::string& out, int width, int decimals, float value) {
  if (std::isnan(value)) return right_aligned(out, width, "NaN");
  if (std::isinf(value)) return right_aligned(out, width, value < 0 ? "-Infinity" : "Infinity");
  char buffer[128];
  if (decimals == 0) return right_aligned(out, width, whole_number_text(buffer, sizeof buffer, value));
  // F w.d with decimals, from the exact value; the system writes none of these
  // but the codec handles every layout it parses.
  std::string text(static_cast<std::size_t>(decimals) + 64, '\0');
  const int n = std::snprintf(text.data(), text.size(), "%.*f", decimals, static_cast<double>(value));
  text.resize(static_cast<std::size_t>(n));
  right_aligned(out, width, text);
}

void write_integer_field(std::string& out, int width, std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  right_aligned(out, width, {buffer, static_cast<std::size_t>(end - buffer)});
}

void write_text_field(std::string& out, int width, std::string_view text) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    out.append(text.substr(0, w));
  } else {
    out.append(w - text.size(), ' ');
    out.append(text);
  }
}

}  // namespace modelio
