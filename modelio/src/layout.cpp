/*
 * Turns a format such as "(I4,A10,F8.2)" into a list of fields, and one field back into its text.
 * parse_format walks the text once and hands a refusal back as an empty optional with a reason,
 * while layout wraps it for callers to whom a bad format is an error. Single widths and their sum
 * are both held to max_field_width, so adding up the widths of a parsed layout stays within that
 * bound.
 */
#include "modelio/layout.hpp"

#include <numeric>

#include "modelio/error.hpp"

namespace modelio {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned number at `pos`; false when there is none or it is too big.
bool take_number(std::string_view s, std::size_t& pos, int& value) {
  if (pos >= s.size() || !is_digit(s[pos])) return false;
  long v = 0;
  while (pos < s.size() && is_digit(s[pos])) {
    v = v * 10 + (s[pos] - '0');
    // Testing after each digit stops a long run of digits before v can overflow. On this return
    // `value` is unchanged, though `pos` may have moved.
    if (v > max_field_width) return false;
    ++pos;
  }
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int record_layout::width() const noexcept {
  return std::accumulate(fields.begin(), fields.end(), 0,
                         [](int sum, const field_descriptor& f) { return sum + f.width; });
}

std::optional<record_layout> parse_format(std::string_view format, std::string* problem) {
  auto refuse = [&](std::string why) -> std::optional<record_layout> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  record_layout result;
  result.format = std::string(format);
  // The size comes first, so front and back are not called on an empty text.
  if (format.size() < 2 || format.front() != '(' || format.back() != ')')
    return refuse("a format is a list of descriptors in parentheses");
  const std::string_view body = format.substr(1, format.size() - 2);
  std::size_t pos = 0;
  long total = 0;
  while (true) {
    // Reached by "()" and also by a comma with nothing after it, as in "(I4,)".
    if (pos >= body.size()) return refuse("a descriptor is missing");
    field_descriptor field;
    switch (body[pos]) {
      case 'I': case 'i': field.kind = field_kind::integer; break;
      case 'A': case 'a': field.kind = field_kind::text; break;
      case 'F': case 'f': field.kind = field_kind::real; break;
      // Positions count from 1 in the whole format, parenthesis included: in "(X3)" the X has pos
      // 0 and is reported at 2.
      default: return refuse("unknown descriptor at position " + std::to_string(pos + 2));
    }
    ++pos;
    // take_number accepts 0, which decimals need (F8.0), so a zero width is refused here.
    if (!take_number(body, pos, field.width) || field.width == 0)
      return refuse("descriptor needs a width from 1 to " + std::to_string(max_field_width));
    if (field.kind == field_kind::real) {
      if (pos >= body.size() || body[pos] != '.') return refuse("F descriptor needs .d");
      ++pos;
      if (!take_number(body, pos, field.decimals)) return refuse("F descriptor needs its decimals");
    }
    total += field.width;
    if (total > max_field_width) return refuse("record wider than " + std::to_string(max_field_width));
    result.fields.push_back(field);
    if (pos == body.size()) break;
    if (body[pos] != ',') return refuse("descriptors are separated by commas");
    ++pos;
  }
  return result;
}

record_layout layout(std::string_view format) {
  std::string problem;
  auto parsed = parse_format(format, &problem);
  if (!parsed) fail({"format " + std::string(format)}, "invalid format: " + problem);
  return std::move(*parsed);
}

// The reverse of parsing for one field: a real of width 8 with 2 decimals gives "F8.2". Letters
// come out as capitals even if the format had small ones.
std::string descriptor_text(const field_descriptor& field) {
  // Built by appending: GCC 12 warns falsely on "literal" + std::string at -O3.
  std::string text;
  switch (field.kind) {
    case field_kind::integer: text.push_back('I'); break;
    case field_kind::text: text.push_back('A'); break;
    case field_kind::real: text.push_back('F'); break;
  }
  text.append(std::to_string(field.width));
  if (field.kind == field_kind::real) {
    text.push_back('.');
    text.append(std::to_string(field.decimals));
  }
  return text;
}

}  // namespace modelio
