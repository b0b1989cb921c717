// Properties of the F field over many single-precision values, against
// references computed here with exact integer arithmetic:
// - text with nine significant digits (the console form, printf's %.8e, with
//   E or D exponents, with inner blanks, with the point written or implied),
//   and the shortest text that identifies the value, read back to the bits it
//   was printed from;
// - the exact decimal value halfway between two neighbouring floats reads as
//   the even one, and anything nearer to one of them reads as that one;
// - F w.0 output is the whole number nearest to the exact value (ties to
//   even), w asterisks when it does not fit, "-0." for negatives that round to
//   zero, and reads back to that whole number.
//
// The values are the boundaries below and a seeded random set of finite bit
// patterns. GHG_ROUNDTRIP_VALUES=N sets the size of the random set (default
// 5000: a fraction of a second, about one under the sanitizers); a long
// run is, for instance, GHG_ROUNDTRIP_VALUES=20000000.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "modelio/console.hpp"
#include "modelio/fields.hpp"

namespace {

__extension__ typedef unsigned __int128 uint128;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

std::string hex(float f) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(bits(f)));
  return text;
}

// A float as m x 2^e with m a whole number below 2^24.
struct binary_value {
  bool negative;
  std::uint32_t m;
  int e;
};

binary_value decompose(float f) {
  const std::uint32_t b = bits(f);
  const bool negative = (b >> 31) != 0;
  const auto biased = static_cast<int>((b >> 23) & 0xffu);
  const std::uint32_t fraction = b & 0x7fffffu;
  if (biased == 0) return {negative, fraction, -149};  // zero and subnormals
  return {negative, fraction | 0x800000u, biased - 150};
}

std::string decimal_text(uint128 n) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return digits;
}

// The whole number nearest to |f|, ties to even.
uint128 nearest_whole(float f) {
  const binary_value v = decompose(f);
  if (v.e >= 0) return static_cast<uint128>(v.m) << v.e;
  const int s = -v.e;
  if (s > 25) return 0;  // m < 2^24 is below half of 2^s
  const std::uint32_t q = v.m >> s;
  const std::uint32_t r = v.m & ((1u << s) - 1);
  const std::uint32_t half = 1u << (s - 1);
  return (r > half || (r == half && (q & 1u) != 0)) ? q + 1u : q;
}

// F w.0 of a finite value by the output rule.
std::string expected_whole_field(float f, std::size_t width) {
  std::string text = std::signbit(f) ? "-" : "";
  text += decimal_text(nearest_whole(f));
  text += '.';
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

// The exact value S x 2^k as decimal digits D and a power of ten X, value
// D x 10^X, by repeated multiplication in base 10^9.
struct exact_decimal {
  std::string digits;
  int exponent;
};

exact_decimal exact_value(std::uint64_t s, int k) {
  constexpr std::uint64_t base = 1'000'000'000;
  std::vector<std::uint64_t> limbs;  // least significant first
  for (std::uint64_t rest = s; rest != 0; rest /= base) limbs.push_back(rest % base);
  auto multiply = [&](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t t = limb * factor + carry;
      limb = t % base;
      carry = t / base;
    }
    if (carry != 0) limbs.push_back(carry);
  };
  for (int i = 0; i < std::abs(k); ++i) multiply(k > 0 ? 2 : 5);  // 2^-j = 5^j x 10^-j
  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    digits += std::string(9 - part.size(), '0') + part;
  }
  return {digits, k > 0 ? 0 : k};
}

// The exact decimal value halfway between the positive float f and the next
// float up.
exact_decimal midpoint_above(float f) {
  const binary_value a = decompose(f);
  // Above FLT_MAX comes infinity, whose bits decompose as 2^23 x 2^105 = 2^128:
  // the value its midpoint is taken to.
  const binary_value b = decompose(std::nextafter(f, std::numeric_limits<float>::infinity()));
  const int e = std::min(a.e, b.e);
  const std::uint64_t sum = (std::uint64_t{a.m} << (a.e - e)) + (std::uint64_t{b.m} << (b.e - e));
  return exact_value(sum, e - 1);
}

std::string decrement(std::string digits) {
  std::size_t i = digits.size();
  while (i-- > 0) {
    if (digits[i] != '0') {
      --digits[i];
      break;
    }
    digits[i] = '9';
  }
  return digits;
}

