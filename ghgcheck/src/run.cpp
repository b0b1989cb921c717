// The program boundary: the pause setting, the report and the exit status.

#include "ghgcheck/run.hpp"

#include <string>

#include "ghgcheck/check.hpp"
#include "ghgcheck/command.hpp"
#include "modelio/output_clashes.hpp"
#include "modelio/program.hpp"
#include "modelio/workspace.hpp"

namespace ghgcheck {

int run(modelio::run_io& io, const modelio::command_line& line) {
  program_scope program = program_scope::both;
  if (const std::string* name = line.value(program_option)) {
    if (*name == "ghgtally") {
      program = program_scope::ghgtally;
    } else if (*name == "fuelswap") {
      program = program_scope::fuelswap;
    } else if (*name == "ghguncertainty") {
      program = program_scope::ghguncertainty;
    } else {
      return modelio::refuse_command_line(
          command.program,
          std::string(program_option) + " takes ghgtally, fuelswap or ghguncertainty, not \"" + *name + "\"");
    }
  }
  // The pause setting is fuelswap's: a check for ghgtally alone does not need it.
  const modelio::pause_setting pause = program == program_scope::ghgtally || program == program_scope::ghguncertainty
                                           ? modelio::pause_setting{}
                                           : modelio::pause_seconds_from_environment();
  if (!pause.problem.empty()) {
    modelio::report_failure(command.program, pause.problem);
    return modelio::exit_cannot_run;
  }
  std::string prefix;
  if (line.directory_given) {
    prefix = line.directory;
    if (!prefix.ends_with('/')) prefix += '/';
  }
  // Standard output is never a file of the working directory: the console
  // lines would be written into it.
  modelio::refuse_console_clashes(command.program, io.out.descriptor());
  const report r = check_working_directory(pause.seconds, program, line.directory_given ? line.directory : "");
  io.out.write(format_report(r, prefix));
  const bool warnings_count = !line.has(accept_warnings_option);
  return r.errors() > 0 || (warnings_count && r.warnings() > 0) ? modelio::exit_findings : modelio::exit_success;
}

}  // namespace ghgcheck
