// fuelswap's command line: the working directory, --help and --version, and
// the substitution alternative's two options; the pause length comes from
// the environment.

#include "fuelswap/command.hpp"

#include <array>

namespace fuelswap {
namespace {

// The options that take a value, each with the word that stands for the value in the usage text.
// Nothing here ties the two together: main checks that neither is given without the other.
constexpr std::array<modelio::option_spec, 2> options{{
    {"--alternative", "OUT"},
    {"--onsite", "ASSUMPTION"},
}};

}  // namespace

// What run_program needs to know about this program; main also takes the name from here for its
// own refusals. The usage text describes behaviour that is settled elsewhere, so a change must be
// made in both places. The words for --onsite are those that onsite_assumption_named accepts,
// "none" and "own-intensity", whereas console lines and the marker say "own intensity" with a
// space. The pause length is obtained through modelio::pause_seconds_from_environment, and the
// list of carried-over files follows plan_alternative.
const modelio::command_spec command{
    "fuelswap",
    "Usage: fuelswap [DIR]\n"
    "       fuelswap --alternative OUT --onsite none|own-intensity [DIR]\n"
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
    "With --alternative, writes instead the substitution alternative of DIR as a\n"
    "working directory OUT of its own, for ghgtally and ghgreport, without\n"
    "pauses: each sub-project's production file holds the substituted\n"
    "production, record for record what fuelswap writes to Input/Substitutes/,\n"
    "and its onsite-emission file what --onsite assumes the substituted\n"
    "production emits at its own sites: none (zeros), or own-intensity (the\n"
    "project's own onsite emissions per unit of energy produced, each year and\n"
    "gas, times the substituted energy). OUT has DIR's file names, national\n"
    "tables, substitution rates and uncertainty groups, and\n"
    "Processing/alternative.txt, which names DIR and the assumption. OUT is made\n"
    "when missing; an existing OUT must be empty or an earlier alternative of\n"
    "DIR. Nothing in DIR is written.\n"
    "\n"
    "Environment: FUELSWAP_PAUSE_SECONDS, a whole number of seconds from 0 to\n"
    "86400, sets the length of every pause (default 5).\n"
    "\n"
    "Exit status: 0 after a complete run; 2 when DIR is no directory, a file could\n"
    "not be read or written (one message on standard error names the file, the\n"
    "record and why) or FUELSWAP_PAUSE_SECONDS is not such a number.\n",
    true,
    options,
};

}  // namespace fuelswap
