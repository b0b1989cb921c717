// Field output: F w.d, I w and A w, each exactly w characters.

#include <bit>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "modelio/fields.hpp"
#include "powers_of_ten.hpp"

namespace modelio {
namespace {

// Writes `text` right-aligned in the `width` characters at `field`, or
// asterisks when it does not fit.
void right_aligned(char* field, std::size_t width, std::string_view text) {
  if (text.size() > width) {
    std::memset(field, '*', width);
    return;
  }
  const std::size_t blanks = width - text.size();
  if (width <= 16) {
    // Narrow fields: fixed-size copies that the compiler inlines.
    std::memcpy(field, "                ", 16 > width ? width : 16);
  } else {
    std::memset(field, ' ', blanks);
  }
  std::memcpy(field + blanks, text.data(), text.size());
}

// The field's characters are appended as one block and then filled in place.
template <class Fill>
void append_field(std::string& out, int width, Fill&& fill) {
  const auto w = static_cast<std::size_t>(width);
  const std::size_t at = out.size();
  out.append(w, ' ');
  fill(out.data() + at, w);
}

// The exact whole number of a float of 10^19 or more (every such float is
// whole), with its sign, written backwards from `end`. Returns the first
// character.
char* huge_whole_number_text(char* end, float value) {
  char digits[64];
  const int n = std::snprintf(digits, sizeof digits, "%.0f", static_cast<double>(std::fabs(value)));
  char* p = end;
  *--p = '.';
  p -= n;
  std::memcpy(p, digits, static_cast<std::size_t>(n));
  if (std::signbit(value)) *--p = '-';
  return p;
}

// Decimal digits of `v` (1 for 0).
std::size_t decimal_digits(std::uint64_t v) noexcept {
  using detail::powers_of_ten;
  // log10 from the bit length (1233/4096 ~ log10 2), then one correction.
  const auto bits = static_cast<std::size_t>(std::bit_width(v | 1));
  const std::size_t guess = (bits * 1233) >> 12;
  return guess + 1 + (guess < 19 && v >= powers_of_ten[guess + 1] ? 1 : 0) -
         (guess > 0 && v < powers_of_ten[guess] ? 1 : 0);
}

// Blanks across a field; the widths of the system's records get fixed-size
// stores the compiler inlines.
void blank_field(char* field, std::size_t width) noexcept {
  static constexpr char blanks[] = "                ";
  if (width == 14) std::memcpy(field, blanks, 14);
  else if (width == 13) std::memcpy(field, blanks, 13);
  else std::memset(field, ' ', width);
}

// F w.0 of a finite value whose rounded magnitude is below 10^19, written
// straight into its field: blanks, sign, digits, point.
void put_whole_number(char* field, std::size_t width, bool negative, std::uint64_t whole) {
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const std::size_t length = decimal_digits(whole) + 1 + (negative ? 1 : 0);
  if (length > width) {
    std::memset(field, '*', width);
    return;
  }
  // Blanks first, then the digits straight into place from the right, two
  // at a time; the low eight digits of a large number in 32-bit steps.
  blank_field(field, width);
  char* p = field + width;
  *--p = '.';
  auto put_pairs = [&p](std::uint32_t v, int pairs_to_write) {
    for (int i = 0; i < pairs_to_write; ++i) {
      const auto pair = static_cast<std::size_t>(v % 100) * 2;
      v /= 100;
      *--p = pairs[pair + 1];
      *--p = pairs[pair];
    }
  };
  while (whole > 0xFFFFFFFFull) {
    put_pairs(static_cast<std::uint32_t>(whole % 100000000), 4);
    whole /= 100000000;
  }
  auto small = static_cast<std::uint32_t>(whole);
  while (small >= 100) {
    const auto pair = static_cast<std::size_t>(small % 100) * 2;
    small /= 100;
    *--p = pairs[pair + 1];
    *--p = pairs[pair];
  }
  if (small >= 10) {
    const auto pair = static_cast<std::size_t>(small) * 2;
    *--p = pairs[pair + 1];
    *--p = pairs[pair];
  } else {
    *--p = static_cast<char>('0' + small);
  }
  if (negative) *--p = '-';
}

}  // namespace

void put_real_field(char* field, int width, int decimals, float value) {
  const auto w = static_cast<std::size_t>(width);
  if (std::isnan(value)) return right_aligned(field, w, "NaN");
  if (std::isinf(value)) return right_aligned(field, w, value < 0 ? "-Infinity" : "Infinity");
  if (decimals == 0) {
    const bool negative = std::signbit(value);
    float magnitude = std::fabs(value);
    constexpr float two_23 = 8388608.0f;
    // Adding and removing 2^23 rounds to a whole number in the current
    // (nearest, ties to even) mode; every float from 2^23 up is whole.
    if (magnitude < two_23) magnitude = (magnitude + two_23) - two_23;
    if (magnitude < 1.0e19f) return put_whole_number(field, w, negative, static_cast<std::uint64_t>(magnitude));
    char buffer[96];
    char* const end = buffer + sizeof buffer;
    const char* first = huge_whole_number_text(end, value);
    return right_aligned(field, w, {first, static_cast<std::size_t>(end - first)});
  }
  // F w.d with decimals, from the exact value; the system writes none of these
  // but the codec handles every layout it parses.
  std::string text(static_cast<std::size_t>(decimals) + 64, '\0');
  const int n = std::snprintf(text.data(), text.size(), "%.*f", decimals, static_cast<double>(value));
  text.resize(static_cast<std::size_t>(n));
  right_aligned(field, w, text);
}

void put_integer_field(char* field, int width, std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  right_aligned(field, static_cast<std::size_t>(width), {buffer, static_cast<std::size_t>(end - buffer)});
}

void put_text_field(char* field, int width, std::string_view text) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    std::memcpy(field, text.data(), w);
  } else {
    std::memset(field, ' ', w - text.size());
    std::memcpy(field + (w - text.size()), text.data(), text.size());
  }
}

void write_real_field(std::string& out, int width, int decimals, float value) {
  append_field(out, width, [&](char* f, std::size_t) { put_real_field(f, width, decimals, value); });
}

void write_integer_field(std::string& out, int width, std::int64_t value) {
  append_field(out, width, [&](char* f, std::size_t) { put_integer_field(f, width, value); });
}

void write_text_field(std::string& out, int width, std::string_view text) {
  append_field(out, width, [&](char* f, std::size_t) { put_text_field(f, width, text); });
}

}  // namespace modelio
