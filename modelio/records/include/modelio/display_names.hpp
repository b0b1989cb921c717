#pragma once
// Processing/display_names.txt, optional: the names a report calls
// sub-projects by, beside their numbers, tags and files. One sub-project a
// line, its tag (modelio/subproject_tag.hpp), blanks, then its name, the rest
// of the line without blanks at either end; empty lines and lines that begin
// with # are comments. ghgtally and fuelswap never read the file.
//   # tag  name
//   pwdr   Powder River Basin
//   bakk   Bakken
// A line with a tag and no name, a tag named twice, or a name that is not
// UTF-8 text of at most most_display_name_bytes bytes without control
// characters is a problem; the other lines still count.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace modelio {

inline constexpr std::string_view display_names_path = "Processing/display_names.txt";
inline constexpr std::size_t most_display_name_bytes = 80;

struct display_name {
  std::string tag;
  std::string name;
  std::size_t line = 0;  // 1-based
};

struct display_name_problem {
  std::size_t line = 0;  // 1-based
  std::size_t column = 0;
  std::string message;
};

struct display_names {
  std::vector<display_name> names;  // in file order
  std::vector<display_name_problem> problems;

  // The name given to `tag`; empty when none.
  std::string_view of(std::string_view tag) const noexcept;
};

display_names parse_display_names(std::string_view text);

}  // namespace modelio
