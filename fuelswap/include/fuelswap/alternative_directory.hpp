#pragma once
// fuelswap --alternative OUT --onsite none|own-intensity: the substitution
// alternative of the working directory as a working directory of its own,
// for ghgtally and ghgreport:
//   OUT/Processing/  fuel_parameters.txt, overall_parameters.txt, the three
//                    consemis_*.txt, substitution_rates.txt and, where the
//                    source has them, uncertainty.txt and accepted_findings.txt
//                    (the same bytes); project_areas.txt and numyears.txt
//                    (the same names and year counts, written anew); and
//                    alternative.txt (modelio/alternative_marker.hpp);
//   each sub-project's production file, at the source's name: fuelswap's
//   substituted production, the very records fuelswap writes to
//   Input/Substitutes/; and its onsite-emission file, at the source's name:
//   the assumption's onsite emissions (fuelswap/alternative.hpp); and an
//   empty Input/Substitutes/ for fuelswap.
// The source is only read, as fuelswap and ghgtally read it, without pauses;
// its Input/Substitutes/ is neither needed nor touched. OUT is made when
// missing (its parent must exist); an existing OUT must be empty or an
// earlier substitution alternative of the same source, whose files named
// above are then replaced. Nothing is written before everything is read and
// every value found writable; the files are then replaced all or none
// (modelio/replace_files.hpp). No file of the source is ever written.

#include <string>

#include "fuelswap/alternative.hpp"
#include "modelio/console.hpp"

namespace fuelswap {

struct alternative_request {
  std::string source;       // the working directory as the user gave it (the run is inside it)
  std::string target;       // OUT as the user gave it, for messages
  std::string target_path;  // OUT as the run opens it from inside the source (absolute)
  onsite_assumption assumption = onsite_assumption::none;
};

// Prints a line for the source, one for each sub-project and one for what
// was written. A failure is a model_error whose file is named as the user
// would name it (the source's files under `source`, OUT's under `target`).
int write_alternative(modelio::run_io& io, const alternative_request& request);

}  // namespace fuelswap
