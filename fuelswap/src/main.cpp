// fuelswap: the substituted production of every sub-project of the working
// directory, year by year.

#include "fuelswap/command.hpp"
#include "fuelswap/run.hpp"
#include "modelio/program.hpp"
#include "modelio/workspace.hpp"

int main(int argc, char** argv) {
  return modelio::run_program(fuelswap::command, argc, argv, [](modelio::run_io& io, const modelio::command_line& line) {
    const modelio::pause_setting pause = modelio::pause_seconds_from_environment();
    if (!pause.problem.empty()) {
      modelio::report_failure(fuelswap::command.program, pause.problem);
      return modelio::exit_cannot_run;
    }
    try {
      return fuelswap::run(io, pause.seconds);
    } catch (const modelio::model_error& e) {
      // The run works inside DIR: the message names the file as the user would.
      throw modelio::named_in_workspace(e, line.directory);
    }
  });
}
