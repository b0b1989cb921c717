// The working directory read with the programs' own readers.

#include "inputs.hpp"

#include "ghgcheck/check.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/text_file.hpp"
#include "modelio/error.hpp"
#include "modelio/whole_file.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgmodel {
namespace {

using modelio::fuel;

// Three outcomes: a file that is not there leaves both members empty, one that was read gives its
// text, and one that is there but has a problem gives only the problem. The problem is stored, not
// thrown, so the other inputs still reach the caller.
hand_written read_hand_written(std::string_view path) {
  modelio::whole_file file = modelio::read_whole_file(path, ghguncertainty::largest_text_file);
  hand_written out;
  if (file.present && file.problem.empty()) out.text = std::move(file.text);
  else if (file.present) out.problem = modelio::model_error({std::string(path)}, file.problem);
  return out;
}

}  // namespace

model_inputs read_inputs() {
  model_inputs in;
  // The counts come first because the factor tables and the list of sub-projects are read by them.
  // A failure in these reads ends the whole call.
  const modelio::fuel_parameters counts = modelio::read_fuel_parameters();
  in.midstream = accounting::read_overall_parameters();
  const modelio::subproject_count count = modelio::settle_subproject_count(counts.numfiles);
  in.odd_count = count.odd;
  in.factors[0] = accounting::read_factor_rows(fuel::oil, counts.numoils);
  in.factors[1] = accounting::read_factor_rows(fuel::natural_gas, counts.numngas);
  in.factors[2] = accounting::read_factor_rows(fuel::coal, counts.numcoal);
  const modelio::project_areas areas = modelio::read_project_areas(count.n, count.odd);
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) in.subprojects.push_back(ghguncertainty::read_subproject_inputs(k, areas));

  // Unlike the reads above, a failure here is kept beside the other inputs, and `rates` stays
  // empty.
  try {
    in.rates = fuelswap::read_rate_table();
  } catch (const modelio::model_error& e) {
    in.rates_problem = e;
  }
  in.uncertainty = read_hand_written(modelio::uncertainty_path);
  in.accepted_findings = read_hand_written(ghgcheck::accepted_findings_path);
  return in;
}

// Works on copies, so the inputs stay as they were read. The three tables are finished and the
// midstream figures set before prepare_national_tables gets the whole.
accounting::national_data national_of(const model_inputs& in) {
  accounting::national_data national;
  national.oil = in.factors[0];
  national.natural_gas = in.factors[1];
  national.coal = in.factors[2];
  accounting::finish_factor_table(fuel::oil, national.oil);
  accounting::finish_factor_table(fuel::natural_gas, national.natural_gas);
  accounting::finish_factor_table(fuel::coal, national.coal);
  national.midstream = in.midstream;
  accounting::prepare_national_tables(national);
  return national;
}

}  // namespace ghgmodel
