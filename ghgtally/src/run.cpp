/*
 * Drives the accounting from setup to the final manifest. Parameters and national tables are read
 * once, prepared, and then passed as constants to each sub-project, which reads a production and
 * an onsite record per year, computes the emissions and writes them to its stage files. Clash
 * checks come before any stage file is opened, and the manifest is written on both sides of the
 * sub-project loop.
 */
#include "ghgtally/run.hpp"

#include "accounting/accounting.hpp"
#include "accounting/factor_tables.hpp"
#include "ghgtally/manifest.hpp"
#include "accounting/midstream.hpp"
#include "accounting/stage_files.hpp"
#include "modelio/output_clashes.hpp"
#include "modelio/records.hpp"
#include "modelio/workspace.hpp"

namespace ghgtally {
namespace {

// Production and onsite records are paired by position: one of each is read per year, and the year
// written comes from the production record. With numyears zero or less the loop is skipped, yet
// the stage files are still opened and closed.
void run_subproject(std::size_t k, const modelio::text24& prodfilename, const modelio::text24& onemfilename,
                    std::int32_t numyears, const accounting::national_tables& tables, modelio::console& out) {
  modelio::console_line(out, "Matching production file:  ", prodfilename);
  modelio::console_line(out, "with onsite emission file: ", onemfilename);
  auto production = modelio::open_file(prodfilename.trimmed(), modelio::file_status::old_file);
  auto onsite = modelio::open_file(onemfilename.trimmed(), modelio::file_status::old_file);
  accounting::stage_files stages = accounting::open_stage_files(prodfilename, out);
  const auto production_reading = modelio::annual_reading<modelio::production_record>(numyears, k);
  const auto onsite_reading = modelio::annual_reading<modelio::onsite_record>(numyears, k);
  for (std::int32_t year = 1; year <= numyears; ++year) {
    const modelio::annual_record produced = modelio::read_annual_record(production, production_reading);
    const modelio::annual_record emitted = modelio::read_annual_record(onsite, onsite_reading);
    for (const std::string_view line : accounting::year_calculation_lines) modelio::console_line(out, line);
    const accounting::year_emissions e = accounting::account_year(produced, emitted, tables);
    accounting::write_stage_year(stages, produced.year, e, out);
  }
  modelio::close_file(production);
  modelio::close_file(onsite);
  accounting::close_stage_files(stages);
}

}  // namespace

int run(modelio::run_io& io, std::string_view directory) {
  modelio::console& out = io.out;
  const modelio::fuel_parameters counts = modelio::read_fuel_parameters();
  accounting::national_data national;
  national.midstream = accounting::read_overall_parameters();
  const modelio::subproject_count count = modelio::settle_subproject_count(counts.numfiles);
  // Comes ahead of this function's first console line, so a refusal leaves nothing printed by it.
  // The second check further down needs the file names that only read_project_areas supplies.
  modelio::refuse_console_clashes(modelio::ghgtally_files, count, out.descriptor());
  modelio::print_subproject_count(out, count, "Sub-project(s) detected:");

  const auto read_table = [&](accounting::fuel which, std::int16_t rows) {
    modelio::console_line(out, accounting::table_line(which));
    return accounting::read_factor_table(which, rows);
  };
  national.oil = read_table(accounting::fuel::oil, counts.numoils);
  national.natural_gas = read_table(accounting::fuel::natural_gas, counts.numngas);
  national.coal = read_table(accounting::fuel::coal, counts.numcoal);
  modelio::console_line(out, accounting::national_shares_line);
  // Needs all three tables and the midstream parameters already read.
  accounting::prepare_national_tables(national);

  const modelio::project_areas areas = modelio::read_project_areas(count.n, count.odd);
  modelio::refuse_output_clashes(modelio::ghgtally_files(areas), out.descriptor());
  const accounting::national_tables tables = national.tables();
  // From here on the stage files change: until the last is closed the
  // manifest says the run has not finished.
  modelio::run_manifest manifest = running_manifest(areas);
  record_manifest(manifest, out, directory);
  for (std::size_t i = 0; i < areas.prodfilename.size(); ++i)
    run_subproject(i + 1, areas.prodfilename[i], areas.onemfilename[i], areas.numyears[i], tables, out);
  // Reached only after the last sub-project has closed its files; an error thrown earlier leaves
  // the manifest at "state running".
  manifest.complete = true;
  record_manifest(manifest, out, directory);
  return 0;
}

}  // namespace ghgtally
