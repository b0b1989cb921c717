#pragma once
// Two working directories side by side: the results of one ("here", the
// directory reported on) against those of another ("there", --against),
// sub-projects matched by their tags (modelio/subproject_tag.hpp).
//
// For every matched sub-project, stage and gas, and for all sub-projects
// together, the values of both sides year by year (years matched by their
// text) and summed over each side's own years, the difference (here less
// there) and the change in per cent of there. A sub-project on one side
// only has its rows with the other side empty; so does a year one side
// lacks. Sums are of the printed values, added in double as the page's
// sums are; a sum with a value that is not a number among its years is not
// given (empty), and neither are the differences drawn from it.
//
// Report/comparison.csv, standard CSV like stages.csv, the rows over all
// sub-projects first (subproject 0, tag all, empty production files), then
// the sub-projects here in their order, then those only there:
//   subproject,tag,production_file,name,against_subproject,against_production_file,stage,gas,year,all_years,
//   value_t,against_t,difference_t,change_percent
//   1,bakk,Production/prod_bakk.txt,Bakken,1,Production/prod_bakk.txt,total,CO2e,,1,204145100,200145100,4000000,1.99...
// `year` is the year text on a row of one year and empty on a sum over the
// years (all_years 1); `against_subproject` and `against_production_file`
// name the sub-project there; `name` is its display name here (there, for one
// only there). change_percent is empty where there is 0.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ghgreport/stage_data.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgreport {

inline constexpr std::string_view comparison_name = "Report/comparison.csv";
static_assert(modelio::in_report_folder(comparison_name));

struct compared {
  std::optional<double> here, there;

  std::optional<double> difference() const noexcept {
    if (!here || !there) return std::nullopt;
    return *here - *there;
  }
  // 100 x difference / there; none where there is 0.
  std::optional<double> change_percent() const noexcept;
};

struct comparison_row {
  // The sub-project on each side (0-based), none on the side it is
  // missing from; both none on the rows over all sub-projects.
  std::optional<std::size_t> here, there;
  std::string tag;  // "all" over all sub-projects
  modelio::stage stage = modelio::stage::total;
  gas which = gas::co2e;
  std::string year;  // empty on a sum over the years
  compared values;

  bool all_years() const noexcept { return year.empty(); }
  bool all_subprojects() const noexcept { return !here && !there; }
};

struct workspace_comparison {
  std::vector<comparison_row> rows;
  // Tags of the sub-projects on one side only, in their order.
  std::vector<std::string> only_here, only_there;
  // Each side's first and last year, over all its sub-projects ("2015",
  // "2026"), and whether its sub-projects all cover the same years.
  std::string here_first, here_last, there_first, there_last;
  bool here_years_alike = true, there_years_alike = true;

  // The row over all sub-projects and years of `s` and `g`.
  const comparison_row* all(modelio::stage s, gas g) const noexcept;
};

workspace_comparison compare_workspaces(const workspace_stages& here, const workspace_stages& there);

// The whole of Report/comparison.csv, the values in `unit`.
std::string comparison_csv(const workspace_comparison& c, const workspace_stages& here,
                           const workspace_stages& there, std::string_view unit);

}  // namespace ghgreport