std::string scientific(const exact_decimal& d) { return d.digits + "e" + std::to_string(d.exponent); }

std::string with_blanks_inside(const std::string& text) {
  std::string spaced = " ";
  for (const char ch : text) (spaced += ch) += ' ';
  return spaced;
}

// The text without its point, and the number of mantissa digits that
// followed the point.
std::pair<std::string, int> without_point(const std::string& text) {
  const std::size_t point = text.find('.');
  int decimals = 0;
  for (std::size_t i = point + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    ++decimals;
  std::string rest = text;
  rest.erase(point, 1);
  return {rest, decimals};
}

::testing::AssertionResult reads_as(const std::string& text, int decimals, float expected) {
  const auto r = modelio::read_real_field(text, decimals);
  if (!r.ok())
    return ::testing::AssertionFailure() << '"' << text << "\" d=" << decimals << ": "
                                         << modelio::problem_text(r.problem) << ", expected " << hex(expected);
  if (bits(r.value) != bits(expected))
    return ::testing::AssertionFailure() << '"' << text << "\" d=" << decimals << " reads " << hex(r.value)
                                         << ", expected " << hex(expected);
  return ::testing::AssertionSuccess();
}

std::string printf_e(float f) {
  char text[32];
  std::snprintf(text, sizeof text, "%.8e", static_cast<double>(f));
  return text;
}

std::string console_form(float f) {
  std::string text;
  modelio::append_console_real(text, f);
  return text;
}

std::string replaced(std::string text, char from, char to) {
  for (char& ch : text)
    if (ch == from) ch = to;
  return text;
}

std::vector<float> boundary_values() {
  // clang-format off
  std::vector<float> v = {
      0.0f,
      0x1p-149f,              // FLT_TRUE_MIN
      0x1p-148f,              // FLT_TRUE_MIN x 2
      0x1.fffffcp-127f,       // largest subnormal
      FLT_MIN,                // smallest normal
      0x1.fffffep127f,        // FLT_MAX
      0x1.fffffcp127f,        // below FLT_MAX
      16777216.0f, 16777218.0f, 8388607.5f, 8388608.0f, 8388606.5f,  // where halves and odd wholes end
      0.5f, 1.5f, 2.5f, 3.5f, 0.49999997f, 0.50000006f, 1.4999999f, 2.5000002f,
      9999999827968.0f,       // the float nearest 10^13: 13 digits, fills F14.0
      10000000876544.0f,      // the next one: 14 digits, too long
      999999995904.0f,        // 10^12: with a minus sign fills F14.0
      1000000061440.0f,       // the next one
      123.4f, 0.3f, 2.6f, 123456789.0f, 0.1f, 0.099999994f, 999999936.0f, 1.0e9f,
  };
  // clang-format on
  for (int k = -45; k <= 38; ++k) {
    const float p = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);  // nearest float to 10^k
    v.insert(v.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, FLT_MAX)});
  }
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

// Boundaries, then random finite bit patterns: every other one anywhere, the
// rest with magnitudes from 2^-9 to 2^45, where fixed-point console forms and
// F14.0 digits are.
const std::vector<float>& values() {
  static const std::vector<float> all = [] {
    std::vector<float> v = boundary_values();
    const char* count_text = std::getenv("GHG_ROUNDTRIP_VALUES");
    const long count = count_text != nullptr ? std::atol(count_text) : 5000;
    std::mt19937 random(20240601u);
    for (long i = 0; i < count; ++i) {
      std::uint32_t b = static_cast<std::uint32_t>(random());
      if (i % 2 == 1) b = (b & 0x807fffffu) | ((118u + b % 54u) << 23);
      const float f = from_bits(b);
      if (std::isfinite(f)) v.push_back(f);
    }
    return v;
  }();
  return all;
}

