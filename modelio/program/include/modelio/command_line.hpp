#pragma once
// The command line every program of the system shares:
//   PROGRAM [-h|--help] [--version] [OPTIONS] [--] [DIR]
// --help and --version, wherever they stand before "--", win over anything
// else on the line (also over a wrong option), so asking for help never runs
// the program. A program that takes neither a directory nor an option
// ignores every other argument.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modelio {

// An option of one program: "--unit" with a value ("--unit t" or
// "--unit=t"), or a flag when `value_name` is empty.
struct option_spec {
  std::string_view name;        // with its dashes: "--unit"
  std::string_view value_name;  // "TEXT" for messages; empty for a flag
};

struct command_spec {
  std::string_view program;      // "ghgcheck"
  std::string_view usage;        // what --help prints
  bool takes_directory = false;  // [DIR], "." when none is given
  std::span<const option_spec> options{};
};

struct command_line {
  enum class action : std::uint8_t {
    run,
    help,
    version,
    refuse
  };
  action what = action::run;
  std::string directory = ".";  // the working directory as given
  bool directory_given = false;
  std::vector<std::pair<std::string, std::string>> options;  // in the order given; "" for flags
  std::string problem;                                       // for refuse: one line

  bool has(std::string_view name) const noexcept;
  // The value given last for `name`, or null.
  const std::string* value(std::string_view name) const noexcept;
};

//   {"--help", "-x"}     -> help            {"-x"}          -> refuse: unknown option "-x"
//   {"ws"}               -> run in "ws"     {"--", "-ws"}   -> run in "-ws"
//   {"a", "b"}           -> refuse: one working directory at a time: "a", then "b"
//   {"--unit"}           -> refuse: --unit needs a value (--unit TEXT)
command_line parse_command_line(const command_spec& command, std::span<const std::string_view> args);

}  // namespace modelio
