#pragma once
// The phases of the check, in the order in which ghgtally and fuelswap meet
// the files: the count file; ghgtally's midstream parameters and fuelswap's
// rate table (each program's second file); the sub-project count; the factor
// tables; the sub-project lists; then every sub-project.

#include <array>
#include <optional>
#include <vector>

#include "check_state.hpp"
#include "modelio/workspace.hpp"

namespace ghgcheck::detail {

// control_files.cpp
void check_fuel_parameters(check_state& c);
void check_subproject_count(check_state& c);
void check_subproject_lists(check_state& c);

// tables.cpp
void check_midstream_parameters(check_state& c);
void check_substitution_rates(check_state& c);
void check_factor_tables(check_state& c);

// subproject_files.cpp: the files of every sub-project, their outputs and
// the values they would give.
void check_subprojects(check_state& c);

// output_names.cpp. The output `name` (a stage file or a substituted-
// production file) of sub-project `k` (0-based), named after the production
// name at `named_at`: the errors of a file the program would open for
// writing and cannot, of one that is an input, of one that another sub-
// project also writes. `open_inputs` are the files open while it is opened
// (the sub-project's own inputs): being one of them stops the program.
// Returns false when the program would stop at this open.
struct output_role {
  std::string_view what;     // "totl stage file", "substituted-production file"
  std::string_view program;  // "ghgtally", "fuelswap"
};
bool check_output(check_state& c, std::string_view name, const output_role& role, std::size_t k,
                  const location& named_at, const std::vector<input_entry>& open_inputs,
                  std::vector<finding>& out);

// "the production file of sub-project 2 (Processing/project_areas.txt:4)"
std::string input_description(std::string_view what, std::size_t k, const location& named_at);

// uncertainty_file.cpp: ghguncertainty's file of uncertain inputs, when the
// check is for it and the file exists (when it is missing, an error only in
// a check for ghguncertainty alone).
void check_uncertainty_file(check_state& c);

// Processing/display_names.txt, when there is one: its lines and their tags.
void check_display_names(check_state& c);

// acceptance.cpp: the warnings of `r` that the acceptance file accepts
// become notes; its faulty and stale entries are added as findings.
void apply_acceptances(report& r, std::string_view directory);

// in_memory_runs.cpp. The values one year of a sub-project would write to
// one of its outputs, when some of them would be written as asterisks,
// Infinity or NaN: `fields` describes them ("CO2e NaN, CH4 Infinity").
struct value_trouble {
  std::size_t first_year = 0;  // 0-based position of the first such year
  std::size_t years = 0;       // how many years hold such values
  std::string fields;          // in the first such year
  bool asterisks = false;      // some of them, in any year, as asterisks: the number is lost
};

// The outputs of a sub-project, in the order they are checked: totl, upst,
// mdst, dnst (ghgtally), then the substituted-production file (fuelswap).
inline constexpr std::size_t output_count = 5;

// Runs the accounting and the substitution in memory over the years whose
// records were read without a fault (an absent record is skipped), with the
// tables as the programs would form them; a program whose tables could not
// be read is left out. Writes nothing.
std::array<std::optional<value_trouble>, output_count> run_in_memory(
    const check_state& c, const std::vector<std::optional<modelio::annual_record>>& production,
    const std::vector<std::optional<modelio::annual_record>>& onsite);

}  // namespace ghgcheck::detail
