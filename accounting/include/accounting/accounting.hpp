#pragma once
// One year of one sub-project: production and onsite emissions into the
// emissions of four stages, each as CO2-equivalent, CO2, CH4 and N2O. Every
// operation is single precision and rounded on its own, in the accounting
// order; the printed whole numbers depend on it.

#include <array>
#include <cstdint>
#include <string_view>

#include "accounting/factor_tables.hpp"
#include "accounting/midstream.hpp"
#include "modelio/processor_features.hpp"
#include "modelio/workspace.hpp"

namespace accounting {

struct stage_values {
  float co2e = 0.0f;
  float co2 = 0.0f;
  float ch4 = 0.0f;
  float n2o = 0.0f;
};

struct year_emissions {
  stage_values upst;  // onsite
  stage_values mdst;  // processing
  stage_values dnst;  // consumption
  stage_values totl;  // all three
};

using modelio::stage;
using modelio::stages;

// The four values a stage's file receives for a year: e.totl for stage::total, ...
constexpr const stage_values& values_of(const year_emissions& e, stage s) noexcept {
  switch (s) {
    case stage::total: return e.totl;
    case stage::upstream: return e.upst;
    case stage::midstream: return e.mdst;
    case stage::downstream: break;
  }
  return e.dnst;
}

// The weights of CH4 and N2O in every stage's CO2-equivalent (IPCC AR4's
// 100-year potentials; the page's metrics table starts from them).
inline constexpr float co2e_weight_ch4 = 25.0f;
inline constexpr float co2e_weight_n2o = 298.0f;
// Oil's amount is taken times this factor in its consumption terms (not in
// its midstream values): 1.063 in single precision, 1.0629999637603759765625.
inline constexpr float oil_consumption_factor = 1.063f;

// (co2 + 25 x ch4) + 298 x n2o, each product rounded first: 100, 2, 1 -> 448.
float co2_equivalent(float co2, float ch4, float n2o) noexcept;

struct national_tables {
  const factor_table& oil;
  const factor_table& natural_gas;
  const factor_table& coal;
  const overall_parameters& midstream;
};

// The national inputs of a run, held together: the factor tables as
// read_factor_table leaves them and the midstream lines as read, until
// prepare_national_tables turns them into what account_year takes.
struct national_data {
  factor_table oil;
  factor_table natural_gas;
  factor_table coal;
  overall_parameters midstream;

  national_tables tables() const noexcept { return {oil, natural_gas, coal, midstream}; }
};

// In place: every row's consumption becomes its share of the column total
// (compute_national_shares) and the midstream lines become intensities
// (derive_midstream_intensities). Prints nothing: the run prints
// national_shares_line before it.
void prepare_national_tables(national_data& national) noexcept;

// The emissions of one year. `production` holds oil, natural gas and coal;
// `onsite` CO2, CH4 and N2O. Prints nothing: the run prints
// year_calculation_lines around it.
year_emissions account_year(const modelio::annual_record& production,
                            const modelio::annual_record& onsite, const national_tables& tables) noexcept;

// The loop that forms the consumption terms is built twice: plain, and for
// AVX2 (twice the lanes). Both give the same bits; account_year above takes
// the AVX2 copy where the processor has it (with FMA, which the copy of
// year_lanes.hpp also uses). A test runs each. The year lanes have a third
// copy, for AVX-512 (with AVX2 and FMA); account_year takes the AVX2 copy
// for it (modelio::vector_level). account_year with the given copy: the
// plain one where `which` cannot run here, the AVX2 one for avx512.
year_emissions account_year(const modelio::annual_record& production, const modelio::annual_record& onsite,
                            const national_tables& tables, modelio::vector_level which) noexcept;

// The ten lines the run prints for each year, in the order of the
// calculation they announce.
inline constexpr std::array<std::string_view, 10> year_calculation_lines{
    "Calculating Oil Consumption Emissions.",
    "Calculating Natural Gas Consumption Emissions.",
    "Calculating Coal Consumption Emissions",
    "Calculating Downstream Emissions",
    "Calculating Oil Refinery Emissions",
    "Calculating Natural Gas Systems Emissions",
    "Calculating Coal Processing Emissions",
    "Calculating Midstream Emissions",
    "Calculating Onsite Emissions",
    "Calculating Total Emissions.",
};

}  // namespace accounting
