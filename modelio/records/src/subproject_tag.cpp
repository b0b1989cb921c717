// A sub-project's tag, the rule the Python package names its sub-projects by.

#include "modelio/subproject_tag.hpp"

#include <algorithm>

namespace modelio {
namespace {

// Reduces a path to its bare name: "Production/prod_a.txt" becomes "a". A stem that is just
// "prod_" keeps its prefix, because removing it would leave nothing.
std::string short_name(std::string_view file) {
  const std::size_t slash = file.rfind('/');
  std::string_view stem = slash == std::string_view::npos ? file : file.substr(slash + 1);
  if (stem.ends_with(".txt")) stem.remove_suffix(4);
  if (stem.starts_with("prod_") && stem.size() > 5) stem.remove_prefix(5);
  return std::string(stem);
}

}  // namespace

std::vector<std::string> subproject_tags(std::span<const std::string_view> production_files) {
  std::vector<std::string> tags;
  tags.reserve(production_files.size());
  const auto taken = [&](const std::string& name) { return std::find(tags.begin(), tags.end(), name) != tags.end(); };
  for (const std::string_view file : production_files) {
    std::string tag = short_name(file);
    // The first file to claim a short name keeps it. With "x/prod_a.txt" and then "y/prod_a.txt"
    // the tags are "a" and "y/prod_a.txt".
    if (tag.empty() || tag == all_subprojects_tag || taken(tag)) tag = std::string(file);
    std::string candidate = tag;
    // Needed when the path itself is taken: "x/prod_a.txt" listed three times gives "a",
    // "x/prod_a.txt" and "x/prod_a.txt#2".
    for (int n = 2; taken(candidate); ++n) candidate = tag + "#" + std::to_string(n);
    tags.push_back(std::move(candidate));
  }
  return tags;
}

}  // namespace modelio
