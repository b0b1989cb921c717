#pragma once
// Substituted production of one sub-project: each year the energy of the
// produced oil, natural gas and coal, weighted by the rate table, expressed
// again in barrels, Mcf and short tons, and written as an annual record to
// Input/Substitutes/, a directory that must exist.

#include <cstdint>
#include <string_view>

#include "fuelswap/rates.hpp"
#include "modelio/console.hpp"
#include "modelio/fixed_text.hpp"
#include "modelio/record_file.hpp"
#include "modelio/records.hpp"
#include "modelio/workspace_files.hpp"

namespace fuelswap {

// Energy per unit of each fuel, in one measure common to the three.
inline constexpr float oils_energy_factor = 5800.0f;   // per barrel
inline constexpr float ngas_energy_factor = 1028.0f;   // per Mcf
inline constexpr float coal_energy_factor = 18495.0f;  // per short ton

struct substituted_production {
  float oils_substituted = 0.0f;  // barrels
  float ngas_substituted = 0.0f;  // Mcf
  float coal_substituted = 0.0f;  // short tons
};

// One year, every operation in single precision and rounded on its own:
//   oils_energy = oil x 5800, ngas_energy = gas x 1028, coal_energy = coal x 18495
//   oils_substituted = ((line[0].oils x oils_energy + line[0].ngas x ngas_energy)
//                       + line[0].coal x coal_energy) / 5800
// and likewise natural gas from line[1] over 1028 and coal from line[2] over
// 18495: oil and gas products added first, then the coal product, then a true
// division by the fuel's own factor. Lines 3 and 4 take no part.
// With lines 0.5, 0.25, 0 / 0, 1, 0.1 / 0, 0, 1, oil 1000, gas 2000, coal 3000:
//   energies 5800000, 2056000, 55485000; weighted sums 3414000, 7604500, 55485000;
//   result 588.62067 (0x1.264f72p+9), 7397.3735 (0x1.ce55fap+12), 3000.
// A zero or infinite input gives what IEEE arithmetic gives; nothing is checked.
substituted_production substitute_year(float oil, float gas, float coal,
                                       const substitution_rates& rates) noexcept;

struct substitute_file {
  modelio::text31 outfilename;
  modelio::record_file file;  // open for writing
};

// One sub-project, with its production file open at its first record and
// read as `production_reading` says (modelio::annual_reading):
// opens the output file, named by modelio::substitute_filename (status "unknown": created when missing, an old
// content is cut after the first record written and kept when none is),
// prints " Preparing output file:  " and the full 31-character name, pauses,
// then for each of `numyears` records (none when below 1) reads it, prints
// " Calculating substituted production.", pauses, prints the three
// "Substituted ..." lines, pauses and writes the year as read with the three
// substituted values. Returns with the output file still open, for the
// caller to close after the production file. Every pause lasts
// `pause_seconds` and follows a flush of the console. A failed open, a missing record or a bad field is a
// modelio::model_error; records written before it stay in the file.
substitute_file substitute_subproject(modelio::record_file& production,
                                      const modelio::record_reading& production_reading,
                                      const modelio::text24& prodfilename, std::int32_t numyears,
                                      const substitution_rates& rates, modelio::run_io& io,
                                      int pause_seconds);

}  // namespace fuelswap
