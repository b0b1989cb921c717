#pragma once
// ghguncertainty's run manifest, Report/uncertainty-manifest.txt
// (modelio/run_manifest.hpp), replaced with the three result files as one
// set (result_files.hpp): the settings that decide the results (draws,
// seed, sampling, base year; not the threads, which change no byte), every
// file the run read by its digest (ghgtally's inputs, then
// Processing/uncertainty.txt), and the digest of each result file, which
// ties the files to this run:
//   ghgmodel run manifest 1
//   program ghguncertainty 1.0
//   state complete
//   setting draws 1000
//   setting seed 14
//   setting sampling plain
//   setting base_year
//   input 5f1c...9a Processing/fuel_parameters.txt
//   ...
//   output 0b7e...41 Report/uncertainty.csv

#include <string>
#include <utility>
#include <vector>

#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "modelio/run_manifest.hpp"

namespace ghguncertainty {

// The settings and inputs of a run with `settings` over `in`, the inputs
// digested as they are now (just after they were read); the writer of the
// result files adds the rest.
modelio::run_manifest uncertainty_manifest(const workspace_inputs& in, const run_settings& settings);

// The settings as the manifest records them, in its order: draws, seed,
// sampling (plain or lhs), base_year (empty for each one's first year).
std::vector<std::pair<std::string, std::string>> manifest_settings(const run_settings& settings);

}  // namespace ghguncertainty
