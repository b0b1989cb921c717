#pragma once
// The substitution alternative, year by year: the production that would
// replace the project's (fuelswap's substituted production) and the onsite
// emissions a stated assumption gives it, each value as the alternative's
// annual records hold it. fuelswap --alternative writes these records as
// files; the Python package gives the same values in memory.

#include <cstdint>
#include <optional>
#include <string_view>

#include "fuelswap/rates.hpp"
#include "modelio/workspace.hpp"

namespace fuelswap {

// What the substituted production emits at its own production sites, which
// the working directory does not say.
enum class onsite_assumption : std::uint8_t {
  none,           // nothing: every onsite value 0
  own_intensity,  // the project's own onsite emissions per unit of energy produced
};

// The assumption by its name on the command line and in Python:
//   "none" -> none, "own-intensity" -> own_intensity, anything else -> none given
std::optional<onsite_assumption> onsite_assumption_named(std::string_view name) noexcept;
// The name above, and the assumption in words ("none", "own intensity").
std::string_view onsite_assumption_name(onsite_assumption a) noexcept;
std::string_view onsite_assumption_words(onsite_assumption a) noexcept;

// The energy of a year's oil, natural gas and coal by fuelswap's energy
// factors, in single precision, each product and sum rounded on its own:
//   (oil x 5800 + gas x 1028) + coal x 18495
// as fuelswap weighs them (oil and gas first, then coal).
float energy_of(float oil, float gas, float coal) noexcept;

// The value a record field holds once the value is written with F13.0 and
// read back: the whole number nearest to it (-0 for a negative one that
// rounds to zero; infinities and NaN as they are). None when the 13 columns
// cannot hold it (13 asterisks, which no program reads back).
//   as_written(588.62067f) -> 589     as_written(-0.3f) -> -0     as_written(2e13f) -> none
std::optional<float> as_written(float value) noexcept;

// One year of the alternative, as its files hold it.
struct alternative_year {
  modelio::annual_record production;  // the year as read, the substituted oil, gas and coal as written
  modelio::annual_record onsite;      // the same year, CO2, CH4 and N2O as written
  // The first value the 13 columns of its field cannot hold, by its field's
  // name ("substituted oil", "onsite CH4"); empty when all fit.
  std::string_view unwritable;
};

// The year of a sub-project from its production and onsite records, paired
// by position as ghgtally pairs them (the onsite record's year is not used):
//   production: fuelswap's substitute_year, each value as_written;
//   onsite, none: 0, 0, 0;
//   onsite, own intensity: for each gas, in single precision,
//       (project's onsite value / produced energy) x substituted energy,
//     produced energy = energy_of(the production record as read),
//     substituted energy = energy_of(the alternative's production as written),
//     the quotient rounded before the product, then as_written. A year that
//     produced no energy and so substitutes none gives 0 for each gas
//     (instead of 0/0 x 0); any other zero or infinity flows on as IEEE
//     arithmetic gives it.
alternative_year alternative_of(const modelio::annual_record& production, const modelio::annual_record& onsite,
                                const substitution_rates& rates, onsite_assumption assumption) noexcept;

}  // namespace fuelswap
