/*
 * Carries out the ordinary run: control files first, then one sub-project after another, each read
 * and written record by record through substitute_subproject. Console lines and pauses sit between
 * the steps, so reordering calls changes what the user sees. Files completed before a later
 * sub-project fails are not taken back.
 */
#include "fuelswap/run.hpp"

#include "fuelswap/rates.hpp"
#include "fuelswap/substitution.hpp"
#include "modelio/output_clashes.hpp"
#include "modelio/records.hpp"
#include "modelio/workspace.hpp"

namespace fuelswap {

int run(modelio::run_io& io, int pause_seconds) {
  const modelio::fuel_parameters counts = modelio::read_fuel_parameters();
  const substitution_rates rates = read_substitution_rates();
  const modelio::subproject_count count = modelio::settle_subproject_count(counts.numfiles);
  modelio::refuse_console_clashes(modelio::fuelswap_files, count, io.out.descriptor());
  modelio::print_subproject_count(io.out, count, "Sub-projects detected:");
  modelio::pause_after(io, modelio::paused_line::count, pause_seconds);

  const modelio::project_areas areas = modelio::read_project_areas(count.n, count.odd);
  // The earlier clash check knows only the sub-project count; this one needs the file names, and
  // comes before any output is opened.
  modelio::refuse_output_clashes(modelio::fuelswap_files(areas), io.out.descriptor());
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    const modelio::text24& prodfilename = areas.prodfilename[k];
    auto production = modelio::open_file(prodfilename.trimmed(), modelio::file_status::old_file);
    modelio::console_line(io.out, "Estimaing for production file: ", prodfilename);
    modelio::pause_after(io, modelio::paused_line::production_opened, pause_seconds);
    const auto reading = modelio::annual_reading<modelio::production_record>(areas.numyears[k], k + 1);
    substitute_file output =
        substitute_subproject(production, reading, prodfilename, areas.numyears[k], rates, io, pause_seconds);
    modelio::close_file(production);
    // substitute_subproject hands its output back still open.
    modelio::close_file(output.file);
  }
  return 0;
}

}  // namespace fuelswap
