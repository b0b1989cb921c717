// Coordinates and text in the charts' SVG.

#include "svg.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "ghgreport/html_text.hpp"

namespace ghgreport::svg {
namespace {

constexpr double swatch_gap = 17.0;   // from a swatch's left edge to its words
constexpr double letter_width = 7.8;  // of the 13 px legend text, about
constexpr double entry_gap = 26.0;    // after an entry's words

}  // namespace

void put(std::string& out, double v) {
  // lround takes halves away from zero, so 12.25 becomes 123 tenths where the product is exactly
  // 122.5.
  const long tenths = std::lround(v * 10.0);
  const long whole = tenths / 10;
  const long digit = std::labs(tenths % 10);
  char buffer[32];
  char* p = buffer;
  // Integer division loses the sign when the whole part is 0: -0.3 gives -3 tenths and whole 0, so
  // the minus is written by hand. For -12.3 to_chars writes it.
  if (tenths < 0 && whole == 0) *p++ = '-';
  p = std::to_chars(p, buffer + sizeof buffer, whole).ptr;
  if (digit != 0) {
    *p++ = '.';
    *p++ = static_cast<char>('0' + digit);
  }
  out.append(buffer, p);
}

void attr(std::string& out, std::string_view name, double v) {
  out.push_back(' ');
  out += name;
  out += "=\"";
  put(out, v);
  out.push_back('"');
}

// Only `text` is escaped. `anchor` and `extra` must already be fit for a tag, and `extra` must
// bring its own leading space.
void append_text(std::string& out, double x, double y, std::string_view anchor, std::string_view text,
                 std::string_view extra) {
  out += "<text";
  attr(out, "x", x);
  attr(out, "y", y);
  out += " text-anchor=\"";
  out += anchor;
  out += '"';
  out += extra;
  out += '>';
  append_escaped(out, text);
  out += "</text>";
}

double legend_step(std::string_view words) noexcept {
  // The 17 characters of "Upstream (onsite)" give 17 + 132.6 + 26 = 175.6. The size is in bytes,
  // so words beyond ASCII would step too far.
  return swatch_gap + letter_width * static_cast<double>(words.size()) + entry_gap;
}

void append_swatch(std::string& out, double x, double y, std::string_view colour, std::string_view words) {
  out += "<rect";
  attr(out, "x", x);
  // y is the text's baseline, so the 12-unit square reaches from 10 above it to 2 below.
  attr(out, "y", y - 10.0);
  out += " width=\"12\" height=\"12\" fill=\"";
  out += colour;
  out += "\"/>";
  append_text(out, x + swatch_gap, y, "start", words);
}

double append_stage_swatches(std::string& out, double x, double y) {
  for (const stacked_style& s : stacked) {
    append_swatch(out, x, y, s.colour, s.legend);
    x += legend_step(s.legend);
  }
  return x;
}

}  // namespace ghgreport::svg
