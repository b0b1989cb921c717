#pragma once
// The program and its boundary.

#include "modelio/command_line.hpp"
#include "modelio/console.hpp"

namespace ghgcheck {

// The program, run in the working directory: prints the findings, the pause
// note and the summary on io.out, with files named as seen from where the
// command was started (DIR/...), and returns 1 when an error or a warning was
// found (with --accept-warnings: an error), 0 otherwise. A --program other
// than ghgtally, fuelswap or ghguncertainty, and a FUELSWAP_PAUSE_SECONDS that
// fuelswap would refuse, are reported on standard error with status 2.
int run(modelio::run_io& io, const modelio::command_line& line);

}  // namespace ghgcheck
