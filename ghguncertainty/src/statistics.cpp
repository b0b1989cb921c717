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
#include <span>
#include <type_traits>

#include "cpu_features.hpp"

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

// The order statistics of a cell's draws, found without sorting them. Each
// value has a key, an unsigned integer that orders as the value does (-0 just
// below +0, every NaN above +infinity as one key). A histogram finds the
// bucket of each wanted rank, and only those buckets' keys are gathered and
// looked into, by a histogram of their leading bits, until few are left.
// Three or four passes over the draws in all, where selecting by comparisons
// takes many.
//
// A key is close to the logarithm of the value's magnitude, so between the
// keys of draws of both signs (as trend changes around 0 are) lie those of
// every smaller magnitude of either sign, and the draws crowd a few buckets
// of the keys' leading bits, taking two or three more levels. Such draws get
// a first histogram linear in the value instead. All the selection needs of
// a bucket is that it does not decrease as the key grows; the keys order the
// draws within it, -0 before +0.

// The most order statistics a summary needs: three percentiles' pairs and
// their intervals' two ends.
constexpr std::size_t most_ranks = 12;

// About one key to a bucket, at most 2^11 buckets.
constexpr int most_bucket_bits = 11;
constexpr std::size_t most_buckets = std::size_t{1} << most_bucket_bits;

int bucket_bits_for(std::size_t keys) noexcept {
  return std::clamp(static_cast<int>(std::bit_width(keys)), 6, most_bucket_bits);
}

template <class T>
struct key_traits;
template <>
struct key_traits<float> {
  using key = std::uint32_t;
  static constexpr key infinity = 0x7f800000u;  // the magnitude bits of +infinity
};
template <>
struct key_traits<double> {
  using key = std::uint64_t;
  static constexpr key infinity = 0x7ff0000000000000u;
};
template <class T>
using key_of_t = typename key_traits<T>::key;

// A value's bits, all flipped for a negative one and the sign bit flipped
// for a positive one, and every NaN the greatest key. Without a branch, so
// that loops over it vectorise.
template <class T>
[[gnu::always_inline]] inline key_of_t<T> key_of(T v) noexcept {
  using Key = key_of_t<T>;
  constexpr int top_bit = 8 * sizeof(Key) - 1;
  constexpr Key sign = Key{1} << top_bit;
  const auto b = std::bit_cast<Key>(v);
  const Key flip = static_cast<Key>(static_cast<std::make_signed_t<Key>>(b) >> top_bit) | sign;
  const Key nan = Key{0} - static_cast<Key>((b & ~sign) > key_traits<T>::infinity);
  return (b ^ flip) | nan;
}

template <class T>
[[gnu::always_inline]] inline bool is_finite_bits(T v) noexcept {
  using Key = key_of_t<T>;
  constexpr Key sign = Key{1} << (8 * sizeof(Key) - 1);
  return (std::bit_cast<Key>(v) & ~sign) < key_traits<T>::infinity;
}

template <class T>
struct key_range {
  key_of_t<T> lo = ~key_of_t<T>{0};
  key_of_t<T> hi = 0;
  std::uint64_t non_finite = 0;  // NaNs and infinities
};

// The keys of `values`, their range and the count of values that are not
// finite. Built plain and for AVX2 (twice the lanes, and unsigned minima in
// one instruction).
template <class T>
[[gnu::always_inline]] inline key_range<T> keys_body(const T* __restrict values, key_of_t<T>* __restrict keys,
                                                     std::size_t n) noexcept {
  key_range<T> range;
  auto lo = range.lo;
  auto hi = range.hi;
  key_of_t<T> non_finite = 0;  // as wide as the keys, for as many lanes
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = key_of(values[i]);
    keys[i] = k;
    lo = k < lo ? k : lo;
    hi = k > hi ? k : hi;
    non_finite += is_finite_bits(values[i]) ? 0u : 1u;
  }
  range.lo = lo;
  range.hi = hi;
  range.non_finite = non_finite;
  return range;
}

