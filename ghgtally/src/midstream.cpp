#include "ghgtally/midstream.hpp"

#include "modelio/records.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgtally {

overall_parameters read_overall_parameters() {
  const modelio::record_layout& format = modelio::layout_of<modelio::overall_format>();
  overall_parameters records;
  auto file = modelio::open_file(modelio::overall_parameters_path, modelio::file_status::old_file);
  for (overall_record& r : records)
    modelio::read_record(file, format, r.process_co2, r.process_ch4, r.process_n2o, r.national_output,
                         r.excluded_share);
  modelio::close_file(file);
  return records;
}

void derive_midstream_intensities(overall_parameters& records) noexcept {
  for (overall_record& r : records) {
    // Numerator and denominator are rounded on their own before the quotient;
    // folding them into one factor would change the last bit.
    const float denominator = 1000.0f * r.national_output;
    r.process_co2 = (1000000.0f * r.process_co2) / denominator;
    r.process_ch4 = (1000000.0f * r.process_ch4) / denominator;
    r.process_n2o = (1000.0f * r.process_n2o) / denominator;
  }
}

}  // namespace ghgtally
