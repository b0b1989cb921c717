#pragma once
// The short name of each sub-project, its tag, as every result file and the
// Python package name it beside its number and production file: the
// production file's name without its folder, its ".txt" and its "prod_"
// prefix ("Production/prod_bakk.txt" -> "bakk"). A tag that an earlier
// sub-project already has, an empty one and "all" (which marks the rows of
// all sub-projects) give way to the whole file name, and that, when taken
// too, to the first free "NAME#2", "NAME#3", ...

#include <string>
#include <string_view>
#include <vector>

namespace modelio {

// The tag of the rows of all sub-projects, whose number is 0.
inline constexpr std::string_view all_subprojects_tag = "all";

// The tags of the sub-projects whose production files are `production_files`
// (trimmed, in sub-project order).
std::vector<std::string> subproject_tags(const std::vector<std::string_view>& production_files);

}  // namespace modelio
