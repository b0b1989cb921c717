#pragma once
// A small working directory for fuelswap and an in-process run that records
// its pauses: the console output with a "[pause N]" line where each pause
// came, so that a test sees lines and pauses as one sequence.

#include <string>
#include <string_view>

#include "fuelswap/run.hpp"
#include "modelio/console.hpp"
#include "modelio/error.hpp"
#include "workspace_builder.hpp"

namespace swaptest {

using testsupport::annual_text;

// The rates of the worked example: substituted oil takes half the oil energy
// and a quarter of the gas energy, substituted gas all the gas energy and a
// tenth of the coal energy, substituted coal all the coal energy. Lines 4
// and 5 are there to be read.
inline constexpr std::string_view worked_rates =
    "Substitute    Oil%  Gas% Coal%\n"
    "Oil          50.00 25.00  0.00\n"
    "Natural Gas    0.00100.00 10.00\n"
    "Coal           0.00  0.00100.00\n"
    "Renewables\n"
    "Other         12.00 99.00  1.00\n";

// Two sub-projects: Production/prod_a.txt with two years (the worked
// example's 2015, then a negative oil year with a year text that is no
// number, then a record that is not read) and Production/prod_b.txt with one.
inline testsupport::workspace_files two_subprojects() {
  return {.table_rows = {5, 5, 4},
          .substitution_rates = std::string(worked_rates),
          .subprojects = {{.onsite = "Onsite/onem_a.txt",
                           .production = "Production/prod_a.txt",
                           .years = 2,
                           .production_records = annual_text("2015", "1000.", "2000.", "3000.") +
                                                 annual_text("20x6", "-1000.", "0.", "0.") + "not a record\n"},
                          {.onsite = "Onsite/onem_b.txt",
                           .production = "Production/prod_b.txt",
                           .years = 1,
                           .production_records = annual_text("2030", "28441000.", "33815000.", "88086000.")}},
          .names_after = "not read\n",
          .year_counts_after = "xx\n",
          .substitutes_folder = true};
}

inline void write_two_subprojects(const testsupport::temp_workspace& ws) {
  testsupport::write_workspace(ws, two_subprojects());
}

// What the run of write_two_subprojects prints, piece by piece.
inline const std::string count_line_2 = " Sub-projects detected:      2\n[pause 5]\n";
inline const std::string subproject_a_head =
    " Estimaing for production file: Production/prod_a.txt   \n[pause 5]\n"
    " Preparing output file:  Input/Substitutes/prod_a.txt   \n[pause 5]\n";
inline const std::string subproject_a_years =
    " Calculating substituted production.\n[pause 5]\n"
    " Substituted Oil:   588.620667      bbls.\n"
    " Substituted Natural Gas:   7397.37354      Mcf.\n"
    " Substituted Coal:   3000.00000      short tons.\n[pause 5]\n"
    " Calculating substituted production.\n[pause 5]\n"
    " Substituted Oil:  -500.000000      bbls.\n"
    " Substituted Natural Gas:   0.00000000      Mcf.\n"
    " Substituted Coal:   0.00000000      short tons.\n[pause 5]\n";
inline const std::string subproject_b_head =
    " Estimaing for production file: Production/prod_b.txt   \n[pause 5]\n"
    " Preparing output file:  Input/Substitutes/prod_b.txt   \n[pause 5]\n";
inline const std::string subproject_b_years =
    " Calculating substituted production.\n[pause 5]\n"
    " Substituted Oil:   15718855.0      bbls.\n"
    " Substituted Natural Gas:   192292688.      Mcf.\n"
    " Substituted Coal:   88086000.0      short tons.\n[pause 5]\n";

// The files it writes.
inline const std::string output_a = "2015         589.        7397.        3000.\n"
                                    "20x6        -500.           0.           0.\n";
inline const std::string output_b = "2030    15718855.   192292688.    88086000.\n";

struct recorded_run {
  std::string transcript;  // console lines, "[pause N]" after each pause
  std::string error;       // the message that ended the run, empty after a complete run
  int status = -1;         // what run() returned, -1 when it failed
};

// Runs fuelswap in the current directory with an in-memory console.
inline recorded_run run_recorded() {
  modelio::console out;
  recorded_run r;
  std::size_t shown = 0;
  auto take_lines = [&] {
    r.transcript += out.captured().substr(shown);
    shown = out.captured().size();
  };
  modelio::run_io io{out, [&](int seconds) {
                       take_lines();
                       r.transcript += "[pause " + std::to_string(seconds) + "]\n";
                     }};
  try {
    r.status = fuelswap::run(io);
  } catch (const modelio::model_error& e) {
    r.error = e.what();
  }
  take_lines();
  return r;
}

// The console output alone, pauses left out.
inline std::string without_pauses(std::string_view transcript) {
  std::string lines;
  while (!transcript.empty()) {
    const auto end = transcript.find('\n') + 1;
    const auto line = transcript.substr(0, end);
    if (!line.starts_with("[pause ")) lines += line;
    transcript.remove_prefix(end);
  }
  return lines;
}

}  // namespace swaptest
