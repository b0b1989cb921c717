#pragma once
// The command line: ghgtally [-h|--help] [--version] [--] [DIR].

#include "modelio/command_line.hpp"

namespace ghgtally {

extern const modelio::command_spec command;

}  // namespace ghgtally
