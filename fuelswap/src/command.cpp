// fuelswap's command line: the working directory, --help and --version; the
// pause length comes from the environment.

#include "fuelswap/command.hpp"

namespace fuelswap {

const modelio::command_spec command{
    "fuelswap",
    "Usage: fuelswap [DIR]\n"
    "       fuelswap --help | -h | --version\n"
    "\n"
    "Writes, for every sub-project of the working directory DIR (default: the\n"
    "current directory), a substituted-production file in Input/Substitutes/ (a\n"
    "directory that must exist): each year's oil, gas and coal energy\n"
    "redistributed over the three fuels by Processing/substitution_rates.txt. It\n"
    "reads Processing/fuel_parameters.txt, project_areas.txt and numyears.txt and\n"
    "the production files they name. Progress lines go to standard output; the\n"
    "run pauses after most of them.\n"
    "\n"
    "Environment: FUELSWAP_PAUSE_SECONDS, a whole number of seconds from 0 to\n"
    "86400, sets the length of every pause (default 5).\n"
    "\n"
    "Exit status: 0 after a complete run; 2 when DIR is no directory, a file could\n"
    "not be read or written (one message on standard error names the file, the\n"
    "record and why) or FUELSWAP_PAUSE_SECONDS is not such a number.\n",
    true,
};

}  // namespace fuelswap
