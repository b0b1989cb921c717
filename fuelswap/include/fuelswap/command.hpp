#pragma once
// The command line: fuelswap [-h|--help] [--version] [--] [DIR]; the pause
// length comes from the environment (FUELSWAP_PAUSE_SECONDS).

#include "modelio/command_line.hpp"

namespace fuelswap {

extern const modelio::command_spec command;

}  // namespace fuelswap
