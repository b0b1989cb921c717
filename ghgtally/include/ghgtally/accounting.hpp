#pragma once
// One year of one sub-project: production and onsite emissions into the
// emissions of four stages, each as CO2-equivalent, CO2, CH4 and N2O. Every
// operation is single precision and rounded on its own, in the accounting
// order; the printed whole numbers depend on it.

#include "ghgtally/factor_tables.hpp"
#include "ghgtally/midstream.hpp"
#include "modelio/console.hpp"
#include "modelio/workspace.hpp"

namespace ghgtally {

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

// (co2 + 25 x ch4) + 298 x n2o, each product rounded first: 100, 2, 1 -> 448.
float co2_equivalent(float co2, float ch4, float n2o) noexcept;

struct national_tables {
  const factor_table& oil;
  const factor_table& natural_gas;
  const factor_table& coal;
  const overall_parameters& midstream;
};

// Prints the ten calculation lines of a year and returns its emissions.
// `production` holds oil, natural gas and coal; `onsite` CO2, CH4 and N2O.
year_emissions account_year(const modelio::annual_record& production,
                            const modelio::annual_record& onsite, const national_tables& tables,
                            modelio::console& out);

}  // namespace ghgtally
