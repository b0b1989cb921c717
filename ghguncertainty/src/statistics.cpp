// Means, exact percentiles and rank correlations.

#include "ghguncertainty/statistics.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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

// The order statistics a summary needs: the p-th quantile's index j = floor((N - 1) p)
// and, when it interpolates, j + 1.
constexpr double points[3] = {0.025, 0.5, 0.975};

struct quantile_position {
  std::size_t lo = 0;
  double f = 0.0;  // weight of lo + 1; 0 when lo alone gives the quantile
};

quantile_position position_of(std::size_t n, double p) noexcept {
  const double h = static_cast<double>(n - 1) * p;
  const double j = std::floor(h);
  const auto lo = static_cast<std::size_t>(j);
  const double f = h - j;
  return {lo, lo + 1 < n && f > 0.0 ? f : 0.0};
}

template <class T>
double mean_of(std::span<const T> values) noexcept {
  mean_sum m(static_cast<double>(values[0]));
  for (const T v : values) m.add(static_cast<double>(v));
  return m.mean(values.size());
}

template <class OrderStatistic>
void interpolate(std::size_t n, OrderStatistic&& order_statistic, spread_summary& s) {
  double* out[3] = {&s.p2_5, &s.p50, &s.p97_5};
  for (int i = 0; i < 3; ++i) {
    const quantile_position q = position_of(n, points[i]);
    const double low = order_statistic(q.lo);
    *out[i] = q.f > 0.0 ? between(low, order_statistic(q.lo + 1), q.f) : low;
  }
}

// Doubles: each order statistic is selected in the part above the previous one.
spread_summary summarize_doubles(std::span<double> values) {
  const std::size_t n = values.size();
  spread_summary s;
  s.mean = mean_of<double>(values);
  std::size_t sorted_up_to = 0;  // values[0 .. sorted_up_to) hold the smallest, in place
  interpolate(
      n, [&](std::size_t j) -> double {
        if (j >= sorted_up_to) {
          std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(sorted_up_to),
                           values.begin() + static_cast<std::ptrdiff_t>(j), values.end(), before<double>);
          sorted_up_to = j + 1;
        }
        return values[j];
      },
      s);
  return s;
}

// Floats, the cells of every draw: the order statistics found by their bits.
// A float's key orders as the float does (-0 just below +0, every NaN above
// +infinity as one key); a histogram of the keys' leading bits over their
// range finds the bucket of each wanted rank, and only those buckets are
// looked into, again the same way, until few keys are left. Three passes over
// the draws in all, where selecting by comparisons takes many.

struct key_range {
  std::uint32_t lo = 0xffffffffu;
  std::uint32_t hi = 0;
};

// The keys of `values` and their range: a float's bits, all flipped for a
// negative one and the sign bit flipped for a positive one, and every NaN
// the greatest key. A loop without a branch that the compiler vectorises,
// built plain and for AVX2 (twice the lanes, and unsigned minima in one
// instruction).
[[gnu::always_inline]] inline void keys_body(const float* __restrict values, std::uint32_t* __restrict keys,
                                             std::size_t n, key_range& range) noexcept {
  std::uint32_t lo = 0xffffffffu;
  std::uint32_t hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = std::bit_cast<std::uint32_t>(values[i]);
    const std::uint32_t flip = static_cast<std::uint32_t>(static_cast<std::int32_t>(b) >> 31) | 0x80000000u;
    const std::uint32_t nan = 0u - static_cast<std::uint32_t>((b & 0x7fffffffu) > 0x7f800000u);
    const std::uint32_t k = (b ^ flip) | nan;
    keys[i] = k;
    lo = k < lo ? k : lo;
    hi = k > hi ? k : hi;
  }
  range.lo = lo;
  range.hi = hi;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void keys_avx2(const float* values, std::uint32_t* keys, std::size_t n,
                                               key_range& range) noexcept {
  keys_body(values, keys, n, range);
}
#endif

key_range keys_of(std::span<const float> values, std::span<std::uint32_t> keys) noexcept {
  key_range range;
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (avx2) {
    keys_avx2(values.data(), keys.data(), values.size(), range);
    return range;
  }
#endif
  keys_body(values.data(), keys.data(), values.size(), range);
  return range;
}

float value_of_key(std::uint32_t k) noexcept {
  if (k == 0xffffffffu) return std::numeric_limits<float>::quiet_NaN();
  return std::bit_cast<float>((k & 0x80000000u) != 0 ? k ^ 0x80000000u : ~k);
}

