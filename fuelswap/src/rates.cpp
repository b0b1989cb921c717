#include "fuelswap/rates.hpp"

#include "modelio/records.hpp"
#include "modelio/workspace_files.hpp"

namespace fuelswap {

substitution_rates read_substitution_rates() {
  constexpr modelio::record_demand six{6, "line", {}, 0, " (a heading and 5 data lines)"};
  const modelio::record_reading header_format = modelio::reading_of<modelio::rates_header_record>(six);
  const modelio::record_reading line_format = modelio::reading_of<modelio::rates_line_record>(six);
  substitution_rates rates;
  auto file = modelio::open_file(modelio::substitution_rates_path, modelio::file_status::old_file);
  modelio::text49 header;  // read for its place in the file, never used
  modelio::read_record(file, header_format, header);
  for (rate_line& r : rates.line) {
    modelio::text13 label;
    modelio::read_record(file, line_format, label, r.oils, r.ngas, r.coal);
    r.oils = r.oils / 100.0f;
    r.ngas = r.ngas / 100.0f;
    r.coal = r.coal / 100.0f;
  }
  modelio::close_file(file);
  return rates;
}

}  // namespace fuelswap