#if defined(__x86_64__) && defined(__GNUC__)
template <class T>
__attribute__((target("avx2"))) key_range<T> keys_avx2(const T* values, key_of_t<T>* keys, std::size_t n) noexcept {
  return keys_body(values, keys, n);
}

#endif

template <class T>
key_range<T> keys_of(std::span<const T> values, std::span<key_of_t<T>> keys) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  if (have_avx2()) return keys_avx2(values.data(), keys.data(), values.size());
#endif
  return keys_body(values.data(), keys.data(), values.size());
}

float value_of_key(std::uint32_t k) noexcept {
  if (k == 0xffffffffu) return std::numeric_limits<float>::quiet_NaN();
  return std::bit_cast<float>((k & 0x80000000u) != 0 ? k ^ 0x80000000u : ~k);
}

double value_of_key(std::uint64_t k) noexcept {
  if (k == ~std::uint64_t{0}) return std::numeric_limits<double>::quiet_NaN();
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  return std::bit_cast<double>((k & sign) != 0 ? k ^ sign : ~k);
}

// A bucket holding wanted ranks, and where its keys are gathered.
template <class Key>
struct part {
  std::size_t bucket;
  std::size_t below;  // keys in the buckets before it
  std::size_t at;     // its first place in the gathered keys
  std::size_t size;
  Key lo, hi;
};

template <class Key>
struct parts_of_ranks {
  std::array<part<Key>, most_ranks> parts;  // the first `distinct` are set
  std::size_t distinct = 0;
  std::array<std::int8_t, most_buckets> slot;  // each bucket's part, or -1

  // The bucket of each rank (ascending) and the ranks below it, each bucket
  // wanted once; the wanted buckets' places one after another.
  parts_of_ranks(std::span<const std::uint32_t> count, std::span<const std::size_t> ranks) noexcept {
    std::fill_n(slot.begin(), count.size(), std::int8_t{-1});
    std::size_t b = 0;
    std::size_t before_b = 0;
    std::size_t at = 0;
    for (const std::size_t r : ranks) {
      // Eight buckets at a step where they all lie below r: their sum does
      // not wait on the running count, which a step of one bucket does.
      while (b + 8 <= count.size()) {
        const std::size_t eight = std::size_t{count[b]} + count[b + 1] + count[b + 2] + count[b + 3] + count[b + 4] +
                                  count[b + 5] + count[b + 6] + count[b + 7];
        if (before_b + eight > r) break;
        before_b += eight;
        b += 8;
      }
      while (before_b + count[b] <= r) before_b += count[b++];
      if (distinct == 0 || parts[distinct - 1].bucket != b) {
        parts[distinct] = {b, before_b, at, 0, ~Key{0}, 0};
        at += count[b];
        slot[b] = static_cast<std::int8_t>(distinct);
        ++distinct;
      }
    }
  }

  void gather(std::size_t bucket, Key k, std::span<Key> gathered) noexcept {
    const std::int8_t s = slot[bucket];
    if (s < 0) return;
    part<Key>& p = parts[static_cast<std::uint8_t>(s)];
    gathered[p.at + p.size++] = k;
    p.lo = std::min(p.lo, k);
    p.hi = std::max(p.hi, k);
  }
};

// The wanted buckets' keys gathered into their parts of `spare`. Every
// key's place is written and counted only when its bucket is wanted, with no
// branch on it (a branch mispredicted about twice for each wanted key); the
// few places found are then handed to their parts.
template <class Key, class BucketOf>
void gather_wanted(parts_of_ranks<Key>& wanted, std::span<const Key> keys, const BucketOf& bucket_of,
                   std::span<Key> spare, std::vector<std::uint32_t>& found) {
  found.resize(keys.size() + 1);
  std::size_t count = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    found[count] = static_cast<std::uint32_t>(i);
    count += static_cast<std::size_t>(wanted.slot[bucket_of(i)] >= 0);
  }
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t i = found[j];
    wanted.gather(bucket_of(i), keys[i], spare);
  }
}

