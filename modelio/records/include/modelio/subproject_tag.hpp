#pragma once
// The short name of a sub-project that every result file, every DataFrame of
// the Python package and the page key it by, beside its number and its
// production file: the file's name less the directory, the "prod_" prefix
// and the ".txt" extension.
//   "Production/prod_bakk.txt" -> "bakk"     "Production/east.txt" -> "east"
// A name that is empty, "all" (the rows over all sub-projects carry it) or
// already another sub-project's is the whole production file instead, and
// when that too is taken, the first free of "NAME#2", "NAME#3", ...:
//   prod_a.txt, other/prod_a.txt, prod_all.txt -> a, other/prod_a.txt, prod_all.txt

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace modelio {

// The tag of the rows over all sub-projects (sub-project 0).
inline constexpr std::string_view all_subprojects_tag = "all";

// The tags of the sub-projects whose production files are `production_files`
// (trimmed, in the order of Processing/project_areas.txt).
std::vector<std::string> subproject_tags(std::span<const std::string_view> production_files);

}  // namespace modelio
