// Escaping user text for the page.

#include "ghgreport/html_text.hpp"

#include <cstddef>

#include "ghgreport/number_text.hpp"

namespace ghgreport {
namespace {

constexpr char hex[] = "0123456789abcdef";

// Makes a byte visible as text instead of passing it on: a tab becomes \t, any other byte \x and
// two hex digits. For 0x1b, the high half gives 1 and the low half 11, hence \x1b.
void append_byte_escape(std::string& out, unsigned char byte) {
  if (byte == '\t') {
    out += "\\t";
    return;
  }
  out += "\\x";
  out.push_back(hex[byte >> 4]);
  out.push_back(hex[byte & 15]);
}

bool continuation(unsigned char b) noexcept { return (b & 0xc0) == 0x80; }

}  // namespace

// Returns the length of the valid multi-byte sequence starting at i, or 0 if there is none. ASCII
// bytes also give 0, so append_escaped deals with them before calling. The position i must lie
// inside s.
std::size_t utf8_sequence(std::string_view s, std::size_t i) noexcept {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const unsigned char lead = b(0);
  // The length is tested first, so b(1) is not read past the end. Leads 0xc0 and 0xc1 are left out
  // because they could only begin overlong forms.
  if (lead >= 0xc2 && lead <= 0xdf) return left >= 2 && continuation(b(1)) ? 2 : 0;
  if (lead >= 0xe0 && lead <= 0xef) {
    if (left < 3 || !continuation(b(1)) || !continuation(b(2))) return 0;
    if (lead == 0xe0 && b(1) < 0xa0) return 0;   // overlong
    if (lead == 0xed && b(1) >= 0xa0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    if (left < 4 || !continuation(b(1)) || !continuation(b(2)) || !continuation(b(3))) return 0;
    if (lead == 0xf0 && b(1) < 0x90) return 0;   // overlong
    if (lead == 0xf4 && b(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// Both kinds of quotes are replaced too, so the result fits inside attributes as well as between
// tags. A line feed counts as a control byte and comes out as \x0a.
void append_escaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
          if (byte < 0x20 || byte == 0x7f) {
            append_byte_escape(out, byte);
          } else {
            out.push_back(text[i]);
          }
      }
      ++i;
      continue;
    }
    const std::size_t n = utf8_sequence(text, i);
    if (n == 0) {
      // Only the one bad byte is consumed, so a valid character right after it is still
      // recognised.
      append_byte_escape(out, byte);
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

void append_millions(std::string& out, double value, std::string_view unit) {
  out += "<span title=\"" + grouped(value) + ' ';
  append_escaped(out, unit);
  out += "\">" + in_millions(value) + "</span>";
}

}  // namespace ghgreport
