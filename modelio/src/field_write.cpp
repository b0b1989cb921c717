// Field output: F w.d, I w and A w, each exactly w characters.

#include <charconv>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "modelio/fields.hpp"

namespace modelio {
namespace {

void right_aligned(std::string& out, int width, std::string_view text) {
  const auto w = static_cast<std::size_t>(width);
  const std::size_t at = out.size();
  out.resize(at + w, ' ');
  char* field = out.data() + at;
  if (text.size() > w) {
    std::memset(field, '*', w);
    return;
  }
  std::memcpy(field + (w - text.size()), text.data(), text.size());
}

// The whole number nearest to `value` (ties to even, from the exact value) as
// "digits." with its sign, written backwards from `end`; `negative` is the
// sign of the value itself, so -0.3 gives "-0.". Returns the first character.
char* whole_number_text(char* end, float value) {
  const bool negative = std::signbit(value);
  float magnitude = std::fabs(value);
  constexpr float two_23 = 8388608.0f;
  if (magnitude < two_23) {
    // Adding and removing 2^23 rounds to a whole number in the current
    // (nearest, ties to even) mode; both steps are exact otherwise.
    magnitude = (magnitude + two_23) - two_23;
  }
  char* p = end;
  *--p = '.';
  if (magnitude < 1.0e19f) {
    // Every float from 2^23 up is whole; below 2^64 it converts exactly.
    auto whole = static_cast<unsigned long long>(magnitude);
    do {
      *--p = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
  } else {
    // Print the exact whole number of a huge float.
    char digits[64];
    const int n = std::snprintf(digits, sizeof digits, "%.0f", static_cast<double>(magnitude));
    p -= n;
    std::memcpy(p, digits, static_cast<std::size_t>(n));
  }
  if (negative) *--p = '-';
  return p;
}

}  // namespace

void write_real_field(std::string& out, int width, int decimals, float value) {
  if (std::isnan(value)) return right_aligned(out, width, "NaN");
  if (std::isinf(value)) return right_aligned(out, width, value < 0 ? "-Infinity" : "Infinity");
  if (decimals == 0) {
    char buffer[96];
    char* const end = buffer + sizeof buffer;
    const char* first = whole_number_text(end, value);
    return right_aligned(out, width, {first, static_cast<std::size_t>(end - first)});
  }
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
