#pragma once
// Numbers that read as written but are very likely wrong: a factor outside
// what is published for its unit, a national midstream intensity outside
// its band, a sub-project's onsite emissions (all gases together and each
// on its own) far from what producing its energy emits, a year far off the
// rest of its series. The ranges and bands are those of the catalogue
// (ghgcheck/catalogue.hpp), which the findings quote.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ghgcheck/report.hpp"
#include "accounting/midstream.hpp"
#include "modelio/workspace.hpp"

namespace ghgcheck::detail {

// The finding for factor `value` of column `gas` (0 CO2, 1 CH4, 2 N2O) of
// fuel table `table` (0 oil, 1 natural gas, 2 coal) at `where`: far outside
// its published range (GC503), or outside it by more than the margin
// (GC504), with the unit it most likely is in when one turns it into the
// range. A zero, meaning none, is let pass.
std::optional<finding> check_factor(std::size_t table, std::size_t gas, float value, const location& where);

// The findings on the national midstream intensities of `records` as read
// (before ghgtally turns them into intensities) from `file`, whose fields
// begin at `columns` (CO2, CH4, N2O, national output): a line whose every
// judged intensity lies off its band the same way is one finding at the
// national output; otherwise each gas off its band is one at its field.
// A zero output or gas is left to the other checks.
std::vector<finding> check_midstream_intensities(const accounting::overall_parameters& records,
                                                 const std::string& file, std::span<const int> columns);

// The findings on a sub-project's onsite emissions per unit of energy
// produced, over the positions where both records were read: all gases as
// CO2e far outside the published range (GC501), or else each gas outside
// its band (GC506). None when nothing was produced; a gas of zero is let pass.
std::vector<finding> check_onsite_intensity(const std::vector<std::optional<modelio::annual_record>>& production,
                                            const std::vector<std::optional<modelio::annual_record>>& onsite,
                                            const std::string& onsite_file);

// The findings on each column of an annual file (`fields`: the names of its
// values, after the year) judged against its whole series: a year or two
// neighbouring years 5 times or more off the running median (GC502), the
// first and the last year among them, and a change of 5 times or more
// between two years that lasts (GC507). Zero and negative values are no
// production or no emission on purpose: they are no part of the series.
// In line order.
std::vector<finding> check_series(const std::vector<std::optional<modelio::annual_record>>& records,
                                  std::span<const std::string_view> fields, const std::string& file);

}  // namespace ghgcheck::detail
