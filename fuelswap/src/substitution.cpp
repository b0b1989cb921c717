#include "fuelswap/substitution.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "modelio/error.hpp"
#include "modelio/records.hpp"
#include "modelio/workspace.hpp"

namespace fuelswap {
namespace {

// The energy of the three fuels weighted by one rate line. The grouping is
// part of the result: (oil + gas) first, then coal.
float weighted_energy(const rate_line& r, float oils_energy, float ngas_energy,
                      float coal_energy) noexcept {
  const float oils_part = r.oils * oils_energy;
  const float ngas_part = r.ngas * ngas_energy;
  const float coal_part = r.coal * coal_energy;
  const float oils_and_ngas = oils_part + ngas_part;
  return oils_and_ngas + coal_part;
}

// The output's folder is the one thing a modeller must make by hand: say so
// when it is the folder that is missing.
modelio::record_file open_output(std::string_view name) {
  try {
    return modelio::open_file(name, modelio::file_status::unknown_file);
  } catch (const modelio::model_error& e) {
    struct stat folder {};
    const std::string directory(modelio::substitutes_directory);
    if (::stat(directory.c_str(), &folder) != 0 && errno == ENOENT)
      modelio::fail(e.place(), e.cause() + " (the folder " + directory + " must exist: make it first, mkdir -p " +
                                   directory + ")");
    throw;
  }
}

}  // namespace

substituted_production substitute_year(float oil, float gas, float coal,
                                       const substitution_rates& rates) noexcept {
  const float oils_energy = oil * oils_energy_factor;
  const float ngas_energy = gas * ngas_energy_factor;
  const float coal_energy = coal * coal_energy_factor;
  substituted_production s;
  s.oils_substituted = weighted_energy(rates.line[0], oils_energy, ngas_energy, coal_energy) / oils_energy_factor;
  s.ngas_substituted = weighted_energy(rates.line[1], oils_energy, ngas_energy, coal_energy) / ngas_energy_factor;
  s.coal_substituted = weighted_energy(rates.line[2], oils_energy, ngas_energy, coal_energy) / coal_energy_factor;
  return s;
}

substitute_file substitute_subproject(modelio::record_file& production,
                                      const modelio::record_reading& production_reading,
                                      const modelio::text24& prodfilename, std::int32_t numyears,
                                      const substitution_rates& rates, modelio::run_io& io,
                                      int pause_seconds) {
  substitute_file out{modelio::substitute_filename(prodfilename), {}};
  out.file = open_output(out.outfilename.trimmed());
  modelio::console_line(io.out, "Preparing output file:  ", out.outfilename);
  modelio::pause_after(io, modelio::paused_line::output_opened, pause_seconds);
  for (std::int32_t i = 1; i <= numyears; ++i) {
    const modelio::annual_record produced = modelio::read_annual_record(production, production_reading);
    modelio::console_line(io.out, "Calculating substituted production.");
    modelio::pause_after(io, modelio::paused_line::calculating, pause_seconds);
    const substituted_production s = substitute_year(produced.value1, produced.value2, produced.value3, rates);
    modelio::console_line(io.out, "Substituted Oil:", s.oils_substituted, " bbls.");
    modelio::console_line(io.out, "Substituted Natural Gas:", s.ngas_substituted, " Mcf.");
    modelio::console_line(io.out, "Substituted Coal:", s.coal_substituted, " short tons.");
    modelio::pause_after(io, modelio::paused_line::substituted, pause_seconds);
    modelio::write_annual_record(out.file, {produced.year, s.oils_substituted, s.ngas_substituted,
                                            s.coal_substituted});
    // One record per ten seconds of pauses: written through at once, so a
    // write that fails ends the run at its record, and the file grows while
    // a person watches.
    out.file.flush();
  }
  return out;
}

}  // namespace fuelswap
