// ghgtally's command line: the working directory, --help and --version.

#include "ghgtally/command.hpp"

namespace ghgtally {

// Defines the constant that main passes to modelio::run_program next to the function that does the
// run. The included header's extern declaration gives it external linkage; without that, a
// namespace-scope const would be private to this file and main would not link. The help text is
// one string of adjacent literals, so each line carries its own newline, and command_test expects
// the output to start with "Usage: ghgtally".
const modelio::command_spec command{
    "ghgtally",
    "Usage: ghgtally [DIR]\n"
    "       ghgtally --help | -h | --version\n"
    "\n"
    "Accounts the emissions of every sub-project of the working directory DIR\n"
    "(default: the current directory), year by year, and writes four stage files\n"
    "per sub-project (total, upstream, midstream, downstream), each year as CO2e,\n"
    "CO2, CH4 and N2O, named after its production file (Production/prod_a.txt gives\n"
    "Production/totl_a.txt, upst_a, mdst_a and dnst_a). It reads\n"
    "Processing/fuel_parameters.txt, overall_parameters.txt, consemis_oils.txt,\n"
    "consemis_ngas.txt, consemis_coal.txt, project_areas.txt and numyears.txt, and\n"
    "the production and onsite-emission files they name, and records the SHA-256\n"
    "digest of each, and whether the run finished, in Report/ghgtally-manifest.txt\n"
    "(made when missing), by which ghgreport tells whether the results are the\n"
    "inputs'. Progress lines go to standard output. Run ghgcheck first.\n"
    "\n"
    "Exit status: 0 after a complete run; 2 when DIR is no directory or a file\n"
    "could not be read or written (one message on standard error names the file,\n"
    "the record and why).\n",
    true,
};

}  // namespace ghgtally
