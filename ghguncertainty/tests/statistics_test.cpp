// Means, percentiles by linear interpolation of order statistics, ranks and
// Spearman's rho.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
  // Counted: NaN and both infinities, not the largest finite value.
  EXPECT_EQ(s.non_finite, 2u);
  std::vector<double> x{-inf, 1.7976931348623157e308, 0.0, std::nan(""), 5.0};
  EXPECT_EQ(summarize(x).non_finite, 2u);
  EXPECT_EQ(summarize(w).non_finite, 1u);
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
