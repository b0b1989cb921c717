// The command line.

#include "ghgreport/arguments.hpp"

#include <vector>

namespace ghgreport {

// Turns the command line into one decision: work in a directory, show the help, or refuse with a
// reason. The arguments are read once from left to right, directories are collected on the side,
// and their number is judged after the loop. Nothing is printed or opened here; the caller acts on
// the returned value.
const std::string_view help_text =
    R"(Usage: ghgreport [DIR]

Reads the stage files that ghgtally wrote in the working directory DIR (the
current directory when none is given) and writes

  DIR/Report/stages.csv   one row per sub-project, stage and year: sub-project
                          number, production file, stage, year, CO2e, CO2, CH4,
                          N2O, the values as the stage files hold them
  DIR/Report/index.html   a page to look at: the sums over the years of every
                          sub-project, stage and gas, and a chart of CO2e by
                          year for each sub-project

The sub-projects and their years come from Processing/fuel_parameters.txt,
Processing/project_areas.txt and Processing/numyears.txt, read as ghgtally
reads them. Report/ is made when missing; only its two files are replaced.

Exit status: 0 the report was written; 1 a control or stage file is missing,
short or unreadable (has ghgtally been run?); 2 ghgreport could not run (bad
arguments, DIR cannot be entered, Report/ cannot be written).

Options:
  -h, --help   show this text
  --           end of options: a DIR that begins with - follows
)";

arguments parse_arguments(std::span<const std::string_view> args) {
  arguments result;
  std::vector<std::string_view> directories;
  bool options = true;
  for (const std::string_view a : args) {
    // Only the first -- ends the options; a second one is taken as a directory name.
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      // Help returns at once, so it wins even over an unknown option read before it.
      result.what = arguments::action::help;
      return result;
    } else if (options && a.size() > 1 && a.front() == '-') {
      // The loop goes on after a refusal so that a later --help still counts; of several unknown
      // options the last is named.
      result.what = arguments::action::refuse;
      result.problem = "unknown option " + std::string(a);
    } else {
      // A lone - lands here too, as does an empty argument.
      directories.push_back(a);
    }
  }
  if (result.what == arguments::action::refuse) return result;
  if (directories.size() > 1) {
    result.what = arguments::action::refuse;
    result.problem = "one working directory at most, got " + std::to_string(directories.size());
    return result;
  }
  if (!directories.empty()) result.directory = std::string(directories.front());
  return result;
}

}  // namespace ghgreport
