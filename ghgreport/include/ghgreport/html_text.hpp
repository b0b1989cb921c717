#pragma once
// Text put into the page. Names and year texts come from the working
// directory, so every piece of user data goes through append_escaped, both in
// element content and in attribute values.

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

}  // namespace ghgreport
