// ghgtally: emissions of every sub-project of the working directory, stage
// by stage and year by year.

#include "ghgtally/command.hpp"
#include "ghgtally/run.hpp"
#include "modelio/program.hpp"

int main(int argc, char** argv) {
  return modelio::run_program(ghgtally::command, argc, argv, [](modelio::run_io& io, const modelio::command_line& line) {
    return ghgtally::run(io, line.directory);
  });
}
