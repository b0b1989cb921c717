// Means, exact percentiles and rank correlations.

#include "ghguncertainty/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ghguncertainty {
namespace {

// A strict weak order with NaN above every number.
template <class T>
bool before(T a, T b) noexcept {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

double between(double lo, double hi, double f) noexcept {
  if (!(f > 0.0)) return lo;
  if (std::isnan(lo) || std::isnan(hi)) return std::numeric_limits<double>::quiet_NaN();
  if (!(lo < hi) && !(hi < lo)) return lo;  // equal: also two equal infinities
  if (std::isinf(lo) && std::isinf(hi)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(lo)) return lo;
  if (std::isinf(hi)) return hi;
  return lo + f * (hi - lo);
}

template <class T>
spread_summary summarize_any(std::span<T> values) {
  const std::size_t n = values.size();
  spread_summary s;
  // Summed as differences from the first draw, so that N equal values give
  // that value exactly; plainly when the first is not finite.
  const double first = static_cast<double>(values[0]);
  const double shift = std::isfinite(first) ? first : 0.0;
  double sum = 0.0;
  for (const T v : values) {
    sum += static_cast<double>(v) - shift;
    if (!std::isfinite(v)) ++s.non_finite;
  }
  s.mean = shift + sum / static_cast<double>(n);

  // Each order statistic is selected in the part above the previous one.
  constexpr double points[3] = {0.025, 0.5, 0.975};
  double* out[3] = {&s.p2_5, &s.p50, &s.p97_5};
  std::size_t sorted_up_to = 0;  // values[0 .. sorted_up_to) hold the smallest, in place
  const auto order_statistic = [&](std::size_t j) -> double {
    if (j >= sorted_up_to) {
      std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(sorted_up_to),
                       values.begin() + static_cast<std::ptrdiff_t>(j), values.end(), before<T>);
      sorted_up_to = j + 1;
    }
    return static_cast<double>(values[j]);
  };
  for (int i = 0; i < 3; ++i) {
    const double h = static_cast<double>(n - 1) * points[i];
    const double j = std::floor(h);
    const auto lo = static_cast<std::size_t>(j);
    const double low = order_statistic(lo);
    const double f = h - j;
    *out[i] = lo + 1 < n && f > 0.0 ? between(low, order_statistic(lo + 1), f) : low;
  }
  return s;
}

}  // namespace

spread_summary summarize(std::span<float> values) { return summarize_any(values); }
spread_summary summarize(std::span<double> values) { return summarize_any(values); }

std::vector<double> ranks(std::span<const double> values) {
  const std::size_t n = values.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return before(values[a], values[b]); });
  std::vector<double> rank(n);
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && !before(values[order[i]], values[order[j]])) ++j;
    const double average = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2.0;
    for (std::size_t t = i; t < j; ++t) rank[order[t]] = average;
    i = j;
  }
  return rank;
}

double rank_correlation(std::span<const double> x, std::span<const double> y) noexcept {
  const std::size_t n = x.size();
  if (n < 2) return 0.0;
  double mean_x = 0.0;
  double mean_y = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    mean_x += x[i];
    mean_y += y[i];
  }
  mean_x /= static_cast<double>(n);
  mean_y /= static_cast<double>(n);
  double sxy = 0.0;
  double sxx = 0.0;
  double syy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = x[i] - mean_x;
    const double dy = y[i] - mean_y;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  if (!(sxx > 0.0) || !(syy > 0.0)) return 0.0;
  return sxy / std::sqrt(sxx * syy);
}

}  // namespace ghguncertainty
