// Sub-project tags from production file names.

#include "modelio/subproject_tags.hpp"

#include <algorithm>

namespace modelio {
namespace {

std::string tag_of(std::string_view production_file) {
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
  std::string_view stem = production_file.substr(production_file.rfind('/') + 1);
  if (stem.ends_with(".txt")) stem.remove_suffix(4);
  if (stem.starts_with("prod_") && stem.size() > 5) stem.remove_prefix(5);
  return std::string(stem);
}

}  // namespace

std::vector<std::string> subproject_tags(const std::vector<std::string_view>& production_files) {
  std::vector<std::string> tags;
  tags.reserve(production_files.size());
  const auto taken = [&](const std::string& t) { return std::find(tags.begin(), tags.end(), t) != tags.end(); };
  for (const std::string_view file : production_files) {
    std::string tag = tag_of(file);
    // A short name that is empty, reserved for the whole set or already given out is replaced by
    // the full path.
    if (tag.empty() || tag == all_subprojects_tag || taken(tag)) tag = std::string(file);
    std::string candidate = tag;
    // Numbering starts at 2 and tests each candidate against the tags so far, so the result holds
    // no duplicates and keeps the order of the input.
    for (int n = 2; taken(candidate); ++n) candidate = tag + "#" + std::to_string(n);
    tags.push_back(std::move(candidate));
  }
  return tags;
}

}  // namespace modelio
