#pragma once
// Text put into the page. Names and year texts come from the working
// directory, so every piece of user data goes through append_escaped, both in
// element content and in attribute values.

#include <cstddef>
#include <string>
#include <string_view>

namespace ghgreport {

// Appends `text` escaped for HTML text and quoted attribute values: & < > " '
// become character references; valid UTF-8 passes through; control characters
// and bytes that are not valid UTF-8 are shown as \xNN (a tab as \t), so that
// what the file holds stays visible:
//   "a<b & \"c\"" -> "a&lt;b &amp; &quot;c&quot;"
//   "caf\xc3\xa9" -> "caf\xc3\xa9" (unchanged)   "\xff" -> "\\xff"
void append_escaped(std::string& out, std::string_view text);

std::string escaped(std::string_view text);

// Length of the well-formed UTF-8 sequence of two or more bytes at `i` of
// `s`, or 0: no overlong forms, no surrogates, nothing above U+10FFFF.
//   ("caf\xc3\xa9", 3) -> 2   ("\xc0\xaf", 0) -> 0   ("a", 0) -> 0
std::size_t utf8_sequence(std::string_view s, std::size_t i) noexcept;

// A figure as the page's tables show it: in millions of the unit to three
// significant digits (number_text.hpp), the whole value with its unit in a
// title that a browser shows on hover:
//   (204145100, "t") -> <span title="204,145,100 t">204</span>
void append_millions(std::string& out, double value, std::string_view unit);

}  // namespace ghgreport
