#pragma once
// The whole substitution run in the working directory, in this order:
//   the four counts of Processing/fuel_parameters.txt; the rate table;
//   " Sub-projects detected:" and the count (or the odd-count error line),
//   pause; the sub-project lists and year counts; then for each sub-project
//   its production file opened, " Estimaing for production file: " and its
//   24-character name, pause, its substituted production (substitution.hpp),
//   the production file closed, then the output file.
// Every pause is io.pause(pause_seconds) after a flush of io.out (the lines
// they follow are the schedule of modelio/workspace_files.hpp). Returns the exit status
// of a complete run (0); a failed file access is a modelio::model_error for
// main to report, with the output files of finished sub-projects closed and
// complete.

#include "modelio/console.hpp"
#include "modelio/workspace_files.hpp"

namespace fuelswap {

int run(modelio::run_io& io, int pause_seconds = modelio::default_pause_seconds);

}  // namespace fuelswap