template <class Key>
void select_keys(std::span<Key> keys, std::span<Key> spare, Key lo, Key hi, std::span<const std::size_t> ranks,
                 std::span<Key> out, std::vector<std::uint32_t>& found);

// Each wanted bucket, gathered into `gathered`, looked into with the same
// part of `spare` as its spare.
template <class Key>
void select_in_parts(const parts_of_ranks<Key>& wanted, std::span<Key> gathered, std::span<Key> spare,
                     std::span<const std::size_t> ranks, std::span<Key> out, std::vector<std::uint32_t>& found) {
  std::size_t i = 0;
  for (std::size_t d = 0; d < wanted.distinct; ++d) {
    const part<Key>& p = wanted.parts[d];
    std::array<std::size_t, most_ranks> within;  // the first m are set
    std::size_t m = 0;
    for (; i + m < ranks.size() && ranks[i + m] < p.below + p.size; ++m) within[m] = ranks[i + m] - p.below;
    select_keys<Key>(gathered.subspan(p.at, p.size), spare.subspan(p.at, p.size), p.lo, p.hi,
                     std::span(within.data(), m), out.subspan(i, m), found);
    i += m;
  }
}

// out[i] = the key of rank ranks[i] among `keys` (reordered), ranks
// ascending; lo and hi the least and the greatest key. `spare` holds as many
// keys as `keys`: the wanted buckets are gathered there; `found` is space
// for the places of their keys.
template <class Key>
void select_keys(std::span<Key> keys, std::span<Key> spare, Key lo, Key hi, std::span<const std::size_t> ranks,
                 std::span<Key> out, std::vector<std::uint32_t>& found) {
  if (keys.size() <= 48) {
    // Most wanted buckets hold a key or a few: sorted in place, without the
    // general sort's set-up, which takes longer than the sorting itself.
    if (keys.size() <= 16) {
      for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key k = keys[i];
        std::size_t j = i;
        for (; j > 0 && k < keys[j - 1]; --j) keys[j] = keys[j - 1];
        keys[j] = k;
      }
    } else {
      std::sort(keys.begin(), keys.end());
    }
    for (std::size_t i = 0; i < ranks.size(); ++i) out[i] = keys[ranks[i]];
    return;
  }
  const Key span = hi - lo;
  if (span == 0) {
    std::fill(out.begin(), out.end(), lo);
    return;
  }
  const int bucket_bits = bucket_bits_for(keys.size());
  const auto width = static_cast<int>(std::bit_width(span));
  const int shift = width > bucket_bits ? width - bucket_bits : 0;
  const auto buckets = static_cast<std::size_t>(span >> shift) + 1;
  std::array<std::uint32_t, most_buckets> count;
  std::fill_n(count.begin(), buckets, 0u);
  for (const Key k : keys) ++count[static_cast<std::size_t>((k - lo) >> shift)];
  parts_of_ranks<Key> wanted(std::span(count.data(), buckets), ranks);
  gather_wanted<Key>(
      wanted, keys, [&](std::size_t i) { return static_cast<std::size_t>((keys[i] - lo) >> shift); }, spare, found);
  select_in_parts<Key>(wanted, spare, keys, ranks, out, found);
}

// Each value's bucket, b = min(B - 1, trunc((v - lo) * scale)): every step
// rounds monotonically, so b never falls as v grows (and -0 and +0 share a
// bucket). In the values' own precision, for as many lanes as they allow.
template <class T>
[[gnu::always_inline]] inline void buckets_body(const T* __restrict values, std::uint16_t* __restrict buckets,
                                                std::size_t n, T lo, T scale, T top) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    const T x = (values[i] - lo) * scale;
    buckets[i] = static_cast<std::uint16_t>(static_cast<std::int32_t>(x < top ? x : top));
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
template <class T>
__attribute__((target("avx2"))) void buckets_avx2(const T* values, std::uint16_t* buckets, std::size_t n, T lo, T scale,
                                                  T top) noexcept {
  buckets_body(values, buckets, n, lo, scale, top);
}
#endif

