// Means, percentiles by linear interpolation of order statistics, ranks and
// Spearman's rho.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ghguncertainty/convergence.hpp"
#include "ghguncertainty/sampling.hpp"
#include "ghguncertainty/statistics.hpp"

namespace {

using namespace ghguncertainty;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr float inff = std::numeric_limits<float>::infinity();
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

TEST(Statistics, PercentilesInterpolateBetweenOrderStatistics) {
  // Unsorted on purpose. (N - 1) p = 0.1, 2, 3.9.
  std::vector<float> v{5, 1, 4, 2, 3};
  const spread_summary s = summarize(v);
  EXPECT_DOUBLE_EQ(s.mean, 3.0);
  EXPECT_DOUBLE_EQ(s.p2_5, 1.1);
  EXPECT_EQ(s.p50, 3.0);
  EXPECT_DOUBLE_EQ(s.p97_5, 4.9);

  std::vector<double> even{10, 40, 20, 30};  // median halfway between 20 and 30
  EXPECT_EQ(summarize(even).p50, 25.0);
  std::vector<double> one{7.5};
  const spread_summary single = summarize(one);
  EXPECT_EQ(single.p2_5, 7.5);
  EXPECT_EQ(single.p97_5, 7.5);
}

// Percentiles asked beside the three: the same rule of interpolation and
// the same intervals as theirs, any number of them in any order.
TEST(Statistics, AskedPercentilesAreTheOrderStatisticsAsTheThreeAre) {
  std::vector<float> v(1000);
  std::mt19937 random(3);
  std::normal_distribution<float> normal(10.0f, 2.0f);
  for (float& x : v) x = normal(random);
  std::vector<float> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  const std::vector<double> asked{0.95, 0.05, 0.5, 0.001, 0.975, 0.025, 0.3333};
  summary_scratch scratch;
  scratch.ask(asked);
  for (int twice = 0; twice < 2; ++twice) {  // the plans kept for the next summary
    std::vector<float> copy = v;
    const spread_summary s = summarize(copy, 0.0, 0.0, scratch);
    ASSERT_EQ(s.asked.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
      const double h = 999.0 * asked[i];
      const auto j = static_cast<std::size_t>(std::floor(h));
      const auto lo = static_cast<double>(sorted[j]);
      const auto hi = static_cast<double>(sorted[j + 1]);
      EXPECT_EQ(s.asked[i].value, h - std::floor(h) > 0 ? lo + (h - std::floor(h)) * (hi - lo) : lo) << asked[i];
      const interval_positions at = order_statistic_interval(1000, asked[i]);
      EXPECT_EQ(s.asked[i].ci.low, at.low >= 0 ? static_cast<double>(sorted[static_cast<std::size_t>(at.low)]) : -inf) << asked[i];
      EXPECT_EQ(s.asked[i].ci.high, at.high < 1000 ? static_cast<double>(sorted[static_cast<std::size_t>(at.high)]) : inf) << asked[i];
    }
    EXPECT_EQ(s.asked[2].value, s.p50);
    EXPECT_EQ(s.asked[4].value, s.p97_5);
    EXPECT_EQ(s.asked[5].ci.low, s.p2_5_ci.low);
    EXPECT_EQ(s.asked[5].ci.high, s.p2_5_ci.high);
  }
  // Without asking, none; a summary of other draws counts gets its own plans.
  std::vector<float> few{3, 1, 2};
  EXPECT_TRUE(summarize(few).asked.empty());
  const spread_summary s3 = summarize(few, 0.0, 0.0, scratch);
  ASSERT_EQ(s3.asked.size(), asked.size());
  EXPECT_FLOAT_EQ(static_cast<float>(s3.asked[0].value), 2.9f);  // 2 x 0.95 = 1.9
  EXPECT_EQ(s3.asked[1].ci.low, -inf);
}

TEST(Statistics, EqualValuesGiveThemselvesExactly) {
  // A double that N copies of would not sum exactly.
  std::vector<double> v(1001, 0.1 + 1e9);
  const spread_summary s = summarize(v);
  EXPECT_EQ(s.mean, 0.1 + 1e9);
  EXPECT_EQ(s.p2_5, 0.1 + 1e9);
  EXPECT_EQ(s.p50, 0.1 + 1e9);
  EXPECT_EQ(s.p97_5, 0.1 + 1e9);
  std::vector<float> infinite(10, -inff);
  const spread_summary t = summarize(infinite);
  EXPECT_EQ(t.mean, -inf);
  EXPECT_EQ(t.p50, -inf);
}

TEST(Statistics, NotANumberSortsLastAndInfinitiesWin) {
  std::vector<float> v{1, 2, 3, nanf, inff};  // sorted: 1 2 3 inf NaN
  const spread_summary s = summarize(v);
  EXPECT_TRUE(std::isnan(s.mean));
  EXPECT_EQ(s.p50, 3.0);
  EXPECT_TRUE(std::isnan(s.p97_5));        // between inf and NaN
  std::vector<float> w{1, 2, inff, 3, 4};  // (N-1) 0.975 = 3.9: between 4 and inf
  EXPECT_EQ(summarize(w).p97_5, inf);
  // Counted: NaN and both infinities, not the largest finite value.
  EXPECT_EQ(s.non_finite, 2u);
  std::vector<double> x{-inf, 1.7976931348623157e308, 0.0, std::nan(""), 5.0};
  EXPECT_EQ(summarize(x).non_finite, 2u);
  EXPECT_EQ(summarize(w).non_finite, 1u);
}

// The order statistics of the intervals, against the binomial distribution
// summed exactly (by Python's exact binomial coefficients).
TEST(Statistics, ConfidenceIntervalsAreTheBinomialsOrderStatistics) {
  const struct {
    std::uint64_t n;
    double p;
    std::int64_t low, high;
  } cases[] = {
      // clang-format off
      {1000, 0.975, 964, 984}, {1000, 0.025, 15, 35}, {1000, 0.5, 468, 531},
      {100, 0.5, 39, 60},      {20, 0.025, -1, 2},    {1, 0.5, -1, 1},
      // clang-format on
  };
  for (const auto& c : cases) {
    const interval_positions i = order_statistic_interval(c.n, c.p);
    EXPECT_EQ(i.low, c.low) << c.n << " " << c.p;
    EXPECT_EQ(i.high, c.high) << c.n << " " << c.p;
  }
  // 100 million draws: some 1561 draws either side of the 2.5 % point.
  const interval_positions big = order_statistic_interval(100'000'000, 0.025);
  EXPECT_NEAR(static_cast<double>(big.low), 2.5e6 - 1.96 * 1561.2, 3);
  EXPECT_NEAR(static_cast<double>(big.high), 2.5e6 + 1.96 * 1561.2, 3);

  std::vector<double> v(1000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>((i * 7919) % 1000);  // 0 .. 999 shuffled
  const spread_summary s = summarize(v);
  EXPECT_EQ(s.p97_5_ci.low, 964.0);
  EXPECT_EQ(s.p97_5_ci.high, 984.0);
  EXPECT_EQ(s.p2_5_ci.low, 15.0);
  EXPECT_EQ(s.p50_ci.high, 531.0);
  EXPECT_DOUBLE_EQ(s.p97_5, 974.025);  // the percentile itself unchanged by the extra selections
  EXPECT_DOUBLE_EQ(s.mean_se, std::sqrt((1000.0 * 1000.0 - 1.0) / 12.0 * 1000.0 / 999.0 / 1000.0));
  std::vector<float> few{3, 1, 2};
  const spread_summary f = summarize(std::span<float>(few));
  EXPECT_EQ(f.p2_5_ci.low, -inf);  // three draws cannot bound it
  EXPECT_EQ(f.p97_5_ci.high, inf);
  std::vector<float> one{5};
  EXPECT_TRUE(std::isnan(summarize(std::span<float>(one)).mean_se));
}

// The selected order statistics are those of a full sort, for every size,
// also where the three windows run into each other.
TEST(Statistics, SelectionAgreesWithAFullSort) {
  for (const std::size_t n : {1u, 2u, 3u, 5u, 8u, 13u, 40u, 41u, 200u, 1001u}) {
    std::vector<double> v(n);
    for (std::size_t d = 0; d < n; ++d) v[d] = std::floor(draw_stream(n, d).next_uniform() * 50);  // with ties
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const spread_summary s = summarize(v);
    const auto quantile = [&](double p) {
      const double h = static_cast<double>(n - 1) * p;
      const auto j = static_cast<std::size_t>(std::floor(h));
      return j + 1 < n ? sorted[j] + (h - std::floor(h)) * (sorted[j + 1] - sorted[j]) : sorted[j];
    };
    EXPECT_DOUBLE_EQ(s.p2_5, quantile(0.025)) << n;
    EXPECT_DOUBLE_EQ(s.p50, quantile(0.5)) << n;
    EXPECT_DOUBLE_EQ(s.p97_5, quantile(0.975)) << n;
    const auto bound = [&](std::int64_t at, double none) {
      return at < 0 || at >= static_cast<std::int64_t>(n) ? none : sorted[static_cast<std::size_t>(at)];
    };
    const double points[3] = {0.025, 0.5, 0.975};
    const interval got[3] = {s.p2_5_ci, s.p50_ci, s.p97_5_ci};
    for (int i = 0; i < 3; ++i) {
      const interval_positions at = order_statistic_interval(n, points[i]);
      EXPECT_EQ(got[i].low, bound(at.low, -inf)) << n << " " << points[i];
      EXPECT_EQ(got[i].high, bound(at.high, inf)) << n << " " << points[i];
    }
  }
}

// Over many sets of draws of a known distribution, each interval holds the
// true percentile at about its stated rate. GHG_LONG_TESTS=1 runs 20 times
// as many sets, for a tighter check.
TEST(Statistics, ConfidenceIntervalsCoverTheTruePercentileAtTheirRate) {
  const bool long_run = std::getenv("GHG_LONG_TESTS") != nullptr;
  const int sets = long_run ? 20000 : 1000;
  constexpr std::size_t n = 200;
  const double truth[3] = {0.025, 0.5, 0.975};  // of the uniform on (0, 1)
  int covered[3] = {0, 0, 0};
  std::vector<double> v(n);
  for (int set = 0; set < sets; ++set) {
    for (std::size_t d = 0; d < n; ++d) v[d] = draw_stream(static_cast<std::uint64_t>(set), d).next_uniform();
    const spread_summary s = summarize(v);
    const interval* ci[3] = {&s.p2_5_ci, &s.p50_ci, &s.p97_5_ci};
    for (int i = 0; i < 3; ++i) covered[i] += ci[i]->low <= truth[i] && truth[i] <= ci[i]->high ? 1 : 0;
  }
  // At least 0.95 by construction; at 200 draws exactly P(r <= B < s):
  // 0.9811 for the tails and 0.9600 for the median (binomial sums). The
  // rates may stray some 3.5 of their standard errors.
  const double exact[3] = {0.9811046, 0.9599628, 0.9811046};
  for (int i = 0; i < 3; ++i) {
    const double rate = static_cast<double>(covered[i]) / sets;
    EXPECT_NEAR(rate, exact[i], 3.5 * std::sqrt(exact[i] * (1 - exact[i]) / sets)) << truth[i];
  }
}

TEST(Convergence, TheDrawsThatWouldMakeTheWiderTailIntervalATenth) {
  spread_summary s;
  s.p2_5 = 900;
  s.p97_5 = 1100;  // half-range 100
  s.p2_5_ci = {895, 905};
  s.p97_5_ci = {1090, 1110};  // 20 % of it: four times the draws, and half as much again
  EXPECT_EQ(draws_for_stable_range(s, 1000), 6000u);
  s.p97_5_ci = {1095, 1105.1};  // 10.1 %: 1.0201 x 1.5 x 1000, up to two figures
  EXPECT_EQ(draws_for_stable_range(s, 1000), 1600u);
  s.p97_5_ci = {1095, 1105};
  EXPECT_EQ(draws_for_stable_range(s, 1000), 0u);  // a tenth: stable
  s.p2_5_ci.low = -inf;
  EXPECT_EQ(draws_for_stable_range(s, 100), 4400u);  // no bound yet: 1.5 x 2900
  EXPECT_EQ(draws_for_stable_range(s, 5000), 5001u);
  s.p2_5 = s.p97_5;
  EXPECT_EQ(draws_for_stable_range(s, 100), 0u);  // no spread
}

// The order the percentiles follow, as a plain comparison: NaN above
// everything, -0 just below +0.
template <class T>
bool in_summary_order(T a, T b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  if (a < b) return true;
  return !(b < a) && std::signbit(a) && !std::signbit(b);
}

// The order statistics and the count of values not finite that summarize
// reports, from the draws sorted in that order.
template <class T>
spread_summary order_reference(std::vector<T> v) {
  const std::size_t n = v.size();
  spread_summary s;
  for (const T x : v) s.non_finite += std::isfinite(x) ? 0u : 1u;
  std::sort(v.begin(), v.end(), in_summary_order<T>);
  const auto at = [&](std::size_t j) { return static_cast<double>(v[j]); };
  const auto between = [](double lo, double hi, double f) {
    if (std::isnan(lo) || std::isnan(hi)) return std::numeric_limits<double>::quiet_NaN();
    if (!(lo < hi) && !(hi < lo)) return lo;
    if (std::isinf(lo) && std::isinf(hi)) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(lo)) return lo;
    if (std::isinf(hi)) return hi;
    return lo + f * (hi - lo);
  };
  const double points[3] = {0.025, 0.5, 0.975};
  double* out[3] = {&s.p2_5, &s.p50, &s.p97_5};
  interval* ci[3] = {&s.p2_5_ci, &s.p50_ci, &s.p97_5_ci};
  for (int i = 0; i < 3; ++i) {
    const double h = static_cast<double>(n - 1) * points[i];
    const auto lo = static_cast<std::size_t>(std::floor(h));
    const double f = h - std::floor(h);
    *out[i] = lo + 1 < n && f > 0.0 ? between(at(lo), at(lo + 1), f) : at(lo);
    const interval_positions pos = order_statistic_interval(n, points[i]);
    ci[i]->low = pos.low >= 0 ? at(static_cast<std::size_t>(pos.low)) : -inf;
    ci[i]->high = pos.high < static_cast<std::int64_t>(n) ? at(static_cast<std::size_t>(pos.high)) : inf;
  }
  return s;
}

// What summarize reports, the plain way: the mean and its standard error
// formed as summarize forms them, the order statistics read off the draws
// sorted.
spread_summary sorted_reference(std::vector<double> v) {
  const std::size_t n = v.size();
  spread_summary s = order_reference(v);
  mean_sum m(v[0]);
  for (const double x : v) m.add(x);
  s.mean = m.mean(n);
  s.mean_se = std::numeric_limits<double>::quiet_NaN();
  if (n > 1 && std::isfinite(s.mean)) {
    double squares = 0.0;
    for (const double x : v) squares += (x - s.mean) * (x - s.mean);
    s.mean_se = std::sqrt(squares / static_cast<double>(n - 1) / static_cast<double>(n));
  }
  return s;
}

// The figures of floats and of doubles (their order statistics found by
// their bits) against the draws sorted: sizes past the small-sort cutoff, with
// the mean formed apart or not, and draws that crowd one bucket, span every
// exponent, tie, or hold -0, infinities and NaN.
TEST(Statistics, FloatPercentilesAreTheOrderStatisticsOfAnySpread) {
  std::mt19937 random(5);
  const auto uniform = [&] { return static_cast<float>(random() >> 8) / 16777216.0f; };
  const std::vector<std::pair<const char*, std::function<float(std::size_t)>>> spreads{
      {"workspace-like", [&](std::size_t) { return 1.6e7f + 4e5f * (uniform() - 0.5f); }},
      {"every exponent", [&](std::size_t) { return std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0xff7fffffu); }},
      {"one far outlier", [&](std::size_t d) { return d == 3 ? 3e38f : 1000.0f + uniform(); }},
      {"few values", [&](std::size_t) { return static_cast<float>(random() % 3) - 1.0f; }},
      {"signed zeros", [&](std::size_t) { return (random() & 1) != 0 ? -0.0f : 0.0f; }},
      {"neighbours", [&](std::size_t) { return std::bit_cast<float>(0x4b800000u + static_cast<std::uint32_t>(random() % 40)); }},
      {"specials", [&](std::size_t) {
         const std::uint32_t k = static_cast<std::uint32_t>(random() % 20);
         return k == 0 ? nanf : k == 1 ? inff
                            : k == 2   ? -inff
                            : k == 3   ? -nanf
                                       : uniform() - 0.5f;
       }},
      {"tail of infinities", [&](std::size_t d) { return d % 10 == 0 ? inff : uniform(); }},
  };
  for (const auto& [name, value] : spreads) {
    for (const std::size_t n : {49u, 64u, 200u, 1001u, 4096u, 10007u}) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(n) + " draws");
      std::vector<float> f(n);
      for (std::size_t d = 0; d < n; ++d) f[d] = value(d);
      std::vector<double> d(f.begin(), f.end());
      const spread_summary want = sorted_reference(d);
      mean_sum m(static_cast<double>(f[0]));
      for (const float v : f) m.add(static_cast<double>(v));
      std::vector<float> g = f;
      for (const spread_summary& got :
           {summarize(std::span<float>(f)), summarize(std::span<float>(g), m.mean(n)), summarize(std::span<double>(d))}) {
        const auto same = [](double a, double b) { return !(a < b) && !(b < a) && std::isnan(a) == std::isnan(b); };
        EXPECT_TRUE(same(got.mean, want.mean)) << got.mean << " " << want.mean;
        EXPECT_TRUE(same(got.p2_5, want.p2_5)) << got.p2_5 << " " << want.p2_5;
        EXPECT_TRUE(same(got.p50, want.p50)) << got.p50 << " " << want.p50;
        EXPECT_TRUE(same(got.p97_5, want.p97_5)) << got.p97_5 << " " << want.p97_5;
        EXPECT_EQ(got.non_finite, want.non_finite);
        EXPECT_TRUE(same(got.mean_se, want.mean_se)) << got.mean_se << " " << want.mean_se;
        for (const auto& [got_ci, want_ci] : {std::pair{got.p2_5_ci, want.p2_5_ci}, std::pair{got.p50_ci, want.p50_ci},
                                              std::pair{got.p97_5_ci, want.p97_5_ci}}) {
          EXPECT_TRUE(same(got_ci.low, want_ci.low)) << got_ci.low << " " << want_ci.low;
          EXPECT_TRUE(same(got_ci.high, want_ci.high)) << got_ci.high << " " << want_ci.high;
        }
      }
    }
  }
}

