#pragma once
// The report run and the program's boundary.
//
// Exit status: 0 the report was written and nothing in it is marked; 1 the
// report was written with marks: some sub-project's stage files are older
// than their inputs or hold fewer years than numyears.txt asks, or the
// checks find errors or warnings in the inputs (a warning line on standard
// error for each kind); 2 nothing was written: a control file is missing,
// short or unreadable, no stage file is there (ghgtally not run), a stage
// file cannot be read, or the program could not run at all (bad arguments, a
// working directory it cannot enter, Report/ that cannot be written, standard
// output that fails). Every failure is one line
// on standard error, "ghgreport: FILE: record N: CAUSE".

#include <cstddef>
#include <string>
#include <string_view>

#include "modelio/command_line.hpp"
#include "modelio/console.hpp"

namespace ghgreport {

inline constexpr std::size_t most_unit_characters = 24;
inline constexpr std::size_t most_label_characters = 60;

struct report_options {
  std::string unit = "t";  // the mass unit of the results, --unit
  // The working directory compared against (--against), as the user named
  // it, relative to where the program started; empty for none.
  std::string against;
  // The two sides' labels (--labels A,B); empty for the directories' names.
  std::string here_label, there_label;
};

// Where the program started, for a --against directory named relative to
// it: kept open by main() before the boundary enters the working directory.
void remember_start_directory() noexcept;

// In the working directory (the current one, named `directory` as the user
// gave it, for messages), reads the stage files (and ghguncertainty's
// results when they are current) and writes Report/stages.csv,
// Report/metrics.csv, Report/findings.csv and Report/index.html, with a
// console line for each; returns 0, 1 after warning of what the page marks,
// or 2 after reporting a workspace problem on standard error. Other
// failures are model_errors for the boundary.
int report(std::string_view directory, modelio::console& out, const report_options& options = {});

// The program, run in the working directory the command line names.
int run(modelio::run_io& io, const modelio::command_line& line);

}  // namespace ghgreport
