// ghgreport: the stage files of a working directory as a page to look at and
// as CSV.

#include "ghgreport/command.hpp"
#include "ghgreport/run.hpp"
#include "modelio/program.hpp"

int main(int argc, char** argv) {
  ghgreport::remember_start_directory();
  return modelio::run_program(ghgreport::command, argc, argv, ghgreport::run);
}
