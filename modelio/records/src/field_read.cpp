// Field input: I, F and A fields, one field's columns at a time.

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "modelio/fields.hpp"
#include "powers_of_ten.hpp"

namespace modelio {
namespace {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The columns of a field with its blanks left out. Blanks are ignored
// wherever they stand in an I or F field; nothing else is (a tab is not a blank).
class nonblank_cursor {
 public:
  explicit nonblank_cursor(std::string_view s) noexcept : s_(s) { skip(); }
  bool done() const noexcept { return pos_ >= s_.size(); }
  char peek() const noexcept { return s_[pos_]; }
  void next() noexcept {
    ++pos_;
    skip();
  }
  // The rest, blanks included, for the word forms Inf / Infinity / NaN.
  bool rest_is_word(std::string_view word) const noexcept {
    std::size_t k = 0;
    for (std::size_t i = pos_; i < s_.size(); ++i) {
      if (s_[i] == ' ') continue;
      if (k >= word.size() || lower(s_[i]) != word[k]) return false;
      ++k;
    }
    return k == word.size();
  }

 private:
  void skip() noexcept {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  std::string_view s_;
  std::size_t pos_ = 0;
};

// Significant digits kept for the conversion. A single-precision halfway case
// needs far fewer (about 112); beyond them only whether any nonzero digit
// follows matters, which one sticky digit records.
constexpr std::size_t kept_digits = 128;

}  // namespace

std::string_view problem_text(field_problem problem) noexcept {
  switch (problem) {
    case field_problem::none: return "no problem";
    case field_problem::malformed_integer: return "malformed integer";
    case field_problem::malformed_real: return "malformed real";
    case field_problem::integer_overflow: return "integer does not fit its item";
  }
  return "unknown problem";
}

field_result<std::int32_t> read_integer_field(std::string_view columns, std::int32_t min,
                                              std::int32_t max) noexcept {
  nonblank_cursor c(columns);
  bool negative = false;
  if (!c.done() && (c.peek() == '+' || c.peek() == '-')) {
    negative = c.peek() == '-';
    c.next();
  }
  // A sign without digits reads as 0, like a blank field.
  std::int64_t magnitude = 0;
  bool too_big = false;
  while (!c.done()) {
    if (!is_digit(c.peek())) return {0, field_problem::malformed_integer};
    if (!too_big) {
      magnitude = magnitude * 10 + (c.peek() - '0');
      too_big = magnitude > (std::int64_t{1} << 40);
    }
    c.next();
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (too_big || value < min || value > max) return {0, field_problem::integer_overflow};
  return {static_cast<std::int32_t>(value)};
}

namespace {

using detail::powers_of_ten;

// mantissa x 10^k when one correctly rounded operation on exact operands gives
// the nearest float: the conversion of an exact whole number below 2^62, or
// the quotient of a whole number up to 2^24 by a power of ten up to 10^10
// (both exact floats). False when neither applies.
bool exact_fast_path(std::uint64_t mantissa, long k, bool negative, float& out) noexcept {
  if (k >= 0 && k <= 18 && mantissa <= (std::uint64_t{1} << 62) / powers_of_ten[static_cast<std::size_t>(k)]) {
    const float v = static_cast<float>(mantissa * powers_of_ten[static_cast<std::size_t>(k)]);
    out = negative ? -v : v;
    return true;
  }
  if (k < 0 && k >= -10 && mantissa <= (std::uint64_t{1} << 24)) {
    const float v = static_cast<float>(mantissa) / static_cast<float>(powers_of_ten[static_cast<std::size_t>(-k)]);
    out = negative ? -v : v;
    return true;
  }
  return false;
}

// The common field: leading blanks, an optional sign, digits with at most one
// point, trailing blanks, at most 18 significant digits. Anything else (an
// exponent, a blank inside the number, a word) goes to the full reader,
// which gives the same value for these fields too. Each part is a loop of
// its own, so the branches stay predictable.
bool read_plain_real(std::string_view columns, int decimals, float& out) noexcept {
  const char* p = columns.data();
  const char* const end = p + columns.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  while (p != end && *p == '0') ++p;  // leading zeros are not significant
  const char* const digits_start = p;
  std::uint64_t mantissa = 0;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
  bool any_digit = p != digits_start || (digits_start != columns.data() && digits_start[-1] == '0');
  long after_point = 0;
  bool seen_point = false;
  long significant = p - digits_start;
  if (p != end && *p == '.') {
    seen_point = true;
    ++p;
    const char* const fraction_start = p;
    while (p != end && static_cast<unsigned char>(*p - '0') < 10) {
      const auto digit = static_cast<std::uint64_t>(*p++ - '0');
      if (mantissa == 0 && digit == 0) {
        ++after_point;  // zeros right after the point shift the value only
        continue;
      }
      mantissa = mantissa * 10 + digit;
      ++after_point;
      ++significant;
    }
    any_digit = any_digit || p != fraction_start;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end || !any_digit || significant > 18) return false;
  if (mantissa == 0) {
    out = negative ? -0.0f : 0.0f;
    return true;
  }
  const long k = seen_point ? -after_point : -static_cast<long>(decimals);
  return exact_fast_path(mantissa, k, negative, out);
}

// The parse step of the full reader: what the columns say, before any
// conversion. A number is kept as its significant digits d1...dn and a scale,
// its value 0.d1...dn x 10^scale.
enum class real_form : std::uint8_t {
  number,
  blank,
  infinity,
  nan,
  malformed
};

struct decimal_number {
  std::array<char, kept_digits> digits;  // d1... as far as `count` (at most kept_digits)
  std::size_t count = 0;                 // significant digits seen (kept or not)
  std::uint64_t mantissa = 0;            // the first 19 of them as an integer
  bool sticky = false;                   // a nonzero digit beyond the kept ones
  bool negative = false;
  long scale = 0;
};

// Digits with at most one decimal point, leading zeros dropped: fills the
// digits of `d` and gives the significant digits left of the point (negative
// for 0.00ddd), or nothing when the mantissa is malformed (no digit, or a
// second point). `seen_point` tells whether a point was written.
std::optional<long> parse_mantissa(nonblank_cursor& c, decimal_number& d, bool& seen_point) noexcept {
  bool any_digit = false;
  long digits_before_point = 0;
  while (!c.done()) {
    const char ch = c.peek();
    if (ch == '.') {
      if (seen_point) return std::nullopt;
      seen_point = true;
    } else if (is_digit(ch)) {
      any_digit = true;
      if (d.count == 0 && ch == '0') {
        if (seen_point) --digits_before_point;  // 0.00ddd
      } else {
        if (d.count < kept_digits) d.digits[d.count] = ch;
        else if (ch != '0') d.sticky = true;
        if (d.count < 19) d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(ch - '0');
        ++d.count;
        if (!seen_point) ++digits_before_point;
      }
    } else {
      break;
    }
    c.next();
  }
  if (!any_digit) return std::nullopt;
  return digits_before_point;
}

// What follows the mantissa: nothing, or E or D with an optional sign, or a
// bare sign, then digits. Nothing when malformed.
std::optional<long> parse_exponent(nonblank_cursor& c) noexcept {
  long exponent = 0;
  if (c.done()) return exponent;
  char ch = lower(c.peek());
  if (ch == 'e' || ch == 'd') {
    c.next();
    if (c.done()) return std::nullopt;
    ch = c.peek();
  }
  bool exponent_negative = false;
  if (ch == '+' || ch == '-') {
    exponent_negative = ch == '-';
    c.next();
  }
  if (c.done()) return std::nullopt;
  while (!c.done()) {
    if (!is_digit(c.peek())) return std::nullopt;
    if (exponent < 100'000'000) exponent = exponent * 10 + (c.peek() - '0');
    c.next();
  }
  return exponent_negative ? -exponent : exponent;
}

// The sign, then a word (Inf, Infinity, NaN) or a number; blanks anywhere.
real_form parse_real(std::string_view columns, int decimals, decimal_number& d) noexcept {
  nonblank_cursor c(columns);
  const bool signed_field = !c.done() && (c.peek() == '+' || c.peek() == '-');
  if (signed_field) {
    d.negative = c.peek() == '-';
    c.next();
  }
  if (c.done()) return real_form::blank;  // blanks only, or a sign only
  if (!is_digit(c.peek()) && c.peek() != '.') {
    if (c.rest_is_word("inf") || c.rest_is_word("infinity")) return real_form::infinity;
    // NaN takes no sign; only the infinities do.
    if (!signed_field && c.rest_is_word("nan")) return real_form::nan;
    return real_form::malformed;
  }
  bool seen_point = false;
  const std::optional<long> digits_before_point = parse_mantissa(c, d, seen_point);
  if (!digits_before_point) return real_form::malformed;
  std::optional<long> exponent = parse_exponent(c);
  if (!exponent) return real_form::malformed;
  // Without a written point the last `decimals` digits are decimals.
  if (!seen_point) *exponent -= decimals;
  d.scale = *digits_before_point + *exponent;
  return real_form::number;
}

// The convert step: the nearest float to 0.d1...dn x 10^scale.
float nearest_float(const decimal_number& d) noexcept {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float zero = d.negative ? -0.0f : 0.0f;
  if (d.count == 0) return zero;
  // Outside these bounds the value is certainly beyond the largest float or
  // below half the smallest subnormal.
  if (d.scale > 40) return d.negative ? -inf : inf;
  if (d.scale < -46) return zero;

  if (float v; d.count <= 19 && exact_fast_path(d.mantissa, d.scale - static_cast<long>(d.count), d.negative, v))
    return v;

  // d1...dn [sticky] e(scale - kept), converted once, correctly rounded.
  std::array<char, kept_digits + 1 + 16> text;
  const std::size_t kept = d.count < kept_digits ? d.count : kept_digits;
  std::memcpy(text.data(), d.digits.data(), kept);
  std::size_t length = kept;
  if (d.sticky) text[length++] = '1';
  text[length++] = 'e';
  const long text_exponent = d.scale - static_cast<long>(length - 1);
  const auto [end, ec] = std::to_chars(text.data() + length, text.data() + text.size(), text_exponent);
  (void)ec;
  float magnitude = 0.0f;
  const auto parsed = std::from_chars(text.data(), end, magnitude, std::chars_format::scientific);
  if (parsed.ec == std::errc::result_out_of_range) magnitude = d.scale > 0 ? inf : 0.0f;
  return d.negative ? -magnitude : magnitude;
}

}  // namespace

field_result<float> read_real_field(std::string_view columns, int decimals) noexcept {
  if (float plain; read_plain_real(columns, decimals, plain)) return {plain};
  decimal_number d;
  switch (parse_real(columns, decimals, d)) {
    case real_form::number: return {nearest_float(d)};
    case real_form::blank: return {0.0f};
    case real_form::infinity: return {d.negative ? -std::numeric_limits<float>::infinity()
                                                 : std::numeric_limits<float>::infinity()};
    case real_form::nan: return {std::numeric_limits<float>::quiet_NaN()};
    case real_form::malformed: break;
  }
  return {0.0f, field_problem::malformed_real};
}

void read_text_field(std::string_view columns, int width, char* target, std::size_t length) noexcept {
  const auto w = static_cast<std::size_t>(width);
  if (columns.size() > w) columns = columns.substr(0, w);
  // The field is the w columns, those past the end of the record being blanks.
  auto column = [&](std::size_t i) { return i < columns.size() ? columns[i] : ' '; };
  if (w >= length) {
    const std::size_t first = w - length;
    for (std::size_t i = 0; i < length; ++i) target[i] = column(first + i);
  } else {
    for (std::size_t i = 0; i < w; ++i) target[i] = column(i);
    std::memset(target + w, ' ', length - w);
  }
}

}  // namespace modelio
