#pragma once
// The programs' computations over model_inputs, in memory: each returns
// values and prints nothing, and none touches Python, so the module runs
// them without the GIL.

#include <vector>

#include "fuelswap/substitution.hpp"
#include "accounting/accounting.hpp"
#include "inputs.hpp"

namespace ghgmodel {

// ghgtally's values: per sub-project, per year, the year_emissions that its
// four stage files receive, by ghgtally's own account_year over the national
// tables it prepares.
std::vector<std::vector<accounting::year_emissions>> tally(const model_inputs& in);

// fuelswap's substituted production: per sub-project, per year, from the
// rates as fuelswap forms them (rates_from_percentages). `in.rates` must be
// present.
std::vector<std::vector<fuelswap::substituted_production>> swap(const model_inputs& in);

}  // namespace ghgmodel
