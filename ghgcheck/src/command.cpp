// The command line: usage and options.

#include "ghgcheck/command.hpp"

#include <array>

namespace ghgcheck {
namespace {

// Each entry pairs an option with the name of its value as the usage text shows it, empty for an
// option shown there without one. The usage text also lists --help, -h, --version and --, which
// have no entry here. The array's size is written out, so a third option needs it raised to 3.
constexpr std::array<modelio::option_spec, 2> options{{
    {program_option, "NAME"},
    {accept_warnings_option, ""},
}};

}  // namespace

// The usage text is written by hand: nothing derives it from the option table, so a change to one
// has to be made in the other. Its exit statuses are what scripts rely on: a run that finds one
// warning and no error gives 1, the same run with --accept-warnings gives 0, and one error gives 1
// either way.
const modelio::command_spec command{
    "ghgcheck",
    "Usage: ghgcheck [--program NAME] [--accept-warnings] [DIR]\n"
    "       ghgcheck --help | -h | --version\n"
    "\n"
    "Checks the working directory DIR (default: the current directory) the way\n"
    "ghgtally, fuelswap and ghguncertainty will read it, finds every problem in\n"
    "one pass and writes nothing. Each finding is one line with its code,\n"
    "  FILE:LINE:COLUMN: error: [GC103] MESSAGE    (a program stops, or the numbers\n"
    "                                               are wrong: fix the file)\n"
    "  FILE:LINE:COLUMN: warning: [GC405] MESSAGE  (what you may mean: fix or accept)\n"
    "  FILE:LINE:COLUMN: note: [GC405] MESSAGE (accepted: REASON)\n"
    "in the order in which the programs meet them, with [ghgtally], [fuelswap]\n"
    "or [ghguncertainty] at the end of a finding that concerns that program\n"
    "alone; then a note on how long fuelswap will pause (FUELSWAP_PAUSE_SECONDS\n"
    "sets each pause, as for fuelswap), and a summary. A warning you mean is\n"
    "accepted by a line CODE FILE[:LINE] REASON in Processing/accepted_findings.txt;\n"
    "an error cannot be accepted. The codes are listed in docs/ghgcheck.md.\n"
    "\n"
    "Options:\n"
    "  --program NAME     check for ghgtally, fuelswap or ghguncertainty alone:\n"
    "                     what only another program reads or writes is not\n"
    "                     looked at (ghguncertainty: what ghgtally reads, and\n"
    "                     Processing/uncertainty.txt, which must exist)\n"
    "  --accept-warnings  exit with 0 also when warnings were found\n"
    "  -h, --help         show this text\n"
    "  --version          show the version\n"
    "  --                 end of options: a DIR that begins with - follows\n"
    "\n"
    "Exit status: 0 when nothing or only notes were found, 1 when an error or a\n"
    "warning was found (an error alone with --accept-warnings), 2 when ghgcheck\n"
    "could not run. So `ghgcheck && ghgtally` runs ghgtally only on a clean check.\n",
    true,
    options,
};

}  // namespace ghgcheck