// select_keys over `keys`, the keys of `values`, with the first level
// bucketed by value: B buckets of equal width between lo and hi, the least
// value and the greatest. Only for finite values whose range and scale
// B / range are finite and positive; false, with nothing done, for others.
// `spare` holds as many keys as `values`, `buckets` as many buckets.
template <class T>
bool select_by_value(std::span<const T> values, T lo, T hi, std::span<key_of_t<T>> keys,
                     std::span<key_of_t<T>> spare, std::span<std::uint16_t> buckets,
                     std::span<const std::size_t> ranks, std::span<key_of_t<T>> out,
                     std::vector<std::uint32_t>& found) {
  using Key = key_of_t<T>;
  const T extent = hi - lo;
  if (!(extent > T{0}) || !std::isfinite(extent)) return false;
  const std::size_t bucket_count = std::size_t{1} << bucket_bits_for(values.size());
  const T scale = static_cast<T>(bucket_count) / extent;
  if (!std::isfinite(scale)) return false;
  const auto top = static_cast<T>(bucket_count - 1);
#if defined(__x86_64__) && defined(__GNUC__)
  if (have_avx2())
    buckets_avx2(values.data(), buckets.data(), values.size(), lo, scale, top);
  else
#endif
    buckets_body(values.data(), buckets.data(), values.size(), lo, scale, top);
  std::array<std::uint32_t, most_buckets> count;
  std::fill_n(count.begin(), bucket_count, 0u);
  for (const std::uint16_t b : buckets) ++count[b];
  parts_of_ranks<Key> wanted(std::span(count.data(), bucket_count), ranks);
  gather_wanted<Key>(
      wanted, keys, [&](std::size_t i) { return static_cast<std::size_t>(buckets[i]); }, spare, found);
  select_in_parts<Key>(wanted, spare, keys, ranks, out, found);
  return true;
}

// Whether the first level goes by value: for many finite draws of both
// signs. Draws of one sign the keys' leading bits spread about as well, and
// the buckets by value cost a pass more.
template <class T>
bool by_value(std::size_t n, const key_range<T>& range) noexcept {
  if (n <= 48 || range.non_finite != 0) return false;
  constexpr auto sign = key_of_t<T>{1} << (8 * sizeof(key_of_t<T>) - 1);
  return (range.lo < sign) != (range.hi < sign);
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

// The order statistics a summary of n draws needs, worked out once for each
// draw count: the ranks wanted, ascending and each once, and the place among
// them of each percentile's pair and of its interval's ends (-1 for none).
struct rank_plan {
  std::size_t n = 0;
  std::array<std::size_t, most_ranks> ranks{};
  std::size_t wanted = 0;
  struct figure {
    double fraction = 0.0;  // of the way from the pair's first to its second
    int first = -1;
    int second = -1;  // -1 where the percentile is the first alone
    int low = -1;
    int high = -1;
  };
  std::array<figure, 3> figures;
};

// One interval per draw count and point, and one plan (the last worked
// out), kept from one summary to the next by the scratch of the thread
// that summarizes (a cache shared by the threads would have them wait on
// its lock three times a cell).
struct interval_cache {
  struct entry {
    std::uint64_t n;
    double p;
    interval_positions positions;
  };
  std::vector<entry> entries;

  interval_positions of(std::uint64_t n, double p) {
    for (const entry& e : entries)
      if (e.n == n && !(e.p < p) && !(p < e.p)) return e.positions;
    const interval_positions found = binomial_interval(n, p);
    if (entries.size() >= 64) entries.clear();
    entries.push_back({n, p, found});
    return found;
  }
};

constexpr double default_points[3] = {0.025, 0.5, 0.975};

// The plan of up to three percentiles `points` (ascending or not).
rank_plan plan_ranks(std::size_t n, interval_cache& intervals, std::span<const double> points) {
  rank_plan plan;
  plan.n = n;
  std::array<std::size_t, most_ranks> all{};
  std::size_t count = 0;
  interval_positions positions[3];
  const std::size_t figures = std::min<std::size_t>(points.size(), 3);
  for (std::size_t i = 0; i < figures; ++i) {
    const auto lo = static_cast<std::size_t>(std::floor(static_cast<double>(n - 1) * points[i]));
    positions[i] = intervals.of(n, points[i]);
    all[count++] = lo;
    if (lo + 1 < n) all[count++] = lo + 1;
    if (positions[i].low >= 0) all[count++] = static_cast<std::size_t>(positions[i].low);
    if (positions[i].high < static_cast<std::int64_t>(n)) all[count++] = static_cast<std::size_t>(positions[i].high);
  }
  const auto all_begin = all.begin();
  const auto all_end = all.begin() + static_cast<std::ptrdiff_t>(count);
  std::sort(all_begin, all_end);
  const auto unique_end = std::unique(all_begin, all_end);
  plan.wanted = static_cast<std::size_t>(unique_end - all_begin);
  std::copy(all_begin, unique_end, plan.ranks.begin());
  const auto place = [&](std::size_t rank) { return static_cast<int>(std::find(all_begin, unique_end, rank) - all_begin); };
  for (std::size_t i = 0; i < figures; ++i) {
    const double h = static_cast<double>(n - 1) * points[i];
    const double j = std::floor(h);
    const auto lo = static_cast<std::size_t>(j);
    rank_plan::figure& f = plan.figures[i];
    f.fraction = h - j;
    f.first = place(lo);
    if (lo + 1 < n && f.fraction > 0.0) f.second = place(lo + 1);
    if (positions[i].low >= 0) f.low = place(static_cast<std::size_t>(positions[i].low));
    if (positions[i].high < static_cast<std::int64_t>(n)) f.high = place(static_cast<std::size_t>(positions[i].high));
  }
  return plan;
}

}  // namespace

