// Sums, gaps and the comparison of each total with its three stages.

#include "ghgreport/summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ghgreport {
namespace {

using modelio::stage;

// The total is left out on purpose: these are the stages summarize() adds up to hold against it,
// so adding the total here would count everything twice.
constexpr std::array<stage, 3> parts{stage::upstream, stage::midstream, stage::downstream};

double as_double(const stage_value& v) noexcept { return static_cast<double>(v.value); }

}  // namespace

// The allowance grows with the size of the figures. For a total near 2e9 neighbouring floats lie
// 128 apart, so it is 2 + 8 * 128 = 1026, while near 1000 it stays just over 2.
double rounding_allowance(double total, double stages) noexcept {
  constexpr double printing = 2.0;  // four values, each rounded to a whole number
  constexpr double additions = 8.0;
  // fmax passes over a NaN when the other value is a number. If both are NaN, the negated
  // comparison below still holds and the allowance is infinite.
  const double largest = std::fmax(std::fabs(total), std::fabs(stages));
  // Beyond the largest float no printed sum of floats lies; nothing to tell.
  if (!(largest <= static_cast<double>(std::numeric_limits<float>::max())))
    return std::numeric_limits<double>::infinity();
  const auto size = static_cast<float>(largest);
  const float ulp = std::nextafter(size, std::numeric_limits<float>::infinity()) - size;
  return printing + additions * static_cast<double>(ulp);
}

bool total_mismatch::beyond_rounding() const noexcept {
  // With an infinite allowance this is false whatever the difference.
  return std::fabs(difference()) > rounding_allowance(total, stages);
}

bool subproject_summary::totals_differ_beyond_rounding(gas g) const noexcept {
  return std::any_of(mismatches.begin(), mismatches.end(),
                     [g](const total_mismatch& m) { return m.which == g && m.beyond_rounding(); });
}

// Counts even a mismatch that rounding explains; totals_differ_beyond_rounding() is the stricter
// test.
bool subproject_summary::totals_differ(gas g) const noexcept {
  return std::any_of(mismatches.begin(), mismatches.end(),
                     [g](const total_mismatch& m) { return m.which == g; });
}

// The sums run over every year a stage holds, but the comparison indexes all four stages by one
// record number, so year_count() must not exceed the length of any of them.
subproject_summary summarize(const subproject_stages& sub) {
  subproject_summary summary;
  const std::size_t years = sub.year_count();
  for (const stage s : modelio::stages) {
    for (const stage_year& year : sub[s].years) {
      for (const gas g : gases) {
        gas_sum& sum = summary.sums[static_cast<std::size_t>(s)][static_cast<std::size_t>(g)];
        if (year[g].is_number()) {
          sum.sum += as_double(year[g]);
        } else {
          ++sum.left_out;
        }
      }
    }
  }
  for (std::size_t r = 0; r < years; ++r) {
    const stage_year& total = sub[stage::total].years[r];
    // Only CO2e makes a gap; an unreadable CH4 value merely drops that gas from the comparison
    // below.
    bool gap = !total[gas::co2e].is_number();
    bool same_years = true;
    for (const stage s : parts) {
      gap = gap || !sub[s].years[r][gas::co2e].is_number();
      same_years = same_years && sub[s].years[r].year == total.year;
    }
    if (gap) summary.gap_records.push_back(r);
    if (!same_years) summary.year_differences.push_back(r);
    for (const gas g : gases) {
      bool all_numbers = total[g].is_number();
      double stages = 0.0;
      for (const stage s : parts) {
        const stage_value& v = sub[s].years[r][g];
        all_numbers = all_numbers && v.is_number();
        stages += as_double(v);
      }
      if (!all_numbers) continue;
      const double t = as_double(total[g]);
      // Every nonzero difference is recorded, and rounding is judged later: 100 against 99 lands
      // here, yet lies within the allowance.
      if (std::fabs(t - stages) > 0.0) summary.mismatches.push_back({r, g, t, stages});
    }
  }
  return summary;
}

const total_mismatch* largest_mismatch(const subproject_summary& summary) noexcept {
  const total_mismatch* largest = nullptr;
  for (const total_mismatch& m : summary.mismatches) {
    // The strict comparison keeps the first of equals. The pointer reaches into summary.mismatches
    // and lasts only as long as that vector is unchanged.
    if (largest == nullptr || std::fabs(m.difference()) > std::fabs(largest->difference())) largest = &m;
  }
  return largest;
}

}  // namespace ghgreport
