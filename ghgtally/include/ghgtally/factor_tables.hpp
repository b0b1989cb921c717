#pragma once
// National consumption factor tables, one per fuel: end uses with their
// consumption (turned into shares of the national total) and their CO2, CH4
// and N2O emission factors (oil's times 42, coal's divided by 0.907185).

#include <cstdint>
#include <string_view>
#include <vector>

#include "modelio/console.hpp"
#include "modelio/fixed_text.hpp"

namespace ghgtally {

enum class fuel : std::uint8_t { oil, natural_gas, coal };

// Where each fuel's table lives and how it is read:
//   oil:         "Processing/consemis_oils.txt", "(A22,F7.0,F8.6,F11.9,F11.9)"
//   natural gas: "Processing/consemis_ngas.txt", the same format
//   coal:        "Processing/consemis_coal.txt", "(A22,F7.0,F8.0,F11.0,F11.0)"
// with the console line printed before the file is opened.
struct factor_table_file {
  std::string_view line;
  std::string_view path;
  std::string_view format;
};

factor_table_file table_file(fuel which) noexcept;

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

// Prints the fuel's line, opens its file, reads `rows` rows (none when zero
// or less), converts values 2-4 of each row right after reading it, sums
// value 1 in file order, closes the file.
factor_table read_factor_table(fuel which, std::int16_t rows, modelio::console& out);

// Prints its line, then divides value 1 of every row by its table's column
// total: oil, natural gas, coal. A zero total gives infinities and NaN.
void compute_national_shares(factor_table& oil, factor_table& natural_gas, factor_table& coal,
                             modelio::console& out);

}  // namespace ghgtally
