// ghgtally's command line: no arguments but --help and --version.

#include "ghgtally/run.hpp"

namespace ghgtally {

const modelio::command_spec command{
    "ghgtally",
    "Usage: ghgtally\n"
    "       ghgtally --help | -h | --version\n"
    "\n"
    "Accounts the emissions of every sub-project of the working directory (the\n"
    "current directory), year by year, and writes four stage files per sub-project\n"
    "(total, upstream, midstream, downstream), each year as CO2e, CO2, CH4 and N2O,\n"
    "named after its production file (Production/prod_a.txt gives\n"
    "Production/totl_a.txt, upst_a, mdst_a and dnst_a). It reads\n"
    "Processing/fuel_parameters.txt, overall_parameters.txt, consemis_oils.txt,\n"
    "consemis_ngas.txt, consemis_coal.txt, project_areas.txt and numyears.txt, and\n"
    "the production and onsite-emission files they name. Progress lines go to\n"
    "standard output. Any other argument is ignored. Run ghgcheck first.\n"
    "\n"
    "Exit status: 0 after a complete run; 2 when a file could not be read or\n"
    "written (one message on standard error names the file, the record and why).\n",
};

}  // namespace ghgtally
