// fuelswap: the substituted production of every sub-project of the working
// directory, year by year.

#include "fuelswap/run.hpp"
#include "modelio/program.hpp"

int main() {
  return modelio::run_program("fuelswap", [](modelio::run_io& io) { return fuelswap::run(io); });
}
