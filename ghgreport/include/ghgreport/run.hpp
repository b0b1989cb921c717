#pragma once
// The report run and the program's boundary.
//
// Exit status: 0 the report was written; 1 a control or stage file is missing,
// short or unreadable (ghgtally not run, for example); 2 the program could not
// run at all (bad arguments, a working directory it cannot enter, Report/
// that cannot be written, standard output that fails). Every failure is one
// line on standard error, "ghgreport: FILE: record N: CAUSE".

#include <string_view>

#include "modelio/command_line.hpp"
#include "modelio/console.hpp"

namespace ghgreport {

// In the working directory (the current one, named `directory` as the user
// gave it, for messages), reads the stage files and writes
// Report/stages.csv and Report/index.html, with a console line for each;
// returns 0, or 1 after reporting a workspace problem on standard error.
// Other failures are model_errors for the boundary.
int report(std::string_view directory, modelio::console& out);

// The program, run in the working directory the command line names.
int run(modelio::run_io& io, const modelio::command_line& line);

}  // namespace ghgreport
