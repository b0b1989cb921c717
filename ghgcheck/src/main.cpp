// ghgcheck: every problem of a working directory in one pass, before a run.

#include "ghgcheck/command.hpp"
#include "ghgcheck/run.hpp"
#include "modelio/program.hpp"

int main(int argc, char** argv) { return modelio::run_program(ghgcheck::command, argc, argv, ghgcheck::run); }
