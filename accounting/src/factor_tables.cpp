#include "accounting/factor_tables.hpp"

#include "modelio/records.hpp"

namespace accounting {
namespace {

void divide_by_total(factor_table& table) noexcept {
  for (float& s : table.share) s = s / table.column_total;
}

}  // namespace

// Oil factors are taken per gallon and made per barrel (42 gallons). Coal
// factors are divided by 0.907185 (short tons per metric ton), a true
// division: a factor entered per short ton comes out about 10.2 % larger
// (the unit table in docs/workspace.md says what to enter).
float convert_factor(fuel which, float factor) noexcept {
  switch (which) {
    case fuel::oil: return 42.0f * factor;
    case fuel::natural_gas: return factor;
    case fuel::coal: break;
  }
  return factor / coal_factor_divisor;
}

std::string_view table_line(fuel which) noexcept {
  switch (which) {
    case fuel::oil: return "Preparing oil emission factors.";
    case fuel::natural_gas: return "Preparing natural gas emission factors.";
    case fuel::coal: break;
  }
  return "Preparing coal emission factors.";
}

factor_table read_factor_rows(fuel which, std::int16_t rows) {
  const modelio::factor_table_file source = modelio::factor_table_of(which);
  // As many rows as their line of fuel_parameters.txt asks.
  const modelio::record_demand demand{rows, "row", modelio::fuel_parameters_path,
                                      static_cast<long>(source.rows_line)};
  const modelio::record_reading reading = which == fuel::coal
                                              ? modelio::reading_of<modelio::coal_factor_record>(demand)
                                              : modelio::reading_of<modelio::liquid_gas_factor_record>(demand);
  auto file = modelio::open_file(source.path, modelio::file_status::old_file);
  factor_table table;
  const std::size_t count = rows > 0 ? static_cast<std::size_t>(rows) : 0;
  table.name.resize(count);
  table.share.resize(count);
  table.co2.resize(count);
  table.ch4.resize(count);
  table.n2o.resize(count);
  for (std::size_t r = 0; r < count; ++r)
    modelio::read_record(file, reading, table.name[r], table.share[r], table.co2[r], table.ch4[r],
                         table.n2o[r]);
  modelio::close_file(file);
  return table;
}

float column_total_of(const factor_table& table) noexcept {
  float total = 0.0f;
  for (const float s : table.share) total = total + s;
  return total;
}

void finish_factor_table(fuel which, factor_table& table) noexcept {
  table.column_total = column_total_of(table);
  for (std::size_t r = 0; r < table.rows(); ++r) {
    table.co2[r] = convert_factor(which, table.co2[r]);
    table.ch4[r] = convert_factor(which, table.ch4[r]);
    table.n2o[r] = convert_factor(which, table.n2o[r]);
  }
}

factor_table read_factor_table(fuel which, std::int16_t rows) {
  factor_table table = read_factor_rows(which, rows);
  finish_factor_table(which, table);
  return table;
}

void compute_national_shares(factor_table& oil, factor_table& natural_gas, factor_table& coal) noexcept {
  divide_by_total(oil);
  divide_by_total(natural_gas);
  divide_by_total(coal);
}

}  // namespace accounting
