/*
 * Reads one midstream record per fuel and, as a separate later step, rescales the records in place
 * into the intensities that yearly accounting multiplies by production.
 */
#include "accounting/midstream.hpp"

#include "modelio/records.hpp"
#include "modelio/workspace_files.hpp"

namespace accounting {

overall_parameters read_overall_parameters() {
  constexpr modelio::record_demand three{3, "line", {}, 0, " (oil, natural gas, coal)"};
  const std::array<modelio::record_reading, 3> lines{
      modelio::reading_of<modelio::oil_midstream_record>(three),
      modelio::reading_of<modelio::natural_gas_midstream_record>(three),
      modelio::reading_of<modelio::coal_midstream_record>(three)};
  overall_parameters records;
  auto file = modelio::open_file(modelio::overall_parameters_path, modelio::file_status::old_file);
  // Layout, record and file line share one index, which accounting relies on: 0 oil, 1 natural
  // gas, 2 coal.
  for (std::size_t i = 0; i < records.size(); ++i) {
    overall_record& r = records[i];
    modelio::read_record(file, lines[i], r.process_co2, r.process_ch4, r.process_n2o, r.national_output,
                         r.excluded_share);
  }
  modelio::close_file(file);
  return records;
}

// Call once per set of records: national_output stays as read, so a second call would scale the
// intensities again.
void derive_midstream_intensities(overall_parameters& records) noexcept {
  for (overall_record& r : records) {
    // Numerator and denominator are rounded on their own before the quotient;
    // folding them into one factor would change the last bit.
    const float denominator = 1000.0f * r.national_output;
    r.process_co2 = (1000000.0f * r.process_co2) / denominator;
    r.process_ch4 = (1000000.0f * r.process_ch4) / denominator;
    // N2O comes in thousands, not millions: 4 over an output of 2000 gives 4000 / 2000000 = 0.002.
    r.process_n2o = (1000.0f * r.process_n2o) / denominator;
  }
}

}  // namespace accounting