struct summary_scratch::space {
  interval_cache intervals;
  rank_plan last_plan;  // the cells of a run mostly share one draw count
  std::vector<std::uint32_t> keys32, spare32;
  std::vector<std::uint64_t> keys64, spare64;
  std::vector<std::uint16_t> buckets;
  std::vector<std::uint32_t> found;

  const rank_plan& plan_for(std::size_t n) {
    if (last_plan.n != n) last_plan = plan_ranks(n, intervals, default_points);
    return last_plan;
  }
  // The asked percentiles, and their plans three at a time for `asked_n` draws.
  std::vector<double> asked;
  std::size_t asked_n = 0;
  std::vector<rank_plan> asked_plans;
  const std::vector<rank_plan>& asked_plans_for(std::size_t n) {
    if (asked_n != n || asked_plans.empty()) {
      asked_plans.clear();
      for (std::size_t i = 0; i < asked.size(); i += 3)
        asked_plans.push_back(
            plan_ranks(n, intervals, std::span(asked).subspan(i, std::min<std::size_t>(3, asked.size() - i))));
      asked_n = n;
    }
    return asked_plans;
  }
  template <class Key>
  std::vector<Key>& keys() noexcept {
    if constexpr (sizeof(Key) == 4) return keys32;
    else return keys64;
  }
  template <class Key>
  std::vector<Key>& spare() noexcept {
    if constexpr (sizeof(Key) == 4) return spare32;
    else return spare64;
  }
};

summary_scratch::summary_scratch() : space_(std::make_unique<space>()) {}
void summary_scratch::ask(std::span<const double> fractions) {
  space_->asked.assign(fractions.begin(), fractions.end());
  space_->asked_plans.clear();
}
summary_scratch::~summary_scratch() = default;
summary_scratch::summary_scratch(summary_scratch&&) noexcept = default;
summary_scratch& summary_scratch::operator=(summary_scratch&&) noexcept = default;

