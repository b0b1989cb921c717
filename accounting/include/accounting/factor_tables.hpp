#pragma once
// National consumption factor tables, one per fuel: end uses with their
// consumption (turned into shares of the national total) and their CO2, CH4
// and N2O emission factors (oil's times 42, coal's divided by 0.907185).

#include <cstdint>
#include <string_view>
#include <vector>

#include "modelio/fixed_text.hpp"
#include "modelio/workspace_files.hpp"

namespace accounting {

using modelio::fuel;

// The line the run prints before it reads a fuel's table (the file and its
// format are modelio::factor_table_of(which)):
//   fuel::oil -> "Preparing oil emission factors."
std::string_view table_line(fuel which) noexcept;

// Columns of the table, held per column so that the yearly sums walk them
// contiguously.
struct factor_table {
  std::vector<modelio::text22> name;  // end use label; no computation uses it
  std::vector<float> share;           // value 1: consumption, then share of the column total
  std::vector<float> co2;             // value 2, converted
  std::vector<float> ch4;             // value 3, converted
  std::vector<float> n2o;             // value 4, converted
  float column_total = 0.0f;          // sum of value 1 as read, in file order

  std::size_t rows() const noexcept { return share.size(); }
};

// Opens the fuel's file, reads `rows` rows (none when zero or less),
// converts values 2-4 of each row right after reading it, sums value 1 in
// file order, closes the file.
factor_table read_factor_table(fuel which, std::int16_t rows);

// The two halves of read_factor_table, for callers that keep the table as
// the file holds it (the Python package writes it back). read_factor_rows
// leaves every value as read and column_total 0; finish_factor_table then
// sums value 1 in row order and converts values 2-4 of every row, giving
// what read_factor_table gives.
factor_table read_factor_rows(fuel which, std::int16_t rows);
void finish_factor_table(fuel which, factor_table& table) noexcept;

// The column total: value 1 of every row added in row order, from zero, in
// single precision. ghguncertainty forms it again after scaling a column.
float column_total_of(const factor_table& table) noexcept;

// Factor value as read -> factor as the accounting uses it: oil's times 42,
// natural gas's as it is, coal's divided by coal_factor_divisor.
float convert_factor(fuel which, float factor) noexcept;

// The coal-factor rule, said once for the checks' messages, the report page
// and the docs: every coal factor is divided by this number (tonnes per
// short ton) when it is read, so a factor gives coal results in tonnes only
// when it is entered as the published kg per short ton times the same
// number (coal_factor_unit). A factor per short ton as published gives short
// tons, 1/0.907185 = 1.102 times the tonnes.
inline constexpr float coal_factor_divisor = 0.907185f;
inline constexpr std::string_view coal_factor_multiplier_text = "0.907185";
inline constexpr std::string_view coal_factor_unit = "kg per short ton x 0.907185";

// Divides value 1 of every row by its table's column total: oil, natural
// gas, coal. A zero total gives infinities and NaN.
inline constexpr std::string_view national_shares_line = "Calculating national consumption patterns.";
void compute_national_shares(factor_table& oil, factor_table& natural_gas, factor_table& coal) noexcept;

}  // namespace accounting
