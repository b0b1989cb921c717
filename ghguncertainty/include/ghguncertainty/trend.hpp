#pragma once
// Trend uncertainty: the change of total CO2e from a base year to each later
// year, absolute and in per cent of the base year's, over the same draws as
// the levels. For a sub-project the base is its first year, or the year
// --base-year names, and the later years follow it in file order. For all
// sub-projects together a year's total is the sum over the sub-projects that
// have that year (its text, without blanks at either end); the years are
// taken in the order they first appear, sub-project by sub-project.
//
// Per draw: change = total(year) - total(base), percent = 100 x change /
// total(base), both in double from the single-precision totals (the sums for
// all sub-projects added in double, sub-project by sub-project).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/statistics.hpp"

namespace ghguncertainty {

struct trend_result {
  std::size_t year = 0;  // the later year, by position
  spread_summary change;
  spread_summary percent;
  double deterministic_change = 0.0;
  double deterministic_percent = 0.0;
};

// A sub-project's year texts, without blanks at either end.
std::vector<std::string> year_texts(const subproject_inputs& sub);

// The position of the base year among `years`: the first, or `base_year`
// when given; none when it is not there.
std::optional<std::size_t> base_position(const std::vector<std::string>& years, std::string_view base_year);

// Empty when every sub-project has `base_year` (or none is asked for), else
//   --base-year 1990: sub-project 2 (Production/prod_perm.txt) has no year 1990
std::string base_year_problem(const workspace_inputs& in, std::string_view base_year);

// The years of all sub-projects together, in the order they first appear,
// and for each sub-project the position of each of its years among them.
struct combined_years {
  std::vector<std::string> texts;
  std::vector<std::vector<std::size_t>> of_subproject;
};
combined_years combine_years(const workspace_inputs& in);

// The trend of year y against `base`, from per-draw totals given year by
// year: totals(d, y) for draw d and year y. `scratch` holds 2 x draws
// values, `summaries` is the summaries' own (statistics.hpp). The run forms
// sixteen years at once (trend_block.hpp), to the bit as this does.
template <class Totals>
trend_result trend_of(std::size_t draws, std::size_t base, std::size_t y, const Totals& totals,
                      std::span<const double> deterministic, std::vector<double>& scratch,
                      summary_scratch& summaries) {
  scratch.resize(2 * draws);
  const std::span<double> change(scratch.data(), draws);
  const std::span<double> percent(scratch.data() + draws, draws);
  // The two means and then their standard errors formed side by side, as
  // summarize forms each.
  mean_sum change_mean;
  mean_sum percent_mean;
  for (std::size_t d = 0; d < draws; ++d) {
    const double from = totals(d, base);
    change[d] = totals(d, y) - from;
    percent[d] = 100.0 * change[d] / from;
    if (d == 0) {
      change_mean = mean_sum(change[0]);
      percent_mean = mean_sum(percent[0]);
    }
    change_mean.add(change[d]);
    percent_mean.add(percent[d]);
  }
  squares_sum change_squares(change_mean.mean(draws));
  squares_sum percent_squares(percent_mean.mean(draws));
  for (std::size_t d = 0; d < draws; ++d) {
    change_squares.add(change[d]);
    percent_squares.add(percent[d]);
  }
  trend_result t;
  t.year = y;
  t.deterministic_change = deterministic[y] - deterministic[base];
  t.deterministic_percent = 100.0 * t.deterministic_change / deterministic[base];
  t.change = summarize(change, change_squares.mean, change_squares.standard_error(draws), summaries);
  t.percent = summarize(percent, percent_squares.mean, percent_squares.standard_error(draws), summaries);
  return t;
}

}  // namespace ghguncertainty