namespace {

template <class T>
spread_summary summarize_by_keys(std::span<T> values, double mean, double mean_se, summary_scratch::space& scratch) {
  using Key = key_of_t<T>;
  const std::size_t n = values.size();
  spread_summary s;
  s.mean = mean;
  s.mean_se = mean_se;
  const rank_plan& plan = scratch.plan_for(n);

  std::vector<Key>& keys = scratch.keys<Key>();
  std::vector<Key>& spare = scratch.spare<Key>();
  std::vector<std::uint16_t>& buckets = scratch.buckets;
  keys.resize(n);
  spare.resize(n);
  buckets.resize(n);
  const std::span<const T> draws(values.data(), n);
  const std::span<Key> all_keys(keys.data(), n);
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The figures of one plan; the keys are formed anew, as a selection
  // reorders them.
  const auto figures_of = [&](const rank_plan& p, std::size_t count, const auto& put) {
    const auto range = keys_of(draws, all_keys);
    s.non_finite = range.non_finite;
    std::array<Key, most_ranks> found{};
    const std::span<const std::size_t> wanted_ranks(p.ranks.data(), p.wanted);
    const std::span<Key> wanted_keys(found.data(), p.wanted);
    if (!by_value<T>(n, range) ||
        !select_by_value<T>(draws, value_of_key(range.lo), value_of_key(range.hi), all_keys,
                            std::span(spare.data(), n), std::span(buckets.data(), n), wanted_ranks, wanted_keys,
                            scratch.found))
      select_keys<Key>(all_keys, std::span(spare.data(), n), range.lo, range.hi, wanted_ranks, wanted_keys,
                       scratch.found);
    const auto at = [&](int place) { return static_cast<double>(value_of_key(found[static_cast<std::size_t>(place)])); };
    for (std::size_t i = 0; i < count; ++i) {
      const rank_plan::figure& f = p.figures[i];
      put(i, f.second >= 0 ? between(at(f.first), at(f.second), f.fraction) : at(f.first),
          interval{f.low >= 0 ? at(f.low) : -inf, f.high >= 0 ? at(f.high) : inf});
    }
  };
  double* out[3] = {&s.p2_5, &s.p50, &s.p97_5};
  interval* ci[3] = {&s.p2_5_ci, &s.p50_ci, &s.p97_5_ci};
  figures_of(plan, 3, [&](std::size_t i, double value, interval in) {
    *out[i] = value;
    *ci[i] = in;
  });
  if (!scratch.asked.empty()) {
    s.asked.resize(scratch.asked.size());
    const std::vector<rank_plan>& plans = scratch.asked_plans_for(n);
    for (std::size_t j = 0; j < plans.size(); ++j)
      figures_of(plans[j], std::min<std::size_t>(3, scratch.asked.size() - 3 * j),
                 [&](std::size_t i, double value, interval in) { s.asked[3 * j + i] = {value, in}; });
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
  summary_scratch scratch;
  return summarize_by_keys<float>(values, mean, standard_error_of<float>(values, mean), scratch.held());
}
spread_summary summarize(std::span<float> values, double mean, double mean_se) {
  summary_scratch scratch;
  return summarize(values, mean, mean_se, scratch);
}
spread_summary summarize(std::span<double> values, double mean, double mean_se) {
  summary_scratch scratch;
  return summarize(values, mean, mean_se, scratch);
}
spread_summary summarize(std::span<double> values) {
  summary_scratch scratch;
  return summarize(values, scratch);
}
spread_summary summarize(std::span<float> values, double mean, double mean_se, summary_scratch& scratch) {
  return summarize_by_keys<float>(values, mean, mean_se, scratch.held());
}
spread_summary summarize(std::span<double> values, double mean, double mean_se, summary_scratch& scratch) {
  return summarize_by_keys<double>(values, mean, mean_se, scratch.held());
}
spread_summary summarize(std::span<double> values, summary_scratch& scratch) {
  const double mean = mean_of<double>(values);
  return summarize_by_keys<double>(values, mean, standard_error_of<double>(values, mean), scratch.held());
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
