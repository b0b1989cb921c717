// Means, percentiles by linear interpolation of order statistics, ranks and
// Spearman's rho.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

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
  EXPECT_TRUE(std::isnan(s.p97_5));  // between inf and NaN
  std::vector<float> w{1, 2, inff, 3, 4};  // (N-1) 0.975 = 3.9: between 4 and inf
  EXPECT_EQ(summarize(w).p97_5, inf);
}

// The floats' percentiles (found by their bits) against the doubles' (found
// by comparisons) on the same draws: sizes past the small-sort cutoff, with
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
      const spread_summary want = summarize(std::span<double>(d));
      mean_sum m(static_cast<double>(f[0]));
      for (const float v : f) m.add(static_cast<double>(v));
      std::vector<float> g = f;
      for (const spread_summary got : {summarize(std::span<float>(f)), summarize(std::span<float>(g), m.mean(n))}) {
        const auto same = [](double a, double b) { return !(a < b) && !(b < a) && std::isnan(a) == std::isnan(b); };
        EXPECT_TRUE(same(got.mean, want.mean)) << got.mean << " " << want.mean;
        EXPECT_TRUE(same(got.p2_5, want.p2_5)) << got.p2_5 << " " << want.p2_5;
        EXPECT_TRUE(same(got.p50, want.p50)) << got.p50 << " " << want.p50;
        EXPECT_TRUE(same(got.p97_5, want.p97_5)) << got.p97_5 << " " << want.p97_5;
      }
    }
  }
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
