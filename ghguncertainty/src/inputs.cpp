// The working directory read once, in ghgtally's order.

#include "ghguncertainty/inputs.hpp"

#include "modelio/records.hpp"

namespace ghguncertainty {

// Reads the working directory into one workspace_inputs: read_workspace takes the shared tables
// and the settled sub-project count first, since the project areas are read with that count, then
// calls read_subproject_inputs once for each area. The order of the reads decides which fault is
// met first when several files are bad, so moving a read changes what is reported. shape() later
// derives names and table sizes from what was read.
subproject_inputs read_subproject_inputs(std::size_t k, const modelio::project_areas& areas) {
  subproject_inputs sub;
  sub.prodfilename = areas.prodfilename[k];
  sub.onemfilename = areas.onemfilename[k];
  auto production = modelio::open_file(sub.prodfilename.trimmed(), modelio::file_status::old_file);
  auto onsite = modelio::open_file(sub.onemfilename.trimmed(), modelio::file_status::old_file);
  const std::int32_t years = areas.numyears[k];
  // k counts from 0, but the readers get the sub-project's number from 1: k = 0 is read as
  // sub-project 1.
  const auto production_reading = modelio::annual_reading<modelio::production_record>(years, k + 1);
  const auto onsite_reading = modelio::annual_reading<modelio::onsite_record>(years, k + 1);
  // Year by year, production before onsite, as ghgtally meets their faults.
  for (std::int32_t y = 1; y <= years; ++y) {
    sub.production.push_back(modelio::read_annual_record(production, production_reading));
    sub.onsite.push_back(modelio::read_annual_record(onsite, onsite_reading));
  }
  modelio::close_file(production);
  modelio::close_file(onsite);
  return sub;
}

workspace_inputs read_workspace() {
  workspace_inputs in;
  in.counts = modelio::read_fuel_parameters();
  in.midstream_as_read = accounting::read_overall_parameters();
  in.count = modelio::settle_subproject_count(in.counts.numfiles);
  in.oil = accounting::read_factor_table(fuel::oil, in.counts.numoils);
  in.natural_gas = accounting::read_factor_table(fuel::natural_gas, in.counts.numngas);
  in.coal = accounting::read_factor_table(fuel::coal, in.counts.numcoal);
  const modelio::project_areas areas = modelio::read_project_areas(in.count.n, in.count.odd);
  in.subprojects.reserve(areas.prodfilename.size());
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) in.subprojects.push_back(read_subproject_inputs(k, areas));
  return in;
}

workspace_shape workspace_inputs::shape() const {
  workspace_shape s;
  for (const subproject_inputs& sub : subprojects) s.production_names.emplace_back(sub.prodfilename.trimmed());
  // The order is fixed by index: oil 0, natural gas 1, coal 2.
  s.rows[0] = oil.rows();
  s.rows[1] = natural_gas.rows();
  s.rows[2] = coal.rows();
  return s;
}

}  // namespace ghguncertainty
