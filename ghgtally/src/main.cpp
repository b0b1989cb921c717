// ghgtally: emissions of every sub-project of the working directory, stage
// by stage and year by year.

#include <cstdio>
#include <unistd.h>

#include "ghgtally/run.hpp"
#include "modelio/error.hpp"
#include "modelio/program.hpp"

int main() {
  return modelio::run_program("ghgtally", [](modelio::run_io& io) { return ghgtally::run(io); });
}
