#pragma once
// ghgcheck and ghguncertainty over the package's inputs: thin calls of
// their own library functions, so that what they find and report is theirs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ghgcheck/report.hpp"
#include "ghguncertainty/groups.hpp"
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

// ghguncertainty's settings from its own command-line options
// ({"--draws", "500", "--sampling=lhs"}), checked by its own parser: a bad
// one is an input_error with the program's message.
ghguncertainty::run_settings uncertainty_settings(const std::vector<std::string>& options);

// One of ghguncertainty's result files: its path and its text, as the
// program writes it.
struct result_file {
  std::string_view path;
  std::string text;
};

// A run of ghguncertainty over these inputs: the groups and correlations of
// `groups_text` (the text of Processing/uncertainty.txt, its lines' faults
// named in `groups_file`) parsed, and a base year the inputs lack or a run
// that would not fit in memory refused, when it is planned; `run` then
// computes with neither Python nor files.
struct uncertainty_run {
  ghguncertainty::workspace_inputs inputs;
  ghguncertainty::uncertainty_setup setup;
  ghguncertainty::run_settings settings;

  // The draws and their summaries. `progress`, when given, counts the work
  // done (of `work()` units) and can stop the run (run_stopped).
  ghguncertainty::monte_carlo_result draw(ghguncertainty::progress_counter* progress = nullptr) const;
  std::uint64_t work() const;
  // Every result file of `result`, in the order the program writes them.
  std::vector<result_file> files(const ghguncertainty::monte_carlo_result& result) const;
};
uncertainty_run plan_uncertainty(const model_inputs& in, const std::string& groups_text,
                                 const std::string& groups_file, const ghguncertainty::run_settings& settings);

}  // namespace ghgmodel
