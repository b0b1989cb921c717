#pragma once
// The top of the page, for whoever decides on these figures: the headline
// figures of all sub-projects together and one chart comparing the
// sub-projects' totals of CO2e over their years, each split by stage, with
// the 95 % range of the total where ghguncertainty's results are current.
//
// The figures are the sums of summary.hpp: printed values added in double,
// a value that is not a number left out and said so. A sub-project whose
// results are incomplete has no sum, and then there is no sum of all
// sub-projects either.
//
// The chart is an <svg class="overview"> with one <g data-row="k"> per
// sub-project k; in it each stage's bar is a rect with data-series="upstream"
// | "midstream" | "downstream", the total a line with data-series="total",
// the 95 % range a path with data-series="range", and what the reader must
// know first (the marks of the tables) a <g data-mark> in red, so that a
// test can find what was drawn.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ghgreport/stage_data.hpp"
#include "ghgreport/summary.hpp"
#include "ghgreport/uncertainty.hpp"

namespace ghgreport {

// One sub-project's CO2e over its years.
struct subproject_overview {
  bool summed = false;             // complete, with some year whose total CO2e is a number
  bool left_out = false;           // some stage's CO2e is not a number in some year
  std::array<double, 3> stages{};  // upstream, midstream, downstream
  double total = 0.0;              // from the total stage file
  std::optional<spread> range;     // of the total, when current and both ends known
};

struct overview_figures {
  std::vector<subproject_overview> subprojects;  // in the workspace's order
  bool all_summed = false;                       // none incomplete, and some sub-project summed
  bool left_out = false;                         // some sub-project leaves years out
  double total = 0.0;                            // of all sub-projects, when all_summed
  std::array<double, 3> stages{};
  std::optional<spread> range;    // of all together, when current and both ends known
  std::size_t largest = 0;        // the sub-project with the largest total (the first of equals)
  std::size_t largest_stage = 0;  // 0 upstream, 1 midstream, 2 downstream
};

// `summaries[i]` is summarize() of sub-project i; `uncertainty` is null when
// not current. A range with NaN at either end is no range:
//   totals 204e6, 754e6, 1600e6 (downstream 152e6, 552e6, 1504e6) -> total
//   2558e6, largest sub-project 2 (the third), largest stage 2 (downstream)
overview_figures overview_figures_of(const workspace_stages& workspace, const std::vector<subproject_summary>& summaries,
                                     const uncertainty_results* uncertainty);

// Appends the chart. `marks[i]` is what the chart of sub-project i says
// before its figures ("Inputs: 1 error"), empty for none; `unit` the mass
// unit.
void append_overview_chart(std::string& html, const workspace_stages& workspace, const overview_figures& figures,
                           const std::vector<std::string>& marks, std::string_view unit);

}  // namespace ghgreport
