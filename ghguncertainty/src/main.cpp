// ghguncertainty: how sure is each result of the working directory? A Monte
// Carlo over its uncertain inputs, exact in every draw.

#include <optional>
#include <string>

#include "ghguncertainty/command.hpp"
#include "ghguncertainty/run.hpp"
#include "modelio/program.hpp"

int main(int argc, char** argv) {
  // --against names a directory from where the program started.
  const std::optional<std::string> start = modelio::current_directory();
  return modelio::run_program(ghguncertainty::command, argc, argv,
                              [&](modelio::run_io& io, const modelio::command_line& line) {
                                return ghguncertainty::run(io, line, start);
                              });
}
