#pragma once
// National midstream parameters: one line per fuel in
// Processing/overall_parameters.txt, turned once per run into emission
// intensities per unit of production.

#include <array>

namespace accounting {

struct overall_record {
  float process_co2 = 0.0f;      // national CO2 (millions), then CO2 per unit of production
  float process_ch4 = 0.0f;      // national CH4 (millions), then CH4 per unit
  float process_n2o = 0.0f;      // national N2O (thousands), then N2O per unit
  float national_output = 0.0f;  // thousands of the fuel's production unit
  float excluded_share = 0.0f;   // share of production the downstream stage leaves out
};

// Oil, natural gas, coal.
using overall_parameters = std::array<overall_record, 3>;

// Opens modelio::overall_parameters_path, reads the oil, natural gas and coal lines, closes it.
overall_parameters read_overall_parameters();

// Fields 1-3 of each record become intensities, in place, each as written:
//   co2 = (1000000 x co2) / (1000 x national_output), ch4 likewise,
//   n2o = (1000 x n2o) / (1000 x national_output)
// numerator and denominator rounded before the quotient. Oil 1.0, 2.0, 3.0
// over 1000 gives 1.0, 2.0, 0.003; a zero output gives infinities or NaN.
void derive_midstream_intensities(overall_parameters& records) noexcept;

}  // namespace accounting
