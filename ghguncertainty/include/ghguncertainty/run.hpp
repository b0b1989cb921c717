#pragma once
// The program: the working directory read, the draws, the three files.

#include <optional>
#include <string>

#include "ghguncertainty/command.hpp"
#include "modelio/command_line.hpp"
#include "modelio/console.hpp"

namespace ghguncertainty {

// In the working directory (entered already): reads it, runs the draws and
// writes the result files, then prints a line for each. File names in
// errors are as seen from where the program started ("ws/Processing/...").
// Shows progress on standard error when `show_progress`.
int run_uncertainty(const arguments& a, modelio::console& out, bool show_progress);

// The body that modelio::run_program runs: --template, a bad option value,
// or the run.
// `started_in` is where the program started, for --against OTHER given
// relative to it.
int run(modelio::run_io& io, const modelio::command_line& line, const std::optional<std::string>& started_in = {});

}  // namespace ghguncertainty
