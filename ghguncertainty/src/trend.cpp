// The base years and the years of all sub-projects together.

#include "ghguncertainty/trend.hpp"

#include <algorithm>
#include <unordered_map>

namespace ghguncertainty {

// Turns each sub-project's years into texts without surrounding spaces, which the base-year lookup
// and the merged year list both compare exactly. Positions from base_position count within one
// sub-project; those in combine_years point into the shared list.
std::vector<std::string> year_texts(const subproject_inputs& sub) {
  std::vector<std::string> out;
  for (const modelio::annual_record& r : sub.production) {
    std::string_view v = r.year.view();
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    out.emplace_back(v);
  }
  return out;
}

std::optional<std::size_t> base_position(const std::vector<std::string>& years, std::string_view base_year) {
  if (years.empty()) return std::nullopt;
  // No base year given means the sub-project's own first year.
  if (base_year.empty()) return 0;
  const auto found = std::find(years.begin(), years.end(), base_year);
  if (found == years.end()) return std::nullopt;
  return static_cast<std::size_t>(found - years.begin());
}

// Empty when nothing is wrong; otherwise names the first sub-project lacking the year, counted
// from 1.
std::string base_year_problem(const workspace_inputs& in, std::string_view base_year) {
  if (base_year.empty()) return {};
  for (std::size_t k = 0; k < in.subprojects.size(); ++k) {
    const subproject_inputs& sub = in.subprojects[k];
    if (!base_position(year_texts(sub), base_year))
      return "--base-year " + std::string(base_year) + ": sub-project " + std::to_string(k + 1) + " (" +
             std::string(sub.prodfilename.trimmed()) + ") has no year " + std::string(base_year);
  }
  return {};
}

// Years keep the order of first appearance, unsorted: 1990 1991 and then 1991 1992 give texts 1990
// 1991 1992 and positions 0 1 and 1 2.
combined_years combine_years(const workspace_inputs& in) {
  combined_years out;
  std::unordered_map<std::string, std::size_t> position_of;  // 49 x 999 years: not a search each
  std::vector<std::string> previous;
  for (const subproject_inputs& sub : in.subprojects) {
    std::vector<std::string> texts = year_texts(sub);
    // Sub-projects often share their years: then they share their positions.
    if (!out.of_subproject.empty() && texts == previous) {
      out.of_subproject.push_back(out.of_subproject.back());
      continue;
    }
    // Copied before the loop below moves strings out of texts.
    previous = texts;
    std::vector<std::size_t>& positions = out.of_subproject.emplace_back();
    for (std::string& y : texts) {
      // The size before the push is the new year's position; y is copied as the key, so it can
      // still be moved afterwards.
      const auto [at, added] = position_of.try_emplace(y, out.texts.size());
      positions.push_back(at->second);
      if (added) out.texts.push_back(std::move(y));
    }
  }
  return out;
}

}  // namespace ghguncertainty
