/*
 * Runs the yearly accounting and the fuel substitution over inputs held in memory. Each function
 * prepares its tables or rates once, then walks sub-projects and years in input order, so
 * out[k][y] belongs to year y of sub-project k. The functions do not call one another.
 */
#include "computations.hpp"

#include <string>

#include "modelio/error.hpp"

namespace ghgmodel {

std::vector<std::vector<accounting::year_emissions>> tally(const model_inputs& in) {
  const accounting::national_data national = national_of(in);
  const accounting::national_tables tables = national.tables();
  // Sized up front, so a sub-project without years still keeps its place as an empty list.
  std::vector<std::vector<accounting::year_emissions>> out(in.subprojects.size());
  for (std::size_t k = 0; k < in.subprojects.size(); ++k) {
    const subproject& sub = in.subprojects[k];
    // Production sets the number of years; onsite needs at least as many records, since it is read
    // at the same index.
    for (std::size_t y = 0; y < sub.production.size(); ++y)
      out[k].push_back(accounting::account_year(sub.production[y], sub.onsite[y], tables));
  }
  return out;
}

std::vector<std::vector<fuelswap::substituted_production>> swap(const model_inputs& in) {
  const fuelswap::substitution_rates rates = fuelswap::rates_from_percentages(in.rates.value());
  std::vector<std::vector<fuelswap::substituted_production>> out(in.subprojects.size());
  for (std::size_t k = 0; k < in.subprojects.size(); ++k)
    for (const modelio::annual_record& r : in.subprojects[k].production)
      out[k].push_back(fuelswap::substitute_year(r.value1, r.value2, r.value3, rates));
  return out;
}

std::vector<std::vector<fuelswap::alternative_year>> alternative(const model_inputs& in,
                                                                 fuelswap::onsite_assumption assumption) {
  const fuelswap::substitution_rates rates = fuelswap::rates_from_percentages(in.rates.value());
  std::vector<std::vector<fuelswap::alternative_year>> out(in.subprojects.size());
  for (std::size_t k = 0; k < in.subprojects.size(); ++k) {
    const subproject& sub = in.subprojects[k];
    for (std::size_t y = 0; y < sub.production.size(); ++y) {
      const fuelswap::alternative_year a = fuelswap::alternative_of(sub.production[y], sub.onsite[y], rates, assumption);
      // One value too wide for its field gives up the whole result, not just that year. Years
      // count from 0 here and from 1 in the message: y = 2 is reported as 3.
      if (!a.unwritable.empty())
        modelio::fail({std::string(sub.prodfilename.trimmed()), static_cast<long>(y + 1)},
                      "the alternative's " + std::string(a.unwritable) +
                          " of this year is too large for the 13 columns of its field: the alternative cannot be "
                          "written");
      out[k].push_back(a);
    }
  }
  return out;
}

}  // namespace ghgmodel
