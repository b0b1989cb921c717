#pragma once
// One draw of the accounting: the inputs scaled by the draw's multipliers,
// then ghgtally's own computation in its own order (shares, intensities,
// account_year), in memory. With every multiplier 1 it gives the values
// ghgtally writes, bit for bit.
//
// A multiplier m scales a single-precision input v as v * m, rounded to
// single precision; two groups over the same value apply in file order.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "accounting/accounting.hpp"
#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"

namespace ghguncertainty {

// Which groups reach which value: built once from the groups.
struct group_plan {
  std::vector<std::size_t> national;  // factor, consumption, midstream and excluded groups, in file order
  // Per sub-project: the groups of each production fuel and each onsite gas.
  struct subproject_groups {
    std::array<std::vector<std::size_t>, 3> production;  // oil, natural gas, coal
    std::array<std::vector<std::size_t>, 3> onsite;      // CO2, CH4, N2O
    std::vector<bool> reaches;                           // per group: can it change this sub-project's results?
  };
  std::vector<subproject_groups> subprojects;
};

group_plan plan_groups(const std::vector<group>& groups, std::size_t subprojects);

// The national inputs of one draw: tables with shares formed and midstream
// lines turned into intensities, as ghgtally prepares them. Kept per thread
// and refilled each draw.
using national_draw = accounting::national_data;

// Fills `out` from the inputs and the multipliers (one per group).
void prepare_national(const workspace_inputs& in, const std::vector<group>& groups, const group_plan& plan,
                      std::span<const float> multipliers, national_draw& out);

// A sub-project's amounts as columns, years in order, in the order oil,
// natural gas, coal (production), CO2, CH4, N2O (onsite): what the draws
// load their batches of years from. Formed once per sub-project.
struct subproject_columns {
  std::array<std::vector<float>, 6> values;
  std::size_t years() const noexcept { return values[0].size(); }
};
subproject_columns columns_of(const subproject_inputs& sub);

// The multipliers of one draw for the groups whose error changes from year
// to year (sampling.hpp, yearly_multipliers): by_group[g][draw * years + p]
// for year p of all sub-projects, `position` the place there of each of the
// sub-project's years. A group whose table is empty (or no view at all)
// takes the draw's one multiplier.
struct yearly_view {
  const std::vector<std::vector<float>>* by_group = nullptr;
  std::size_t years = 0;
  std::size_t draw = 0;
  const std::vector<std::size_t>* position = nullptr;
};

// The rows of results each draw gives of a year: the CO2e of each stage
// (modelio::stages order), then the total's CO2, CH4 and N2O, each gas in
// its own mass. Only the total is split by gas: the gases of every stage
// would make four times the cells to summarize, where the summaries already
// take as long as the draws, and the inventory's table is of the total.
inline constexpr std::size_t gas_rows = 3;
inline constexpr std::size_t cell_rows = modelio::stage_count + gas_rows;

// The stage and the gas of row r: "total"/"co2e" ... "downstream"/"co2e",
// then "total"/"co2", "total"/"ch4", "total"/"n2o".
std::string_view row_stage(std::size_t r) noexcept;
std::string_view row_gas(std::size_t r) noexcept;

// The results of each row and year of a sub-project in `cells`, laid out
// row by row, each row's years in order: cells[r * years + y]. `cells` holds
// cell_rows x years values. The years are accounted sixteen at a time, two
// batches of eight (accounting::account_years).
void account_subproject(const subproject_columns& sub, const group_plan::subproject_groups& reach,
                        std::span<const float> multipliers, const national_draw& national,
                        std::span<float> cells);
// Only the `count` years from year `first` on, laid out the same way with
// `count` in place of the years: cells[r * count + (y - first)]. Each year's
// values are those of the whole sub-project's run, whatever the range.
void account_subproject(const subproject_columns& sub, std::size_t first, std::size_t count,
                        const group_plan::subproject_groups& reach, std::span<const float> multipliers,
                        const national_draw& national, std::span<float> cells, const yearly_view& yearly = {});
void account_subproject(const subproject_inputs& sub, const group_plan::subproject_groups& reach,
                        std::span<const float> multipliers, const national_draw& national,
                        std::span<float> cells);

}  // namespace ghguncertainty