// Sets of draws that a selection by buckets may get wrong: both signs
// around 0 (as trend changes are), one binade, ranges up to the largest
// finite, ties, signed zeros, subnormals, values not finite, and draws
// crowding the least and the greatest bucket, where a bucket of the value
// that is not monotone, or loses the last bucket, shows.
template <class T>
T unit_draw(std::mt19937_64& random) {
  return static_cast<T>(std::uniform_real_distribution<double>(0.0, 1.0)(random));
}
template <class T>
T random_sign(std::mt19937_64& random) {
  return (random() & 1) != 0 ? T{-1} : T{1};
}

template <class T>
std::vector<std::pair<const char*, std::function<T(std::size_t)>>> adversarial_spreads(std::mt19937_64& random) {
  constexpr T largest = std::numeric_limits<T>::max();
  constexpr T tiniest = std::numeric_limits<T>::denorm_min();
  constexpr T infinity = std::numeric_limits<T>::infinity();
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  return {
      {"trend-like, both signs", [&random](std::size_t) { return static_cast<T>(2.4e7 * std::exp(0.3 * (unit_draw<double>(random) - 0.5)) - 2.4e7); }},
      {"both signs, one far outlier", [&random](std::size_t d) { return d == 1 ? largest / 2 : unit_draw<T>(random) - T{0.5}; }},
      {"one binade", [&random](std::size_t) { return T{1} + unit_draw<T>(random); }},
      {"one binade each side", [&random](std::size_t) { return random_sign<T>(random) * (T{1} + unit_draw<T>(random)); }},
      {"-largest to largest", [&random](std::size_t d) { return d == 0 ? -largest : d == 1 ? largest
                                                                                           : (2 * unit_draw<T>(random) - 1) * largest; }},
      {"half of that range", [&random](std::size_t d) { return d == 0 ? -largest / 4 : (2 * unit_draw<T>(random) - 1) * (largest / 4); }},
      {"all equal", [](std::size_t) { return T{-3.5}; }},
      {"signed zeros", [&random](std::size_t) { return random_sign<T>(random) * T{0}; }},
      {"zeros and the tiniest of both signs", [&random](std::size_t) { return random_sign<T>(random) * (random() % 3 == 0 ? tiniest : T{0}); }},
      {"subnormals of both signs", [&random](std::size_t) { return random_sign<T>(random) * static_cast<T>(random() % 1000) * tiniest; }},
      {"subnormals among ordinary values",
       [&random](std::size_t d) { return d % 3 == 0 ? random_sign<T>(random) * static_cast<T>(random() % 1000) * tiniest : unit_draw<T>(random) - T{0.5}; }},
      {"NaN and infinities among both signs", [&random](std::size_t) {
         const auto k = random() % 16;
         return k == 0   ? nan
                : k == 1 ? -nan
                : k == 2 ? infinity
                : k == 3 ? -infinity
                         : unit_draw<T>(random) - T{0.5};
       }},
      {"heavy ties of both signs", [&random](std::size_t) { return static_cast<T>(static_cast<int>(random() % 5) - 2); }},
      {"crowding both ends", [&random](std::size_t d) {
         const T end = d % 2 == 0 ? T{-1} : T{1};
         return d % 7 == 0 ? unit_draw<T>(random) - T{0.5} : random() % 2 == 0 ? end
                                                                               : std::nextafter(end, T{0});
       }},
      {"integers on bucket edges", [](std::size_t d) { return static_cast<T>(static_cast<int>(d % 2048) - 1024); }},
  };
}

