// Numbers for the page: grouped whole numbers and tick labels.

#include "ghgreport/number_text.hpp"

#include <cmath>
#include <cstdio>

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
  const std::string text = grouped(value);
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

}  // namespace ghgreport
