#pragma once
// The program: arguments, the working directory, the draws, the two files.

#include <span>
#include <string_view>

#include "ghguncertainty/arguments.hpp"
#include "modelio/console.hpp"

namespace ghguncertainty {

// Enters `a.directory`, reads it, runs the draws and writes the result
// files; prints a line for each file written. File names in errors are as
// the user sees them from where the program started ("ws/Processing/...").
// Shows progress on standard error when `show_progress`.
int run_uncertainty(const arguments& a, modelio::console& out, bool show_progress);

// The whole program as main runs it: status 0 or 2.
int run(std::span<const std::string_view> args);

}  // namespace ghguncertainty