// out[i] = the key of rank ranks[i] among `keys` (reordered), ranks
// ascending; lo and hi the least and the greatest key. `spare` holds as many
// keys as `keys`: the wanted buckets are gathered there, and each is then
// looked into with the same part of `keys` as its spare.
void select_keys(std::span<std::uint32_t> keys, std::span<std::uint32_t> spare, std::uint32_t lo, std::uint32_t hi,
                 std::span<const std::size_t> ranks, std::span<std::uint32_t> out) {
  if (keys.size() <= 48) {
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < ranks.size(); ++i) out[i] = keys[ranks[i]];
    return;
  }
  const std::uint32_t span = hi - lo;
  if (span == 0) {
    std::fill(out.begin(), out.end(), lo);
    return;
  }
  // About one key to a bucket, at most 2^11 buckets.
  constexpr int most_bucket_bits = 11;
  const int bucket_bits = std::clamp(static_cast<int>(std::bit_width(keys.size())), 6, most_bucket_bits);
  const auto width = static_cast<int>(std::bit_width(span));
  const int shift = width > bucket_bits ? width - bucket_bits : 0;
  const std::size_t buckets = (std::size_t{span} >> shift) + 1;
  std::array<std::uint32_t, std::size_t{1} << most_bucket_bits> count;
  std::fill_n(count.begin(), buckets, 0u);
  for (const std::uint32_t k : keys) ++count[(k - lo) >> shift];
  // The bucket of each rank and the ranks below it, each bucket wanted once;
  // the wanted buckets' places in `spare`, one after another.
  struct part {
    std::uint32_t bucket = 0;
    std::size_t below = 0;  // keys in the buckets before it
    std::size_t at = 0;     // its first place in `spare`
    std::size_t size = 0;
    std::uint32_t lo = 0xffffffffu, hi = 0;
  };
  std::array<part, 6> parts{};
  std::array<std::int8_t, std::size_t{1} << most_bucket_bits> slot;
  std::fill_n(slot.begin(), buckets, std::int8_t{-1});
  std::size_t distinct = 0;
  {
    std::uint32_t b = 0;
    std::size_t before_b = 0;
    std::size_t at = 0;
    for (const std::size_t r : ranks) {
      while (before_b + count[b] <= r) before_b += count[b++];
      if (distinct == 0 || parts[distinct - 1].bucket != b) {
        parts[distinct] = {b, before_b, at, 0};
        at += count[b];
        slot[b] = static_cast<std::int8_t>(distinct);
        ++distinct;
      }
    }
  }
  for (const std::uint32_t k : keys) {
    const std::int8_t s = slot[(k - lo) >> shift];
    if (s < 0) continue;
    part& p = parts[static_cast<std::size_t>(s)];
    spare[p.at + p.size++] = k;
    p.lo = std::min(p.lo, k);
    p.hi = std::max(p.hi, k);
  }
  std::size_t i = 0;
  for (std::size_t d = 0; d < distinct; ++d) {
    const part& p = parts[d];
    std::array<std::size_t, 6> within{};
    std::size_t m = 0;
    for (; i + m < ranks.size() && ranks[i + m] < p.below + p.size; ++m) within[m] = ranks[i + m] - p.below;
    select_keys(spare.subspan(p.at, p.size), keys.subspan(p.at, p.size), p.lo, p.hi, std::span(within.data(), m),
                out.subspan(i, m));
    i += m;
  }
}

spread_summary summarize_floats(std::span<float> values, double mean) {
  const std::size_t n = values.size();
  spread_summary s;
  s.mean = mean;
  std::array<std::size_t, 6> ranks{};
  std::size_t wanted = 0;
  for (const double p : points) {
    const quantile_position q = position_of(n, p);
    for (std::size_t j = q.lo; j <= q.lo + (q.f > 0.0 ? 1 : 0); ++j)
      if (wanted == 0 || ranks[wanted - 1] != j) ranks[wanted++] = j;
  }
  thread_local std::vector<std::uint32_t> keys;
  thread_local std::vector<std::uint32_t> spare;
  keys.resize(n);
  spare.resize(n);
  const key_range range = keys_of(values, keys);
  std::array<std::uint32_t, 6> found{};
  select_keys(std::span(keys.data(), n), std::span(spare.data(), n), range.lo, range.hi,
              std::span(ranks.data(), wanted), std::span(found.data(), wanted));
  interpolate(
      n, [&](std::size_t j) -> double {
        const auto wanted_end = ranks.begin() + static_cast<std::ptrdiff_t>(wanted);
        const auto at = static_cast<std::size_t>(std::find(ranks.begin(), wanted_end, j) - ranks.begin());
        return static_cast<double>(value_of_key(found[at]));
      },
      s);
  return s;
}

}  // namespace

spread_summary summarize(std::span<float> values) { return summarize_floats(values, mean_of<float>(values)); }
spread_summary summarize(std::span<float> values, double mean) { return summarize_floats(values, mean); }
spread_summary summarize(std::span<double> values) { return summarize_doubles(values); }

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
