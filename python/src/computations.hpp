#pragma once
// The programs' computations over model_inputs, in memory: each returns
// values and prints nothing, and none touches Python, so the module runs
// them without the GIL.

#include <vector>

#include "fuelswap/alternative.hpp"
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

// The substitution alternative: per sub-project, per year, the production
// and onsite records that fuelswap --alternative writes, each value as its
// file holds it (fuelswap::alternative_of). `in.rates` must be present. A
// value its field cannot hold is a model_error naming the sub-project's
// production file and year, as fuelswap's.
std::vector<std::vector<fuelswap::alternative_year>> alternative(const model_inputs& in,
                                                                 fuelswap::onsite_assumption assumption);

}  // namespace ghgmodel
