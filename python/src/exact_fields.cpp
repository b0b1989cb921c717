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

// "1.5e+02" -> "1.5e2", "1e-06" -> "1.e-6": a point, so that implied decimals do not apply.
std::string compact_scientific(const std::string& text) {
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') == std::string::npos) mantissa += '.';
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return mantissa + "e" + sign + exponent;
}

// "25.5" with 2 implied decimals -> "2550"; nothing when the value has more
// fraction digits than the field implies.
std::optional<std::string> implied_decimals(const std::string& fixed, int decimals) {
  if (decimals <= 0) return std::nullopt;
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
  // its leading zero (".000083"), then with an exponent ("8.3e-5"); digits
  // with implied decimals only when none of them fits, since ghgcheck asks
  // for the point where the other lines of a file write one.
  std::vector<std::string> with_point;
  std::optional<std::string> implied;
  if (std::isnan(value)) {
    with_point = {"NaN"};
  } else if (std::isinf(value)) {
    with_point = {value < 0 ? "-Inf" : "Inf"};
  } else {
    std::string fixed = shortest(value, std::chars_format::fixed);
    implied = implied_decimals(fixed, field.decimals);
    if (fixed.find('.') == std::string::npos) fixed += '.';
    with_point.push_back(fixed);
    with_point.push_back(without_leading_zero(fixed));
    with_point.push_back(compact_scientific(shortest(value, std::chars_format::scientific)));
  }
  if (implied) with_point.push_back(*implied);
  // A text that leaves a blank before it first, so that it stands apart
  // from the field to its left.
  const auto width = static_cast<std::size_t>(field.width);
  for (const std::size_t room : {blank_first ? width - 1 : width, width})
    for (const std::string& candidate : with_point) {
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
