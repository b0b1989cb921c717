/*
 * Turns a marker's source and assumption into two prefixed lines of text and reads them back. The
 * parser takes both lines through next_line, which advances one shared offset, so the source line
 * has to come first.
 */
#include "modelio/alternative_marker.hpp"

namespace modelio {
namespace {

// The next line of `text` from `at`, without its line ending; moves `at`
// past it. None at the end of the text.
std::optional<std::string_view> next_line(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return std::nullopt;
  const std::size_t end = text.find('\n', at);
  std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  // A last line without '\n' moves the offset to the text's size, so the following call returns
  // none.
  at = end == std::string_view::npos ? text.size() : end + 1;
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

std::string alternative_marker_text(const alternative_marker& marker) {
  return std::string(alternative_source_prefix) + marker.source + "\n" + std::string(alternative_assumption_prefix) +
         marker.assumption + "\n";
}

std::optional<alternative_marker> parse_alternative_marker(std::string_view text) {
  std::size_t at = 0;
  const std::optional<std::string_view> first = next_line(text, at);
  const std::optional<std::string_view> second = next_line(text, at);
  // A missing line or prefix gives no marker at all rather than a half-filled one; text after the
  // second line is ignored.
  if (!first || !second || !first->starts_with(alternative_source_prefix) ||
      !second->starts_with(alternative_assumption_prefix))
    return std::nullopt;
  return alternative_marker{std::string(first->substr(alternative_source_prefix.size())),
                            std::string(second->substr(alternative_assumption_prefix.size()))};
}

}  // namespace modelio
