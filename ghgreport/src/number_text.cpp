// Numbers for the page: grouped whole numbers and tick labels.

#include "ghgreport/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ghgreport {
namespace {

// Digits of a non-negative whole number, grouped by three.
std::string group_digits(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string whole_text(double magnitude) {
  char digits[400];
  const int n = std::snprintf(digits, sizeof digits, "%.0f", magnitude);
  return group_digits({digits, static_cast<std::size_t>(n)});
}

}  // namespace

std::string grouped(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  const double rounded = std::round(std::fabs(value));  // ties away from zero
  if (rounded < 1.0) return "0";
  // Built by appending: GCC 12 warns falsely on "literal" + std::string at -O3.
  std::string text;
  if (value < 0) text.push_back('-');
  text += whole_text(rounded);
  return text;
}

std::string signed_grouped(double value) {
  std::string text = grouped(value);
  if (text == "0" || text.front() == '-' || !std::isfinite(value)) return text;
  std::string with_sign(1, '+');
  with_sign += text;
  return with_sign;
}

std::string axis_number(double value, double unit) {
  const double scaled = value / unit;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", scaled);
  std::string s(text);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string in_millions(double value) {
  if (!std::isfinite(value)) return grouped(value);
  const double scaled = value / 1e6;
  if (std::fabs(scaled) <= 0.0) return "0";
  // "%.2e" rounds to three significant digits from the exact binary value;
  // its exponent, after that rounding, says how many decimals remain.
  char text[64];
  std::snprintf(text, sizeof text, "%.2e", std::fabs(scaled));
  const char* e = std::strchr(text, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  const double rounded = std::strtod(text, nullptr);
  std::string out;
  if (value < 0) out.push_back('-');
  if (exponent >= 2) {
    out += whole_text(rounded);
  } else {
    std::snprintf(text, sizeof text, "%.*f", 2 - exponent, rounded);
    out += text;
  }
  return out;
}

}  // namespace ghgreport
