#pragma once
// Numbers that read as written but are very likely wrong: a factor far
// outside what is published for its unit, a sub-project's onsite emissions
// far from what producing its energy emits, a value ten times off both its
// neighbouring years. The ranges are the published ones; a value is flagged
// only when it lies `margin` times beyond them, where a slip of units (t for
// kt, g for kg) or of a decimal point lands, and ordinary spread does not.
// docs/ghgcheck.md lists the same ranges with their sources.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ghgcheck/report.hpp"
#include "modelio/workspace.hpp"

namespace ghgcheck::detail {

struct plausible_range {
  std::string_view what;  // "oil CO2 factor"
  double low = 0.0;       // the published range, in `unit`
  double high = 0.0;
  std::string_view unit;    // "kg per US gallon"
  std::string_view source;  // "EPA GHG Emission Factors Hub (2024)"
};

// How far beyond a published range a value must lie to be flagged.
inline constexpr double margin = 10.0;

// The factor tables' CO2, CH4 and N2O columns of oil, natural gas and coal,
// with M = tonnes (the unit docs/workspace.md gives each column).
extern const std::array<std::array<plausible_range, 3>, 3> factor_ranges;

// Onsite CO2e (CO2 + 25 x CH4 + 298 x N2O, in tonnes) per MJ of the oil, gas
// and coal produced (fuelswap's 5800, 1028 and 18495 thousand Btu per barrel,
// Mcf and short ton), in g CO2e/MJ.
extern const plausible_range onsite_intensity_range;

// A value more than this many times both its neighbouring years, or under
// their share 1/this, is flagged.
inline constexpr double year_ratio = 10.0;

// The finding for factor `value` of column `gas` (0 CO2, 1 CH4, 2 N2O) of
// fuel table `table` (0 oil, 1 natural gas, 2 coal) at `where`, when it lies
// far outside its range (a zero, meaning none, is let pass).
std::optional<finding> check_factor(std::size_t table, std::size_t gas, float value, const location& where);

// The finding on a sub-project's onsite CO2e per unit of energy produced,
// over the positions where both records were read; none when nothing was
// produced or emitted, or when it lies within the range.
std::optional<finding> check_onsite_intensity(const std::vector<std::optional<modelio::annual_record>>& production,
                                              const std::vector<std::optional<modelio::annual_record>>& onsite,
                                              const std::string& onsite_file);

// The findings on values ten times off both neighbouring years, per column
// of an annual file (`fields`: the names of its three values), in line order.
std::vector<finding> check_year_jumps(const std::vector<std::optional<modelio::annual_record>>& records,
                                      std::span<const std::string_view> fields, const std::string& file);

}  // namespace ghgcheck::detail