template <class T>
void check_against_sorted_draws() {
  std::mt19937_64 random(11);
  const auto same = [](double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (const auto& [name, value] : adversarial_spreads<T>(random)) {
    for (const std::size_t n : {1u, 2u, 47u, 48u, 49u, 200u, 1000u, 10000u}) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(n) + " draws");
      std::vector<T> v(n);
      for (std::size_t d = 0; d < n; ++d) v[d] = value(d);
      const spread_summary want = order_reference(v);
      const spread_summary got = summarize(std::span<T>(v), 0.0, 0.0);
      EXPECT_EQ(got.non_finite, want.non_finite);
      const std::pair<double, double> figures[9] = {
          {got.p2_5, want.p2_5}, {got.p2_5_ci.low, want.p2_5_ci.low}, {got.p2_5_ci.high, want.p2_5_ci.high}, {got.p50, want.p50}, {got.p50_ci.low, want.p50_ci.low}, {got.p50_ci.high, want.p50_ci.high}, {got.p97_5, want.p97_5}, {got.p97_5_ci.low, want.p97_5_ci.low}, {got.p97_5_ci.high, want.p97_5_ci.high}};
      for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(same(figures[i].first, figures[i].second))
            << "figure " << i << ": " << figures[i].first << " " << figures[i].second;
    }
  }
}

