#pragma once
// The command line: ghgreport [-h|--help] [--version] [--unit TEXT] [--] [DIR].

#include "modelio/command_line.hpp"

namespace ghgreport {

extern const modelio::command_spec command;

}  // namespace ghgreport
