/*
 * Reads the substitution rate table and turns its percentages into the fractions that
 * substitute_year multiplies energies by. The ordinary run and the alternative both get their
 * rates through read_substitution_rates, which chains the two steps.
 */
#include "fuelswap/rates.hpp"

#include "modelio/records.hpp"
#include "modelio/workspace_files.hpp"

namespace fuelswap {

rate_table read_rate_table() {
  constexpr modelio::record_demand six{6, "line", {}, 0, " (a heading and 5 data lines)"};
  const modelio::record_reading header_format = modelio::reading_of<modelio::rates_header_record>(six);
  const modelio::record_reading line_format = modelio::reading_of<modelio::rates_line_record>(six);
  rate_table table;
  auto file = modelio::open_file(modelio::substitution_rates_path, modelio::file_status::old_file);
  modelio::read_record(file, header_format, table.heading);
  for (std::size_t i = 0; i < table.percent.size(); ++i) {
    rate_line& r = table.percent[i];
    modelio::read_record(file, line_format, table.label[i], r.oils, r.ngas, r.coal);
  }
  modelio::close_file(file);
  return table;
}

// Rows keep their file order, and substitute_year depends on it: row 0 makes oil, row 1 gas and
// row 2 coal. An entry of 85 becomes 0.85 in single precision.
substitution_rates rates_from_percentages(const rate_table& table) noexcept {
  substitution_rates rates;
  for (std::size_t i = 0; i < rates.line.size(); ++i) {
    const rate_line& p = table.percent[i];
    rates.line[i] = {p.oils / 100.0f, p.ngas / 100.0f, p.coal / 100.0f};
  }
  return rates;
}

substitution_rates read_substitution_rates() { return rates_from_percentages(read_rate_table()); }

}  // namespace fuelswap