// Every order statistic, to the bit (which zero included), is that of the
// draws sorted, for floats and for doubles.
TEST(Statistics, OrderStatisticsAreThoseOfTheSortedDraws) {
  check_against_sorted_draws<float>();
  check_against_sorted_draws<double>();
}

// Which zero a percentile shows: -0 sorts just below +0, in the sort of a
// few draws and in the selection of many.
TEST(Statistics, NegativeZeroSortsBelowPositiveZero) {
  for (const std::size_t n : {40u, 200u}) {
    std::vector<float> v(n);
    for (std::size_t d = 0; d < n; ++d) v[d] = d % 4 == 3 ? 0.0f : -0.0f;  // three in four are -0
    const spread_summary s = summarize(std::span<float>(v));
    EXPECT_TRUE(std::signbit(s.p2_5)) << n;
    EXPECT_TRUE(std::signbit(s.p50)) << n;
    EXPECT_FALSE(std::signbit(s.p97_5)) << n;
  }
}

TEST(Statistics, RanksAverageTies) {
  const std::vector<double> v{10, 30, 20, 30, 5};
  EXPECT_EQ(ranks(v), (std::vector<double>{2, 4.5, 3, 4.5, 1}));
}

TEST(Statistics, RankCorrelation) {
  const std::vector<double> x{1, 2, 3, 4, 5};
  EXPECT_DOUBLE_EQ(rank_correlation(ranks(x), ranks(std::vector<double>{1, 8, 27, 64, 125})), 1.0);
  EXPECT_DOUBLE_EQ(rank_correlation(ranks(x), ranks(std::vector<double>{9, 7, 5, 3, 1})), -1.0);
  // 1 - 6 sum d^2 / (n (n^2 - 1)) with d = (0, 0, 1, -1, 0): 0.9
  EXPECT_DOUBLE_EQ(rank_correlation(ranks(x), ranks(std::vector<double>{1, 2, 4, 3, 5})), 0.9);
  EXPECT_EQ(rank_correlation(ranks(x), ranks(std::vector<double>{2, 2, 2, 2, 2})), 0.0);  // no spread
}

}  // namespace
