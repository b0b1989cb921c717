#pragma once
// The mark of an alternative working directory, Processing/alternative.txt,
// that fuelswap --alternative writes and ghgreport reads: two lines,
//   substitution alternative of /home/me/ws
//   onsite assumption: own intensity
// the source's absolute path, then the assumption ("none" or "own
// intensity") that gave the alternative's onsite emissions.

#include <optional>
#include <string>
#include <string_view>

namespace modelio {

inline constexpr std::string_view alternative_marker_path = "Processing/alternative.txt";
inline constexpr std::string_view alternative_source_prefix = "substitution alternative of ";
inline constexpr std::string_view alternative_assumption_prefix = "onsite assumption: ";

struct alternative_marker {
  std::string source;      // "/home/me/ws"
  std::string assumption;  // "none", "own intensity"
};

// The file's text, each line ended by a line feed.
std::string alternative_marker_text(const alternative_marker& marker);

// The two lines read back (a carriage return before a line feed is no
// part of a line); none when the text is not of that form.
std::optional<alternative_marker> parse_alternative_marker(std::string_view text);

}  // namespace modelio
