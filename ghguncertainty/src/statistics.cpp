// Means, exact percentiles and rank correlations.

#include "ghguncertainty/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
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

// The binomial (n, p) distribution function over a window of some 40
// standard deviations around its mode, where all but a negligible part of
// its weight lies: the terms from the mode outward by their ratios, then
// normed by their sum. Needs no gamma function, so it may run on any thread.
interval_positions binomial_interval(std::uint64_t n, double p) {
  const double nd = static_cast<double>(n);
  const double sd = std::sqrt(nd * p * (1.0 - p));
  const auto mode = static_cast<std::int64_t>(std::floor((nd + 1.0) * p));
  const auto reach = static_cast<std::int64_t>(40.0 * sd) + 50;
  const std::int64_t first = std::max<std::int64_t>(0, mode - reach);
  const std::int64_t last = std::min<std::int64_t>(static_cast<std::int64_t>(n), mode + reach);
  const double odds = p / (1.0 - p);
  std::vector<double> weight(static_cast<std::size_t>(last - first + 1));
  const auto w = [&](std::int64_t k) -> double& { return weight[static_cast<std::size_t>(k - first)]; };
  w(mode) = 1.0;
  for (std::int64_t k = mode; k < last; ++k) w(k + 1) = w(k) * (nd - static_cast<double>(k)) / static_cast<double>(k + 1) * odds;
  for (std::int64_t k = mode; k > first; --k) w(k - 1) = w(k) * static_cast<double>(k) / (nd - static_cast<double>(k) + 1.0) / odds;
  double total = 0.0;
  for (const double v : weight) total += v;
  // below(k) = P(B < k); r = low + 1 is the largest with below(r) <= 0.025,
  // s = high + 1 the smallest with below(s) >= 0.975.
  interval_positions out{-1, static_cast<std::int64_t>(n)};
  double below = 0.0;  // P(B < k) at k = first (the part before the window is negligible)
  for (std::int64_t k = first; k <= last + 1 && k <= static_cast<std::int64_t>(n) + 1; ++k) {
    if (k >= 1 && below <= 0.025) out.low = k - 1;
    if (below >= 0.975) {
      out.high = std::min<std::int64_t>(k - 1, static_cast<std::int64_t>(n));
      break;
    }
    if (k <= last) below += w(k) / total;
  }
  return out;
}

// One interval per draw count and point, shared by every cell of a run.
interval_positions cached_interval(std::uint64_t n, double p) {
  struct entry {
    std::uint64_t n;
    double p;
    interval_positions positions;
  };
  static std::mutex lock;
  static std::vector<entry> cache;
  {
    const std::lock_guard<std::mutex> hold(lock);
    for (const entry& e : cache)
      if (e.n == n && !(e.p < p) && !(p < e.p)) return e.positions;
  }
  const interval_positions found = binomial_interval(n, p);
  const std::lock_guard<std::mutex> hold(lock);
  if (cache.size() >= 64) cache.clear();
  cache.push_back({n, p, found});
  return found;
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

  // The spread about the mean, for its standard error (plainly, shifted by the mean).
  if (n > 1 && std::isfinite(s.mean)) {
    double squares = 0.0;
    for (const T v : values) {
      const double d = static_cast<double>(v) - s.mean;
      squares += d * d;
    }
    s.mean_se = std::sqrt(squares / static_cast<double>(n - 1) / static_cast<double>(n));
  } else {
    s.mean_se = std::numeric_limits<double>::quiet_NaN();
  }

  // The order statistics needed lie in three windows, each percentile's pair
  // and its interval. Each window [a, b] is selected in the part above the
  // previous one: its first and last elements put in place (two selections
  // over the rest) and the few between them sorted.
  constexpr double points[3] = {0.025, 0.5, 0.975};
  double* out[3] = {&s.p2_5, &s.p50, &s.p97_5};
  interval* ci[3] = {&s.p2_5_ci, &s.p50_ci, &s.p97_5_ci};
  interval_positions positions[3];
  std::vector<std::pair<std::size_t, std::size_t>> windows;
  for (int i = 0; i < 3; ++i) {
    const auto lo = static_cast<std::size_t>(std::floor(static_cast<double>(n - 1) * points[i]));
    positions[i] = cached_interval(n, points[i]);
    std::size_t a = lo;
    std::size_t b = std::min(lo + 1, n - 1);
    if (positions[i].low >= 0) a = std::min(a, static_cast<std::size_t>(positions[i].low));
    if (positions[i].high < static_cast<std::int64_t>(n)) b = std::max(b, static_cast<std::size_t>(positions[i].high));
    if (!windows.empty() && a <= windows.back().second + 1) {
      windows.back().second = std::max(windows.back().second, b);  // overlapping: one window
    } else {
      windows.emplace_back(a, b);
    }
  }
  const auto it = [&](std::size_t j) { return values.begin() + static_cast<std::ptrdiff_t>(j); };
  std::size_t sorted_up_to = 0;  // values[0 .. sorted_up_to) hold the smallest, in place
  for (const auto& [a, b] : windows) {
    std::nth_element(it(sorted_up_to), it(a), values.end(), before<T>);
    if (b > a) {
      std::nth_element(it(a + 1), it(b), values.end(), before<T>);
      std::sort(it(a + 1), it(b), before<T>);
    }
    sorted_up_to = b + 1;
  }
  const auto at = [&](std::size_t j) { return static_cast<double>(values[j]); };
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    const double h = static_cast<double>(n - 1) * points[i];
    const double j = std::floor(h);
    const auto lo = static_cast<std::size_t>(j);
    const double f = h - j;
    *out[i] = lo + 1 < n && f > 0.0 ? between(at(lo), at(lo + 1), f) : at(lo);
    ci[i]->low = positions[i].low >= 0 ? at(static_cast<std::size_t>(positions[i].low)) : -inf;
    ci[i]->high = positions[i].high < static_cast<std::int64_t>(n) ? at(static_cast<std::size_t>(positions[i].high)) : inf;
  }
  return s;
}

}  // namespace

interval_positions order_statistic_interval(std::uint64_t n, double p) { return binomial_interval(n, p); }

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
