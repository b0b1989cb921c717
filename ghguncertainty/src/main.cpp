// ghguncertainty: how sure is each result of the working directory? A Monte
// Carlo over its uncertain inputs, exact in every draw.

#include "ghguncertainty/command.hpp"
#include "ghguncertainty/run.hpp"
#include "modelio/program.hpp"

int main(int argc, char** argv) {
  return modelio::run_program(ghguncertainty::command, argc, argv, ghguncertainty::run);
}
