// The headline figures: every sub-project's CO2e over its years, and all
// together.

#include "ghgreport/overview.hpp"

#include <cmath>

namespace ghgreport {
namespace {

using modelio::stage;

// The position in this array is the index used in row.stages, g.stages and largest_stage. The
// page's part_stage turns that index back into a stage and has to keep the same order.
constexpr std::array<stage, 3> parts{stage::upstream, stage::midstream, stage::downstream};

// A range with NaN at either end is dropped, so that callers can test for its presence alone.
std::optional<spread> known(const spread& s) {
  if (std::isnan(s.p2_5) || std::isnan(s.p97_5)) return std::nullopt;
  return s;
}

}  // namespace

overview_figures overview_figures_of(const workspace_stages& workspace, const std::vector<subproject_summary>& summaries,
                                     const uncertainty_results* uncertainty) {
  overview_figures g;
  bool any_incomplete = false;
  bool any_summed = false;
  for (std::size_t i = 0; i < workspace.subprojects.size() && i < summaries.size(); ++i) {
    const subproject_stages& sub = workspace.subprojects[i];
    const subproject_summary& summary = summaries[i];
    subproject_overview row;
    const gas_sum& total = summary.sum(stage::total, gas::co2e);
    // A sum needs complete results and at least one year that is a number. With 12 years and 3
    // left out it holds; with all 12 left out, or with no years (0 > 0), it does not.
    row.summed = !sub.incomplete() && sub.year_count() > total.left_out;
    row.total = total.sum;
    row.left_out = total.left_out > 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const gas_sum& part = summary.sum(parts[k], gas::co2e);
      row.stages[k] = part.sum;
      row.left_out = row.left_out || part.left_out > 0;
    }
    if (uncertainty != nullptr && i < uncertainty->subprojects.size())
      row.range = known(uncertainty->subprojects[i].total_over_years);
    any_incomplete = any_incomplete || sub.incomplete();
    any_summed = any_summed || row.summed;
    g.left_out = g.left_out || row.left_out;
    g.total += row.total;
    for (std::size_t k = 0; k < parts.size(); ++k) g.stages[k] += row.stages[k];
    // Runs before the push, when the size is still the index this row will get. The first row is
    // taken unconditionally, and a tie keeps the earlier one.
    if (g.subprojects.empty() || row.total > g.subprojects[g.largest].total) g.largest = g.subprojects.size();
    g.subprojects.push_back(row);
  }
  // A sub-project without years, or none a number, adds nothing; one cut
  // short leaves no total of all.
  g.all_summed = any_summed && !any_incomplete;
  for (std::size_t k = 1; k < parts.size(); ++k)
    if (g.stages[k] > g.stages[g.largest_stage]) g.largest_stage = k;
  // The range belongs to the sum of all, so it is given only where that sum is.
  if (uncertainty != nullptr && g.all_summed) g.range = known(uncertainty->total_of_all);
  return g;
}

}  // namespace ghgreport
