#pragma once
// What the page says about a sub-project besides its chart: the sums of each
// stage and gas over the years, the years whose values are not numbers, and
// every year and gas where the total differs from upstream + midstream +
// downstream.
//
// Sums are of the printed values, added in double for display only; a value
// that is not a number is left out of its sum and counted instead. The
// comparison of a total with its stages is exact: the printed values are
// whole numbers, which double adds without rounding. ghgtally sums the total
// in single precision from the individual fuels and prints every value
// rounded to a whole number, so the two may differ by a few units, more for
// large values:
//   total 15373099, stages 1280451 + 2112290 + 11980357 = 15373098 -> a
//   mismatch of +1 in CO2e.

#include <array>
#include <cstddef>
#include <vector>

#include "ghgreport/stage_data.hpp"

namespace ghgreport {

struct gas_sum {
  double sum = 0.0;          // of the years whose value is a number
  std::size_t left_out = 0;  // years whose value is not a number
};

struct total_mismatch {
  std::size_t record = 0;  // 0-based position in the files
  gas which = gas::co2e;
  double total = 0.0;
  double stages = 0.0;  // upstream + midstream + downstream

  double difference() const noexcept { return total - stages; }
  // Larger than ghgtally's single-precision sums and whole-number printing
  // can make it (see beyond_rounding).
  bool beyond_rounding() const noexcept;
};

// The largest difference between a total and the sum of its three stages
// that rounding alone explains: each of the four printed values is rounded
// to a whole number (up to 0.5 each), and each of ghgtally's single-precision
// additions rounds by up to half a unit in the last place of the float at that
// size, over some eight additions: 2 + 8 ulp. Beyond it a stage or a fuel is
// missing from a total, or a file comes from another run:
//   total 204145100 (ulp 16): up to 2 + 128 = 130   19762102 (ulp 2): up to 18
double rounding_allowance(double total, double stages) noexcept;

struct subproject_summary {
  std::array<std::array<gas_sum, 4>, 4> sums{};  // [stage][gas]
  // Every year and gas where all four values are numbers and the total
  // differs from the sum of the three stages, in record order, then gas order.
  std::vector<total_mismatch> mismatches;
  // Records where a CO2e value of some stage is not a number: no stack is
  // drawn for them.
  std::vector<std::size_t> gap_records;
  // Records where the year texts of the four files are not all the same (they
  // are paired by position, as ghgtally wrote them).
  std::vector<std::size_t> year_differences;

  const gas_sum& sum(modelio::stage s, gas g) const noexcept {
    return sums[static_cast<std::size_t>(s)][static_cast<std::size_t>(g)];
  }
  // In some year the total of this gas differs from its stages.
  bool totals_differ(gas g) const noexcept;
  // ... by more than rounding explains.
  bool totals_differ_beyond_rounding(gas g) const noexcept;
};

subproject_summary summarize(const subproject_stages& subproject);

// The mismatch of largest size (the first of equals); nullptr when none.
const total_mismatch* largest_mismatch(const subproject_summary& summary) noexcept;

}  // namespace ghgreport
