#pragma once
// The command line: ghgcheck [-h|--help] [--version] [--program NAME]
// [--accept-warnings] [--] [DIR] checks DIR (the current directory when none
// is given).

#include <string_view>

#include "modelio/command_line.hpp"

namespace ghgcheck {

inline constexpr std::string_view program_option = "--program";
inline constexpr std::string_view accept_warnings_option = "--accept-warnings";

extern const modelio::command_spec command;

}  // namespace ghgcheck
