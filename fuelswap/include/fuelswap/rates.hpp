#pragma once
// The substitution rate table: which fraction of the energy of each produced
// fuel counts as substituted production of each fuel. Read once per run from
// Processing/substitution_rates.txt, a header line and five data lines:
//
//   Substitute    Oil%  Gas% Coal%
//   Oil           90.00  0.00  0.00     <- line 1: substituted oil
//   Natural Gas    5.00 85.00 20.00     <- line 2: substituted natural gas
//   Coal           0.00  5.00 70.00     <- line 3: substituted coal
//   Renewables     5.00 10.00 10.00     <- lines 4 and 5: read, never used
//   Other          0.00  0.00  0.00
//
// Columns 14-19, 20-25 and 26-31 hold the percentages of produced oil,
// natural gas and coal energy (F6.2: "  2550" is 25.50, a blank field 0).

#include <array>
#include <string_view>

#include "modelio/fixed_text.hpp"

namespace fuelswap {

// One data line, as fractions: the shares of the produced oil, natural gas
// and coal energy that it takes in.
struct rate_line {
  float oils = 0.0f;
  float ngas = 0.0f;
  float coal = 0.0f;
};

// The five data lines in file order: line[0] feeds substituted oil, line[1]
// substituted natural gas, line[2] substituted coal; line[3] and line[4] are
// carried and take no part.
struct substitution_rates {
  std::array<rate_line, 5> line;
};

// Opens modelio::substitution_rates_path, skips the header (an empty header line will do, a missing
// one will not), reads the five data lines, closes the file. Each value is the
// percentage divided by 100.0f, a single-precision division, not a product
// with 0.01f: "100.00" gives 1.0f, "50.00" gives 0.5f. Nothing is checked
// beyond the record rules: sums other than 100 and negative values stand.
// A missing file, fewer than six lines or a field that is not a number is a
// modelio::model_error.
substitution_rates read_substitution_rates();

// The table as the file holds it, for callers that keep it (the Python
// package writes it back): the heading's 33 columns, each line's label and
// its three percentages as read. read_substitution_rates is
// rates_from_percentages of read_rate_table.
struct rate_table {
  modelio::text49 heading;
  std::array<modelio::text13, 5> label;
  std::array<rate_line, 5> percent;  // oils, ngas, coal in per cent
};
rate_table read_rate_table();
substitution_rates rates_from_percentages(const rate_table& table) noexcept;

}  // namespace fuelswap
