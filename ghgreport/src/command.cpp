// The command line.

#include "ghgreport/command.hpp"

namespace ghgreport {
namespace {

constexpr std::string_view usage =
    R"(Usage: ghgreport [DIR]
       ghgreport --help | -h | --version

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
  --version    show the version
  --           end of options: a DIR that begins with - follows
)";

}  // namespace

const modelio::command_spec command{"ghgreport", usage, true};

}  // namespace ghgreport
