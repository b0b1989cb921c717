/*
 * Turns a format text into the list of field descriptors that the record codec walks, and a
 * descriptor back into its text. The scan itself is done by scan_format, which hands over one
 * descriptor at a time; a bad format comes back from parse_format as an empty optional with a
 * message, while layout ends in fail instead. The format text is kept beside the fields so that
 * later messages can quote it.
 */
#include "modelio/layout.hpp"

#include <numeric>

#include "modelio/error.hpp"

namespace modelio {
namespace {

std::string fault_text(const format_scan& scan) {
  switch (scan.fault) {
    case format_fault::none: break;
    case format_fault::no_parentheses: return "a format is a list of descriptors in parentheses";
    case format_fault::missing_descriptor: return "a descriptor is missing";
    case format_fault::unknown_descriptor: return "unknown descriptor at position " + std::to_string(scan.position);
    case format_fault::bad_width: return "descriptor needs a width from 1 to " + std::to_string(max_field_width);
    case format_fault::no_point: return "F descriptor needs .d";
    case format_fault::no_decimals: return "F descriptor needs its decimals";
    case format_fault::too_wide: return "record wider than " + std::to_string(max_field_width);
    case format_fault::no_comma: return "descriptors are separated by commas";
  }
  return {};
}

}  // namespace

// Encoding sizes its output by this sum, so it must equal the steps taken field by field: I5 and
// F8.3 give 13, no fields give 0.
int record_layout::width() const noexcept {
  return std::accumulate(fields.begin(), fields.end(), 0,
                         [](int sum, const field_descriptor& f) { return sum + f.width; });
}

std::optional<record_layout> parse_format(std::string_view format, std::string* problem) {
  record_layout result;
  result.format = std::string(format);
  const format_scan scan =
      scan_format(format, [&](const field_descriptor& field) { result.fields.push_back(field); });
  // Fields met before the fault may already be in the result; it is dropped whole, never returned
  // in part.
  if (!scan.ok()) {
    if (problem) *problem = fault_text(scan);
    return std::nullopt;
  }
  return result;
}

record_layout layout(std::string_view format) {
  std::string problem;
  auto parsed = parse_format(format, &problem);
  // The dereference below relies on fail not returning.
  if (!parsed) fail({"format " + std::string(format)}, "invalid format: " + problem);
  return std::move(*parsed);
}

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
