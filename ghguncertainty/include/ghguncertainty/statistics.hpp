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
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace ghguncertainty {

// A distribution-free 95 % confidence interval of a percentile: two order
// statistics x[low] and x[high] (0-based) between which the true percentile
// lies with probability at least 0.95, whatever the distribution. With B
// binomial (N, p), low + 1 is the largest r with P(B < r) <= 0.025 and
// high + 1 the smallest s with P(B < s) >= 0.975; when there is no such r
// (or s), too few draws, the bound is -infinity (or +infinity).
struct interval {
  double low = 0.0;
  double high = 0.0;
};

struct spread_summary {
  std::uint64_t non_finite = 0;  // draws that are NaN or an infinity
  double mean = 0.0;
  double mean_se = 0.0;  // the mean's standard error: s / sqrt(N), NaN for one draw
  double p2_5 = 0.0;
  double p50 = 0.0;
  double p97_5 = 0.0;
  interval p2_5_ci;
  interval p50_ci;
  interval p97_5_ci;
  // The percentiles asked beside these (summary_scratch::ask), in the order
  // asked: each as the three above are, with its interval. Empty unless asked.
  struct asked_figure {
    double value = 0.0;
    interval ci;
  };
  std::vector<asked_figure> asked;
};

// The order statistics of the interval of the p-th quantile of n draws, as
// 0-based positions; -1 for no lower bound, n for no upper one:
//   order_statistic_interval(1000, 0.975) -> {964, 984}
struct interval_positions {
  std::int64_t low = 0;
  std::int64_t high = 0;
};
interval_positions order_statistic_interval(std::uint64_t n, double p);

// Mean (summed in double in draw order, then divided by N) and its standard
// error, the three percentiles and their confidence intervals, and the count
// of values that are not finite, of `values`, which are reordered. N must be
// at least 1.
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

// The mean's standard error as summarize forms it, for the same kind of
// caller: the squared differences from the mean added in draw order, then
// sqrt(squares / (N - 1) / N); NaN for one draw or a mean that is not finite.
struct squares_sum {
  double mean = 0.0;
  double sum = 0.0;
  squares_sum() = default;
  explicit squares_sum(double m) noexcept : mean(m) {}
  void add(double v) noexcept {
    const double d = v - mean;
    sum += d * d;
  }
  double standard_error(std::size_t n) const noexcept {
    if (n < 2 || !std::isfinite(mean)) return std::numeric_limits<double>::quiet_NaN();
    return std::sqrt(sum / static_cast<double>(n - 1) / static_cast<double>(n));
  }
};
// summarize with the mean and its standard error already formed.
spread_summary summarize(std::span<float> values, double mean, double mean_se);
spread_summary summarize(std::span<double> values, double mean, double mean_se);

// What summarize keeps from one call to the next: its buffers, and the
// ranks and intervals it worked out for a draw count. A thread that
// summarizes many cells holds one of its own, in its worker's state; what
// it holds never changes a figure. Not a thread_local: a worker thread's
// first use of one registers its destructor with the C library, which
// aborts the process when that registration finds no memory.
class summary_scratch {
 public:
  struct space;

  summary_scratch();
  ~summary_scratch();
  summary_scratch(summary_scratch&&) noexcept;
  summary_scratch& operator=(summary_scratch&&) noexcept;

  space& held() noexcept { return *space_; }

  // Percentiles (as fractions, strictly between 0 and 1) that every later
  // summary made with this scratch gives beside 2.5/50/97.5, in its `asked`.
  void ask(std::span<const double> fractions);

 private:
  std::unique_ptr<space> space_;
};

// The same summaries with the caller's scratch.
spread_summary summarize(std::span<double> values, summary_scratch& scratch);
spread_summary summarize(std::span<float> values, double mean, double mean_se, summary_scratch& scratch);
spread_summary summarize(std::span<double> values, double mean, double mean_se, summary_scratch& scratch);

// The ranks of `values` from 1 to N, ties given their average rank.
std::vector<double> ranks(std::span<const double> values);

// Pearson's correlation of n pairs given by accessors x(d) and y(d), each
// sum taken in draw order; 0 when either has no spread.
template <class X, class Y>
double pearson(std::size_t n, const X& x, const Y& y) {
  double mx = 0.0;
  double my = 0.0;
  for (std::size_t d = 0; d < n; ++d) {
    mx += x(d);
    my += y(d);
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double sxy = 0.0;
  double sxx = 0.0;
  double syy = 0.0;
  for (std::size_t d = 0; d < n; ++d) {
    const double dx = x(d) - mx;
    const double dy = y(d) - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  if (!(sxx > 0.0) || !(syy > 0.0)) return 0.0;
  return sxy / std::sqrt(sxx * syy);
}

// Pearson's correlation of two rank lists: Spearman's rho of the values they
// rank. 0 when either has no spread.
double rank_correlation(std::span<const double> ranks_x, std::span<const double> ranks_y) noexcept;

}  // namespace ghguncertainty