TEST(FloatRoundTrip, NineSignificantDigitsReadBackToTheSameBits) {
  for (const float f : values()) {
    const std::string console = console_form(f);
    const std::string e = printf_e(f);
    for (const std::string& text : {console, e}) {
      // A written point overrides the implied decimals.
      for (const int d : {0, 2, 9}) ASSERT_TRUE(reads_as(text, d, f));
      ASSERT_TRUE(reads_as(with_blanks_inside(text), 0, f));
      // The same digits with the point left out and as many implied decimals.
      const auto [digits, decimals] = without_point(text);
      ASSERT_TRUE(reads_as(digits, decimals, f));
    }
    for (const char letter : {'D', 'd', 'E'}) ASSERT_TRUE(reads_as(replaced(e, 'e', letter), 0, f));
    ASSERT_TRUE(reads_as(with_blanks_inside(replaced(e, 'e', 'D')), 3, f));
    // Fewer digits too: the shortest text that identifies the value, often
    // without a point ("1e-45", "16777216") and read with d = 0 then.
    for (const auto format : {std::chars_format::general, std::chars_format::scientific}) {
      char shortest[48];
      const std::string text(shortest, std::to_chars(shortest, shortest + sizeof shortest, f, format).ptr);
      ASSERT_TRUE(reads_as(text, 0, f));
      ASSERT_TRUE(reads_as(replaced(text, 'e', 'd'), 0, f));
    }
  }
}

TEST(FloatRoundTrip, WholeValuesReadWithAndWithoutAPoint) {
  for (const float f : values()) {
    if (bits(std::trunc(f)) != bits(f) || std::fabs(f) >= 0x1p100f) continue;  // whole, with a manageable text
    const std::string sign = std::signbit(f) ? "-" : "";
    const std::string digits = decimal_text(nearest_whole(f));
    for (const std::string& text : {sign + digits, sign + digits + ".", " " + sign + " " + digits + " ",
                                    sign + digits + "E0", sign + digits + "d+0", sign + digits + ".0000"})
      ASSERT_TRUE(reads_as(text, 0, f));
    ASSERT_TRUE(reads_as(sign + digits + "000", 3, f));  // implied decimals, all zero
    ASSERT_TRUE(reads_as(sign + digits + ".", 5, f));    // the point overrides them
    ASSERT_TRUE(reads_as(with_blanks_inside(sign + digits), 0, f));
  }
}

TEST(FloatRoundTrip, MidpointsRoundToEvenAndTheirNeighboursToTheNearer) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  for (const float value : values()) {
    const float f = std::fabs(value);
    const float next = std::nextafter(f, inf);
    const float even = (bits(f) & 1u) == 0 ? f : next;  // FLT_MAX is odd: its midpoint goes to infinity
    const exact_decimal mid = midpoint_above(f);
    const std::string sticky(60, '0');  // pushes the deciding digit past any digits that are kept
    ASSERT_TRUE(reads_as(scientific(mid), 0, even));
    ASSERT_TRUE(reads_as(mid.digits + "1e" + std::to_string(mid.exponent - 1), 0, next));
    ASSERT_TRUE(reads_as(decrement(mid.digits) + "9e" + std::to_string(mid.exponent - 1), 0, f));
    ASSERT_TRUE(reads_as(mid.digits + sticky + "1e" + std::to_string(mid.exponent - 61), 0, next));
    ASSERT_TRUE(reads_as(decrement(mid.digits) + std::string(60, '9') + "e" + std::to_string(mid.exponent - 60), 0, f));
    // The midpoint with all its digits implied decimals, and negated.
    if (mid.exponent < 0 && -mid.exponent < 1000) {
      ASSERT_TRUE(reads_as(mid.digits, -mid.exponent, even));
      ASSERT_TRUE(reads_as("-" + scientific(mid), 0, -even));
    }
  }
}

TEST(FloatRoundTrip, WholeNumberOutputIsTheNearestWholeNumberOfTheExactValue) {
  for (const float f : values()) {
    for (const std::size_t width : {13u, 14u, 42u}) {
      std::string out = "|";
      modelio::write_real_field(out, static_cast<int>(width), 0, f);
      const std::string expected = expected_whole_field(f, width);
      ASSERT_EQ(out, "|" + expected) << hex(f) << " F" << width << ".0";
      if (expected.front() == '*') continue;
      // The text reads back to that whole number, sign included, which is a float.
      const uint128 n = nearest_whole(f);
      const float whole = static_cast<float>(n);
      ASSERT_TRUE(static_cast<uint128>(whole) == n) << hex(f);
      ASSERT_TRUE(reads_as(out.substr(1), 0, std::signbit(f) ? -whole : whole));
    }
  }
}

}  // namespace
