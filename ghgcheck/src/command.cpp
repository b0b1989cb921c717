// The program boundary: the command line, the pause setting, the report and
// the exit status.

#include <cstdlib>
#include <string>

#include "ghgcheck/check.hpp"
#include "modelio/program.hpp"
#include "modelio/workspace.hpp"

namespace ghgcheck {

const modelio::command_spec command{
    "ghgcheck",
    "Usage: ghgcheck [DIR]\n"
    "       ghgcheck --help | -h | --version\n"
    "\n"
    "Checks the working directory DIR (default: the current directory) the way\n"
    "ghgtally and fuelswap will read it, finds every problem in one pass and\n"
    "writes nothing. Each finding is one line,\n"
    "  FILE:LINE:COLUMN: error: MESSAGE    (either program would stop, or lose results)\n"
    "  FILE:LINE:COLUMN: warning: MESSAGE  (runs, but gives results you may not want)\n"
    "in the order in which the programs meet them; then a note on how long\n"
    "fuelswap will pause (FUELSWAP_PAUSE_SECONDS sets each pause, as for\n"
    "fuelswap), and a summary. Use -- before a DIR that begins with '-'.\n"
    "\n"
    "Exit status: 0 when no error was found (warnings may be printed), 1 when at\n"
    "least one error was found, 2 when ghgcheck could not run.\n",
    true,
};

int run(modelio::run_io& io, const modelio::command_line& line) {
  const std::string variable(modelio::pause_seconds_variable);
  const modelio::pause_setting pause = modelio::pause_seconds_from(std::getenv(variable.c_str()));
  if (!pause.problem.empty()) {
    modelio::report_failure(command.program, pause.problem);
    return modelio::exit_cannot_run;
  }
  std::string prefix;
  if (line.directory_given) {
    prefix = line.directory;
    if (!prefix.ends_with('/')) prefix += '/';
  }
  const report r = check_working_directory(pause.seconds);
  io.out.write(format_report(r, prefix));
  return r.errors() > 0 ? modelio::exit_findings : modelio::exit_success;
}

}  // namespace ghgcheck
