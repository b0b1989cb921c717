#include "exact_fields.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "modelio/fields.hpp"

namespace ghgmodel {
namespace {

std::string shortest(float value, std::chars_format form) {
  char buffer[128];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, form);
  return ec == std::errc{} ? std::string(buffer, end) : std::string();
}

// "0.05" -> ".05", "-0.05" -> "-.05": the F rules need no digit before the point.
std::string without_leading_zero(std::string text) {
  const std::size_t at = text.starts_with('-') ? 1 : 0;
  if (text.compare(at, 2, "0.") == 0 && text.size() > at + 2) text.erase(at, 1);
  return text;
}

// The shortest digits of a value and its decimal exponent:
//   1.5e-07 -> {"-"?, "15", -7}: the value is 1.5 x 10^-7.
struct scientific {
  std::string sign;    // "-" or empty
  std::string digits;  // the significant digits, the first one before the point
  long exponent = 0;
};

scientific scientific_of(float value) {
  const std::string text = shortest(value, std::chars_format::scientific);  // "-1.5e-07"
  scientific out;
  std::size_t at = 0;
  if (text.starts_with('-')) {
    out.sign = "-";
    at = 1;
  }
  const std::size_t e = text.find('e');
  for (std::size_t i = at; i < e; ++i)
    if (text[i] != '.') out.digits += text[i];
  out.exponent = std::stol(text.substr(e + 1));
  return out;
}

// An exponent as the F rules read it: with its letter ("e-7", "e7") or, shorter
// for a negative one, its sign alone ("-7", "+7").
std::string exponent_text(long exponent, bool letter) {
  const std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (letter) return "e" + std::string(exponent < 0 ? "-" : "") + digits;
  return (exponent < 0 ? "-" : "+") + digits;
}

// "1.5e-7", "1.5-7": a point, so that implied decimals do not apply.
std::vector<std::string> with_exponent(const scientific& s) {
  const std::string mantissa = s.sign + s.digits.substr(0, 1) + "." + s.digits.substr(1);
  return {mantissa + exponent_text(s.exponent, true), mantissa + exponent_text(s.exponent, false)};
}

// The digits without a point, the exponent making up for the implied
// decimals: 1.5e-7 in F5.1 -> "15e-7" (15 with one implied decimal, times 10^-7).
std::vector<std::string> implied_with_exponent(const scientific& s, int decimals) {
  const long exponent = s.exponent - static_cast<long>(s.digits.size() - 1) + decimals;
  return {s.sign + s.digits + exponent_text(exponent, true), s.sign + s.digits + exponent_text(exponent, false)};
}

// "25.5" with 2 implied decimals -> "2550", "1234." with none -> "1234"; nothing when the value has more
// fraction digits than the field implies.
std::optional<std::string> implied_decimals(const std::string& fixed, int decimals) {
  if (decimals < 0) return std::nullopt;
  std::string sign;
  std::string digits = fixed;
  if (digits.starts_with('-')) {
    sign = "-";
    digits.erase(0, 1);
  }
  std::size_t fraction = 0;
  if (const std::size_t point = digits.find('.'); point != std::string::npos) {
    fraction = digits.size() - point - 1;
    digits.erase(point, 1);
  }
  if (fraction > static_cast<std::size_t>(decimals)) return std::nullopt;
  digits.append(static_cast<std::size_t>(decimals) - fraction, '0');
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return sign + digits;
}

bool same_value(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

std::string right_aligned(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string value_text(const modelio::item_value& item) {
  switch (item.kind) {
    case modelio::item_value::type::integer: return std::to_string(item.integer);
    case modelio::item_value::type::real: return shortest(item.real, std::chars_format::general);
    case modelio::item_value::type::text: break;
  }
  return "\"" + modelio::printable(item.text) + "\"";
}

// The field's text for the item, or nothing when the field cannot hold it.
std::optional<std::string> field_text(const modelio::field_descriptor& field, const modelio::item_value& item,
                                      bool blank_first) {
  std::string text;
  switch (field.kind) {
    case modelio::field_kind::real:
      if (item.kind != modelio::item_value::type::real) return std::nullopt;
      return exact_real_text(item.real, field, blank_first);
    case modelio::field_kind::integer: {
      if (item.kind != modelio::item_value::type::integer) return std::nullopt;
      modelio::write_integer_field(text, field.width, item.integer);
      const auto back = modelio::read_integer_field(text, INT32_MIN, INT32_MAX);
      if (!back.ok() || back.value != item.integer) return std::nullopt;
      return text;
    }
    case modelio::field_kind::text: break;
  }
  if (item.kind != modelio::item_value::type::text) return std::nullopt;
  modelio::write_text_field(text, field.width, item.text);
  std::string back(item.text.size(), ' ');
  modelio::read_text_field(text, field.width, back.data(), back.size());
  if (back != item.text) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> exact_real_text(float value, const modelio::field_descriptor& field, bool blank_first) {
  // The plainest text that fits: fixed notation ("0.000083"), then without
  // its leading zero (".000083"), then with an exponent ("8.3e-5", "8.3-5");
  // digits with implied decimals ("123456" for 1234.56 in F6.2, with an
  // exponent when needed) only when none of them fits, since ghgcheck asks
  // for the point where the other lines of a file write one.
  std::vector<std::string> candidates;
  if (std::isnan(value)) {
    candidates = {"NaN"};
  } else if (std::isinf(value)) {
    candidates = {value < 0 ? "-Inf" : "Inf"};
  } else {
    std::string fixed = shortest(value, std::chars_format::fixed);
    const std::optional<std::string> implied = implied_decimals(fixed, field.decimals);
    if (fixed.find('.') == std::string::npos) fixed += '.';
    const scientific digits = scientific_of(value);
    candidates.push_back(fixed);
    candidates.push_back(without_leading_zero(fixed));
    for (std::string& text : with_exponent(digits)) candidates.push_back(std::move(text));
    if (implied) candidates.push_back(*implied);
    for (std::string& text : implied_with_exponent(digits, field.decimals)) candidates.push_back(std::move(text));
  }
  // A text that leaves a blank before it first, so that it stands apart
  // from the field to its left.
  const auto width = static_cast<std::size_t>(field.width);
  for (const std::size_t room : {blank_first ? width - 1 : width, width})
    for (const std::string& candidate : candidates) {
      if (candidate.size() > room) continue;
      std::string text = right_aligned(candidate, field.width);
      const auto back = modelio::read_real_field(text, field.decimals);
      if (back.ok() && same_value(back.value, value)) return text;
    }
  return std::nullopt;
}

std::string exact_record(const modelio::record_layout& layout, std::span<const std::string_view> names,
                         std::span<const modelio::item_value> items, const modelio::failure_place& where) {
  modelio::check_items(layout, items);
  std::string record;
  int first_column = 1;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const modelio::field_descriptor& field = layout.fields[i];
    const std::optional<std::string> text = field_text(field, items[i], i > 0);
    if (!text) {
      modelio::failure_place place = where;
      place.first_column = first_column;
      place.last_column = first_column + field.width - 1;
      if (i < names.size()) place.field = std::string(names[i]);
      modelio::fail(place, value_text(items[i]) + " cannot be written in " + modelio::descriptor_text(field) +
                               " so that it reads back the same");
    }
    record += *text;
    first_column += field.width;
  }
  return record;
}

}  // namespace ghgmodel
