#pragma once
// The command line: ghgreport [--help] [--] [DIR].

#include <span>
#include <string>
#include <string_view>

namespace ghgreport {

struct arguments {
  enum class action : char { report, help, refuse };
  action what = action::report;
  std::string directory = ".";  // the working directory, as given
  std::string problem;          // for refuse: what is wrong, one line
};

// `args` without the program name. "--help" or "-h" anywhere asks for help;
// "--" ends the options; one DIR at most:
//   {}             -> report in "."
//   {"ws"}         -> report in "ws"
//   {"--", "-ws"}  -> report in "-ws"
//   {"a", "b"}     -> refuse: "one working directory at most, got 2"
//   {"-x"}         -> refuse: "unknown option -x"
arguments parse_arguments(std::span<const std::string_view> args);

extern const std::string_view help_text;

}  // namespace ghgreport
