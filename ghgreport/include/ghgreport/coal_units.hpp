#pragma once
// Whether the coal factor table looks as if its factors were entered in kg
// per short ton, which ghgtally turns into coal results in short tons, 10.2 %
// above the tonnes they are labelled with (docs/workspace.md, Coal factors).
//
// The published ranges of the checks cannot tell: a factor per short ton and
// the same factor times 0.907185 lie 10.2 % apart, inside their margin
// (accounting::coal_factor_unit states the rule). What tells is
// how the numbers are written: the EPA publishes coal CO2 factors per short
// ton in whole kilograms (1885, 2016, 2325, ...), and a factor multiplied by
// 0.907185 is a whole number only by chance. So the table looks per short ton
// when every CO2 factor that is not zero is a whole number:
//   2016, 2834, 2405, 1885       -> true
//   1828.9, 2571.0, 2181.8, 1710 -> false (one is not whole)
//   no row, or only zeros        -> false (no coal to convert)

#include <optional>
#include <span>
#include <vector>

namespace ghgreport {

bool look_per_short_ton(std::span<const float> coal_co2_factors) noexcept;

// The CO2 factors of the coal table as written (before ghgtally's division),
// read from the current directory as ghgtally reads them; none when the
// count or the table cannot be read (the checks of the inputs say why).
std::optional<std::vector<float>> read_coal_co2_factors();

}  // namespace ghgreport
