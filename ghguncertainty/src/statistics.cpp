// Means, exact percentiles and rank correlations.

#include "ghguncertainty/statistics.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// One interval per draw count and point, kept by each thread for every
// cell it summarizes (a cache shared by the threads had them wait on its
// lock three times a cell).
interval_positions cached_interval(std::uint64_t n, double p) {
  struct entry {
    std::uint64_t n;
    double p;
    interval_positions positions;
  };
  thread_local std::vector<entry> cache;
  for (const entry& e : cache)
    if (e.n == n && !(e.p < p) && !(p < e.p)) return e.positions;
  const interval_positions found = binomial_interval(n, p);
  if (cache.size() >= 64) cache.clear();
  cache.push_back({n, p, found});
  return found;
}

// Floats, the cells of every draw: the order statistics found by their bits.
// A float's key orders as the float does (-0 just below +0, every NaN above
// +infinity as one key); a histogram of the keys' leading bits over their
// range finds the bucket of each wanted rank, and only those buckets are
// looked into, again the same way, until few keys are left. Three passes over
// the draws in all, where selecting by comparisons takes many.

// The most order statistics a summary needs: three percentiles' pairs and
// their intervals' two ends.
constexpr std::size_t most_ranks = 12;

struct key_range {
  std::uint32_t lo = 0xffffffffu;
  std::uint32_t hi = 0;
  std::uint64_t non_finite = 0;
};

// The keys of `values`, their range and the count of values that are not
// finite: a float's bits, all flipped for a negative one and the sign bit
// flipped for a positive one, and every NaN the greatest key. A loop without a branch that the compiler vectorises,
// built plain and for AVX2 (twice the lanes, and unsigned minima in one
// instruction).
[[gnu::always_inline]] inline void keys_body(const float* __restrict values, std::uint32_t* __restrict keys,
                                             std::size_t n, key_range& range) noexcept {
  std::uint32_t lo = 0xffffffffu;
  std::uint32_t hi = 0;
  std::uint32_t non_finite = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = std::bit_cast<std::uint32_t>(values[i]);
    const std::uint32_t flip = static_cast<std::uint32_t>(static_cast<std::int32_t>(b) >> 31) | 0x80000000u;
    const std::uint32_t magnitude = b & 0x7fffffffu;
    const std::uint32_t nan = 0u - static_cast<std::uint32_t>(magnitude > 0x7f800000u);
    const std::uint32_t k = (b ^ flip) | nan;
    keys[i] = k;
    lo = k < lo ? k : lo;
    hi = k > hi ? k : hi;
    non_finite += magnitude >= 0x7f800000u ? 1u : 0u;
  }
  range.lo = lo;
  range.hi = hi;
  range.non_finite = non_finite;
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
template <class Key>
void select_keys(std::span<Key> keys, std::span<Key> spare, Key lo, Key hi, std::span<const std::size_t> ranks,
                 std::span<Key> out) {
  if (keys.size() <= 48) {
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < ranks.size(); ++i) out[i] = keys[ranks[i]];
    return;
  }
  const Key span = hi - lo;
  if (span == 0) {
    std::fill(out.begin(), out.end(), lo);
    return;
  }
  // About one key to a bucket, at most 2^11 buckets.
  constexpr int most_bucket_bits = 11;
  const int bucket_bits = std::clamp(static_cast<int>(std::bit_width(keys.size())), 6, most_bucket_bits);
  const auto width = static_cast<int>(std::bit_width(span));
  const int shift = width > bucket_bits ? width - bucket_bits : 0;
  const auto buckets = static_cast<std::size_t>(span >> shift) + 1;
  std::array<std::uint32_t, std::size_t{1} << most_bucket_bits> count;
  std::fill_n(count.begin(), buckets, 0u);
  for (const Key k : keys) ++count[static_cast<std::size_t>((k - lo) >> shift)];
  // The bucket of each rank and the ranks below it, each bucket wanted once;
  // the wanted buckets' places in `spare`, one after another.
  struct part {
    std::size_t bucket;
    std::size_t below;  // keys in the buckets before it
    std::size_t at;     // its first place in `spare`
    std::size_t size;
    Key lo, hi;
  };
  std::array<part, most_ranks> parts;  // the first `distinct` are set
  std::array<std::int8_t, std::size_t{1} << most_bucket_bits> slot;
  std::fill_n(slot.begin(), buckets, std::int8_t{-1});
  std::size_t distinct = 0;
  {
    std::size_t b = 0;
    std::size_t before_b = 0;
    std::size_t at = 0;
    for (const std::size_t r : ranks) {
      while (before_b + count[b] <= r) before_b += count[b++];
      if (distinct == 0 || parts[distinct - 1].bucket != b) {
        parts[distinct] = {b, before_b, at, 0, ~Key{0}, 0};
        at += count[b];
        slot[b] = static_cast<std::int8_t>(distinct);
        ++distinct;
      }
    }
  }
  for (const Key k : keys) {
    const std::int8_t s = slot[static_cast<std::size_t>((k - lo) >> shift)];
    if (s < 0) continue;
    part& p = parts[static_cast<std::size_t>(s)];
    spare[p.at + p.size++] = k;
    p.lo = std::min(p.lo, k);
    p.hi = std::max(p.hi, k);
  }
  std::size_t i = 0;
  for (std::size_t d = 0; d < distinct; ++d) {
    const part& p = parts[d];
    std::array<std::size_t, most_ranks> within;  // the first m are set
    std::size_t m = 0;
    for (; i + m < ranks.size() && ranks[i + m] < p.below + p.size; ++m) within[m] = ranks[i + m] - p.below;
    select_keys<Key>(spare.subspan(p.at, p.size), keys.subspan(p.at, p.size), p.lo, p.hi,
                     std::span(within.data(), m), out.subspan(i, m));
    i += m;
  }
}

