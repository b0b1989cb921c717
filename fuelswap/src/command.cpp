// fuelswap's command line: no arguments but --help and --version; the pause
// length comes from the environment.

#include "fuelswap/run.hpp"

namespace fuelswap {

const modelio::command_spec command{
    "fuelswap",
    "Usage: fuelswap\n"
    "       fuelswap --help | -h | --version\n"
    "\n"
    "Writes, for every sub-project of the working directory (the current\n"
    "directory), a substituted-production file in Input/Substitutes/ (a directory\n"
    "that must exist): each year's oil, gas and coal energy redistributed over the\n"
    "three fuels by Processing/substitution_rates.txt. It reads\n"
    "Processing/fuel_parameters.txt, project_areas.txt and numyears.txt and the\n"
    "production files they name. Progress lines go to standard output; the run\n"
    "pauses after most of them. Any other argument is ignored.\n"
    "\n"
    "Environment: FUELSWAP_PAUSE_SECONDS, a whole number of seconds from 0 to\n"
    "86400, sets the length of every pause (default 5).\n"
    "\n"
    "Exit status: 0 after a complete run; 2 when a file could not be read or\n"
    "written (one message on standard error names the file, the record and why)\n"
    "or FUELSWAP_PAUSE_SECONDS is not such a number.\n",
};

}  // namespace fuelswap
