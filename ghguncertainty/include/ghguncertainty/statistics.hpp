#pragma once
// What is reported of a set of draws: mean, percentiles and rank
// correlation.
//
// Percentiles follow the rule of linear interpolation between order
// statistics (Hyndman and Fan's definition 7, the default of R, NumPy and
// spreadsheets' PERCENTILE.INC): with the N draws sorted as x[0] <= ... <=
// x[N-1], the p-th quantile is x[j] + f (x[j+1] - x[j]) where j + f =
// (N - 1) p. They are exact: every draw of the cell is kept and selected.
// Values that are not numbers sort above every number; an interpolation
// that reaches one gives NaN, and one between a finite value and an
// infinity gives that infinity. Among single-precision draws -0 sorts just
// below +0 (which of the two a percentile shows is so fixed).

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace ghguncertainty {

struct spread_summary {
  double mean = 0.0;
  double p2_5 = 0.0;
  double p50 = 0.0;
  double p97_5 = 0.0;
};

// Mean (summed in double in draw order, then divided by N) and the three
// percentiles of `values`, which are reordered. N must be at least 1.
spread_summary summarize(std::span<float> values);
spread_summary summarize(std::span<double> values);

// The mean as summarize forms it, for a caller that meets the values one at
// a time (and can so form the means of many cells side by side): summed as
// differences from the first value, so that N equal values give that value
// exactly; plainly when the first is not finite.
struct mean_sum {
  double shift = 0.0;
  double sum = 0.0;

  mean_sum() = default;
  explicit mean_sum(double first) noexcept : shift(std::isfinite(first) ? first : 0.0) {}
  void add(double v) noexcept { sum += v - shift; }
  double mean(std::size_t n) const noexcept { return shift + sum / static_cast<double>(n); }
};

// summarize with the mean already formed by a mean_sum over `values` in order.
spread_summary summarize(std::span<float> values, double mean);

// The ranks of `values` from 1 to N, ties given their average rank.
std::vector<double> ranks(std::span<const double> values);

// Pearson's correlation of two rank lists: Spearman's rho of the values they
// rank. 0 when either has no spread.
double rank_correlation(std::span<const double> ranks_x, std::span<const double> ranks_y) noexcept;

}  // namespace ghguncertainty
