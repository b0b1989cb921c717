// Reading the display names of sub-projects.

#include "modelio/display_names.hpp"

#include <algorithm>

namespace modelio {
namespace {

bool blank(char c) noexcept { return c == ' ' || c == '\t'; }

// The length of the UTF-8 sequence at s[i], 0 when there is none there.
std::size_t sequence_at(std::string_view s, std::size_t i) noexcept {
  const auto byte = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  if (byte >= 0xc2 && byte <= 0xdf) n = 2;
  if (byte >= 0xe0 && byte <= 0xef) n = 3;
  if (byte >= 0xf0 && byte <= 0xf4) n = 4;
  // ASCII, stray continuation bytes, 0xc0, 0xc1 and bytes above 0xf4 leave n at 0; a sequence cut
  // off by the end of the text is refused before its bytes are read.
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
  const auto second = static_cast<unsigned char>(s[i + 1]);
  if ((byte == 0xe0 && second < 0xa0) || (byte == 0xed && second > 0x9f) || (byte == 0xf0 && second < 0x90) ||
      (byte == 0xf4 && second > 0x8f))
    return 0;  // overlong, a surrogate, or beyond U+10FFFF
  return n;
}

// Where the text stops being plain UTF-8 without control characters (C0,
// DEL, C1); npos when it never does.
std::size_t first_unplain(std::string_view s) noexcept {
  for (std::size_t i = 0; i < s.size();) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7f) return i;
      ++i;
      continue;
    }
    const std::size_t n = sequence_at(s, i);
    // C1 controls are 0xc2 followed by 0x80 to 0x9f, so 0xc2 0xa0 passes. Testing n first keeps
    // s[i + 1] within the text.
    if (n == 0 || (byte == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0)) return i;
    i += n;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view display_names::of(std::string_view tag) const noexcept {
  for (const display_name& d : names)
    if (d.tag == tag) return d.name;
  // Parsing refuses empty names, so for a parsed list an empty result means the tag has no name.
  return {};
}

// A bad line adds one problem and is skipped, so the lines after it are still read.
display_names parse_display_names(std::string_view text) {
  display_names out;
  std::size_t number = 0;
  while (!text.empty()) {
    // Counted before blank and '#' lines are skipped, so reported numbers match the file's own
    // lines.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t at = 0;
    while (at < line.size() && blank(line[at])) ++at;
    if (at == line.size() || line[at] == '#') continue;
    const auto problem = [&](std::size_t column, std::string message) {
      // Columns are byte offsets within the line, counted from 1.
      out.problems.push_back({number, column + 1, std::move(message)});
    };
    const std::size_t tag_start = at;
    while (at < line.size() && !blank(line[at])) ++at;
    const std::string_view tag = line.substr(tag_start, at - tag_start);
    while (at < line.size() && blank(line[at])) ++at;
    // Only the ends are trimmed, so a name may hold blanks: "  bakk  North field " gives tag_start
    // 2, at 8 and the name "North field".
    std::string_view name = line.substr(at);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    // Blanks and tabs part the tag from the name; within either, no control character.
    const std::size_t bad_tag = first_unplain(tag);
    const std::size_t bad_name = first_unplain(name);
    if (bad_tag != std::string_view::npos || bad_name != std::string_view::npos) {
      // When both are bad, the tag's position is reported. This check comes before the messages
      // below that quote the tag, so they hold no control characters.
      problem(bad_tag != std::string_view::npos ? tag_start + bad_tag : at + bad_name,
              "not UTF-8 text, or a control character: a line is a tag and a name in plain text");
      continue;
    }
    if (name.empty()) {
      problem(tag_start + tag.size(), "the tag \"" + std::string(tag) + "\" has no name after it: TAG NAME");
      continue;
    }
    // The limit counts bytes, so a letter outside ASCII uses two to four of it.
    if (name.size() > most_display_name_bytes) {
      problem(at, "a name of " + std::to_string(name.size()) + " bytes: at most " +
                      std::to_string(most_display_name_bytes));
      continue;
    }
    // Only accepted lines are searched: the first accepted name stands, and a tag whose earlier
    // line was refused may still be named here.
    const auto before = std::find_if(out.names.begin(), out.names.end(),
                                     [&](const display_name& d) { return d.tag == tag; });
    if (before != out.names.end()) {
      problem(tag_start, "the tag \"" + std::string(tag) + "\" is named again (first on line " +
                             std::to_string(before->line) + ")");
      continue;
    }
    out.names.push_back({std::string(tag), std::string(name), number});
  }
  return out;
}

}  // namespace modelio
