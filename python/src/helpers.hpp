#pragma once
// ghgcheck and ghguncertainty over the package's inputs: thin calls of
// their own library functions, so that what they find and report is theirs.

#include <cstdint>
#include <string>
#include <vector>

#include "ghgcheck/report.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "inputs.hpp"

namespace ghgmodel {

// ghgcheck's check of the current directory, for `program` ("" for both,
// "ghgtally", "fuelswap" or "ghguncertainty", as its --program; another name
// is an input_error).
ghgcheck::report check_here(const std::string& program);

// ghguncertainty's inputs as its reader would give them for these files.
ghguncertainty::workspace_inputs uncertainty_inputs(const model_inputs& in);

// ghguncertainty's two result files' texts (Report/uncertainty.csv and
// Report/uncertainty-drivers.csv) for `groups_text` (the text of
// Processing/uncertainty.txt, its lines' faults named in `groups_file`),
// as the program writes them for the same settings.
struct uncertainty_texts {
  std::string summary;
  std::string drivers;
};
// Parses the groups (a model_error for a bad line) and refuses a run that
// would not fit in memory; `run` then computes with neither Python nor files.
struct uncertainty_run {
  ghguncertainty::workspace_inputs inputs;
  std::vector<ghguncertainty::group> groups;
  ghguncertainty::run_settings settings;

  uncertainty_texts run() const;
};
uncertainty_run plan_uncertainty(const model_inputs& in, const std::string& groups_text,
                                 const std::string& groups_file, const ghguncertainty::run_settings& settings);

}  // namespace ghgmodel
