#pragma once
// The report run and the program's boundary.
//
// Exit status: 0 the report was written; 1 a control or stage file is missing,
// short or unreadable (ghgtally not run, for example); 2 the program could not
// run at all (bad arguments, a working directory it cannot enter, Report/
// that cannot be written, standard output that fails). Every failure is one
// line on standard error, "ghgreport: FILE: record N: CAUSE".

#include <span>
#include <string_view>

#include "modelio/console.hpp"

namespace ghgreport {

// Enters `directory`, reads its stage files and writes Report/stages.csv and
// Report/index.html, with a console line for each; returns 0, or 1 after
// reporting a workspace problem on standard error. Other failures are
// model_errors for the boundary. The previous working directory is restored.
int report(std::string_view directory, modelio::console& out);

// The whole program: `args` without the program name.
int run(std::span<const std::string_view> args);

}  // namespace ghgreport