// The keys of doubles, the same way with 64 bits (a plain loop: the draws'
// sums and trends, two a year, not four).
struct key_range64 {
  std::uint64_t lo = ~std::uint64_t{0};
  std::uint64_t hi = 0;
  std::uint64_t non_finite = 0;
};

key_range64 keys_of(std::span<const double> values, std::span<std::uint64_t> keys) noexcept {
  key_range64 range;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto b = std::bit_cast<std::uint64_t>(values[i]);
    const std::uint64_t flip = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) >> 63) | (std::uint64_t{1} << 63);
    const std::uint64_t magnitude = b & ~(std::uint64_t{1} << 63);
    const std::uint64_t nan = std::uint64_t{0} - static_cast<std::uint64_t>(magnitude > 0x7ff0000000000000u);
    const std::uint64_t k = (b ^ flip) | nan;
    keys[i] = k;
    range.lo = std::min(range.lo, k);
    range.hi = std::max(range.hi, k);
    range.non_finite += magnitude >= 0x7ff0000000000000u ? 1u : 0u;
  }
  return range;
}

double value_of_key(std::uint64_t k) noexcept {
  if (k == ~std::uint64_t{0}) return std::numeric_limits<double>::quiet_NaN();
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  return std::bit_cast<double>((k & sign) != 0 ? k ^ sign : ~k);
}

// summarize_any's figures, the order statistics found by select_keys and
// `values` left in draw order: the same values. `mean` as summarize_any
// forms it.
template <class T>
double standard_error_of(std::span<const T> values, double mean) noexcept {
  squares_sum squares(mean);
  if (values.size() > 1 && std::isfinite(mean))
    for (const T v : values) squares.add(static_cast<double>(v));
  return squares.standard_error(values.size());
}

template <class T, class Key>
spread_summary summarize_by_keys(std::span<T> values, double mean, double mean_se) {
  const std::size_t n = values.size();
  spread_summary s;
  s.mean = mean;
  s.mean_se = mean_se;

  // The order statistics wanted: each percentile's pair and its interval's ends.
  constexpr double points[3] = {0.025, 0.5, 0.975};
  interval_positions positions[3];
  std::array<std::size_t, most_ranks> ranks{};
  std::size_t wanted = 0;
  for (int i = 0; i < 3; ++i) {
    const auto lo = static_cast<std::size_t>(std::floor(static_cast<double>(n - 1) * points[i]));
    positions[i] = cached_interval(n, points[i]);
    ranks[wanted++] = lo;
    if (lo + 1 < n) ranks[wanted++] = lo + 1;
    if (positions[i].low >= 0) ranks[wanted++] = static_cast<std::size_t>(positions[i].low);
    if (positions[i].high < static_cast<std::int64_t>(n)) ranks[wanted++] = static_cast<std::size_t>(positions[i].high);
  }
  std::sort(ranks.begin(), ranks.begin() + static_cast<std::ptrdiff_t>(wanted));
  wanted = static_cast<std::size_t>(std::unique(ranks.begin(), ranks.begin() + static_cast<std::ptrdiff_t>(wanted)) -
                                    ranks.begin());

  thread_local std::vector<Key> keys;
  thread_local std::vector<Key> spare;
  keys.resize(n);
  spare.resize(n);
  const auto range = keys_of(values, keys);
  s.non_finite = range.non_finite;
  std::array<Key, most_ranks> found{};
  select_keys<Key>(std::span(keys.data(), n), std::span(spare.data(), n), range.lo, range.hi,
                   std::span(ranks.data(), wanted), std::span(found.data(), wanted));
  const auto wanted_end = ranks.begin() + static_cast<std::ptrdiff_t>(wanted);
  const auto at = [&](std::size_t j) {
    const auto k = static_cast<std::size_t>(std::find(ranks.begin(), wanted_end, j) - ranks.begin());
    return static_cast<double>(value_of_key(found[k]));
  };

  double* out[3] = {&s.p2_5, &s.p50, &s.p97_5};
  interval* ci[3] = {&s.p2_5_ci, &s.p50_ci, &s.p97_5_ci};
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

template <class T>
double mean_of(std::span<const T> values) noexcept {
  mean_sum m(static_cast<double>(values[0]));
  for (const T v : values) m.add(static_cast<double>(v));
  return m.mean(values.size());
}

}  // namespace

interval_positions order_statistic_interval(std::uint64_t n, double p) { return binomial_interval(n, p); }

spread_summary summarize(std::span<float> values) { return summarize(values, mean_of<float>(values)); }
spread_summary summarize(std::span<float> values, double mean) {
  return summarize_by_keys<float, std::uint32_t>(values, mean, standard_error_of<float>(values, mean));
}
spread_summary summarize(std::span<float> values, double mean, double mean_se) {
  return summarize_by_keys<float, std::uint32_t>(values, mean, mean_se);
}
spread_summary summarize(std::span<double> values, double mean, double mean_se) {
  return summarize_by_keys<double, std::uint64_t>(values, mean, mean_se);
}
spread_summary summarize(std::span<double> values) {
  const double mean = mean_of<double>(values);
  return summarize_by_keys<double, std::uint64_t>(values, mean, standard_error_of<double>(values, mean));
}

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
  if (x.size() < 2) return 0.0;
  return pearson(
      x.size(), [&](std::size_t i) { return x[i]; }, [&](std::size_t i) { return y[i]; });
}

}  // namespace ghguncertainty
