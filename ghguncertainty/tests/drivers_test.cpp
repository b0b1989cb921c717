// Drivers of a result measured over the draws: ranked by the size of their
// effect, whichever its sign.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "ghguncertainty/drivers.hpp"

namespace {

using namespace ghguncertainty;

// y = sum of c_g m_g over three independent uniform multipliers: the
// variance shares are c_g^2 / sum c^2, so the order is that of |c_g|.
// Each row has a strongly negative coefficient among weaker positive ones
// (or a negative one among stronger positive ones): ordering by the signed
// coefficient, or by the signed rank correlation, puts them elsewhere.
TEST(Drivers, RankedByTheSizeOfTheirEffectWhateverItsSign) {
  struct the_case {
    std::array<double, 3> coefficients;
    std::array<std::size_t, 3> order;  // groups, largest share first
  };
  const the_case cases[] = {
      {{1.0, -3.0, 2.0}, {1, 2, 0}},
      {{0.5, 1.0, -4.0}, {2, 1, 0}},
      {{-0.5, 2.0, -1.5}, {1, 2, 0}},
  };
  constexpr std::size_t groups = 3;
  constexpr std::size_t draws = 2000;
  std::mt19937 bits(2024);
  std::vector<float> multipliers(draws * groups);
  for (float& m : multipliers) m = 0.9f + 0.2f * static_cast<float>(bits() >> 8) / 16777216.0f;
  const driver_basis basis(multipliers, groups, 1);
  const std::vector<bool> reaches(groups, true);
  for (const the_case& c : cases) {
    std::vector<double> result(draws);
    for (std::size_t d = 0; d < draws; ++d)
      for (std::size_t g = 0; g < groups; ++g)
        result[d] += c.coefficients[g] * static_cast<double>(multipliers[d * groups + g]);
    const driver_set set = basis.drivers_of(result, reaches);
    ASSERT_EQ(set.drivers.size(), groups);
    for (std::size_t i = 0; i < groups; ++i) {
      EXPECT_EQ(set.drivers[i].group, c.order[i]) << "place " << i << " of " << c.coefficients[0] << ", "
                                                  << c.coefficients[1] << ", " << c.coefficients[2];
      // The sign is kept in the measures themselves.
      EXPECT_EQ(set.drivers[i].src < 0, c.coefficients[c.order[i]] < 0) << i;
    }
  }
}

// Two groups and a result they explain in part, the rest noise from outside
// the groups. The textbook measures of two standardized inputs, from the
// correlations r1, r2 of each with the result and r12 of the two:
// b1 = (r1 - r12 r2) / (1 - r12^2), R^2 = b1 r1 + b2 r2, and
// se_i^2 = (1 - R^2) / (N - 3) / (1 - r12^2).
struct two_inputs {
  double b1 = 0.0, b2 = 0.0, r2 = 0.0, se1 = 0.0, se2 = 0.0;
};

double correlation_of(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double mx = 0.0, my = 0.0;
  for (std::size_t d = 0; d < x.size(); ++d) mx += x[d] / n, my += y[d] / n;
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (std::size_t d = 0; d < x.size(); ++d) {
    sxy += (x[d] - mx) * (y[d] - my);
    sxx += (x[d] - mx) * (x[d] - mx);
    syy += (y[d] - my) * (y[d] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

two_inputs textbook(const std::vector<double>& x1, const std::vector<double>& x2, const std::vector<double>& y) {
  const double r1 = correlation_of(x1, y);
  const double r2 = correlation_of(x2, y);
  const double r12 = correlation_of(x1, x2);
  two_inputs t;
  t.b1 = (r1 - r12 * r2) / (1.0 - r12 * r12);
  t.b2 = (r2 - r12 * r1) / (1.0 - r12 * r12);
  t.r2 = t.b1 * r1 + t.b2 * r2;
  const double n = static_cast<double>(y.size());
  t.se1 = t.se2 = std::sqrt((1.0 - t.r2) / (n - 3.0) / (1.0 - r12 * r12));
  return t;
}

std::vector<double> ranks_of(const std::vector<double>& v) {
  std::vector<std::size_t> order(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
  std::vector<double> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) r[order[i]] = static_cast<double>(i + 1);  // no ties here
  return r;
}

// N draws of two groups, as single-precision multipliers, and each as the
// double it is.
struct two_groups {
  std::vector<float> multipliers;
  std::vector<double> x1, x2;
};

two_groups draw_two(std::size_t n, std::uint32_t seed, double correlated) {
  std::mt19937 bits(seed);
  std::normal_distribution<double> normal;
  two_groups g;
  for (std::size_t d = 0; d < n; ++d) {
    const double z1 = normal(bits);
    const double z2 = correlated * z1 + std::sqrt(1.0 - correlated * correlated) * normal(bits);
    // Skewed, so that the values' correlations are not the ranks'.
    for (const double z : {z1, z2}) g.multipliers.push_back(static_cast<float>(std::exp(0.8 * z)));
    g.x1.push_back(static_cast<double>(g.multipliers[2 * d]));
    g.x2.push_back(static_cast<double>(g.multipliers[2 * d + 1]));
  }
  return g;
}

// A group is within the noise when its src lies within 1.96 standard errors
// of 0, the errors over N - k - 1 degrees of freedom. The second group's
// coefficient is swept from none to well outside the noise: the flag follows
// the textbook's |b2| <= 1.96 se2 at each step, and the sweep passes where a
// single standard error, or N - k degrees of freedom, would flag otherwise.
TEST(Drivers, WithinTheNoiseIsTheNinetyFivePerCentIntervalOverNMinusKMinusOne) {
  for (const std::size_t n : {25u, 60u}) {
    const two_groups g = draw_two(n, 7, 0.3);
    std::mt19937 bits(8);
    std::normal_distribution<double> normal;
    std::vector<double> noise(n);
    for (double& e : noise) e = normal(bits);
    const driver_basis basis(g.multipliers, 2, 1);
    const double z = 1.959963984540054;
    const double fewer = std::sqrt((static_cast<double>(n) - 3.0) / (static_cast<double>(n) - 2.0));
    bool one_error_differs = false;
    bool degrees_differ = false;
    for (int step = 0; step <= 8000; ++step) {
      const double c = step / 8000.0;
      std::vector<double> y(n);
      for (std::size_t d = 0; d < n; ++d) y[d] = g.x1[d] + c * g.x2[d] + 0.3 * noise[d];
      const two_inputs t = textbook(g.x1, g.x2, y);
      const double ratio = std::fabs(t.b2) / t.se2;
      if (std::fabs(ratio - z) < 1e-9 || t.b2 * t.b2 < 1e-6) continue;  // on the edge, or too small to judge
      one_error_differs = one_error_differs || (ratio > 1.0 && ratio <= z);
      degrees_differ = degrees_differ || (ratio <= z && ratio > z * fewer);
      const driver_set set = basis.drivers_of(y, {true, true});
      const driver& second = set.drivers[0].group == 1 ? set.drivers[0] : set.drivers[1];
      ASSERT_EQ(second.group, 1u);
      ASSERT_NEAR(second.src, t.b2, 1e-9);
      ASSERT_EQ(second.within_noise, ratio <= z) << n << " draws, c = " << c << ": " << ratio << " errors";
    }
    EXPECT_TRUE(one_error_differs) << n;
    EXPECT_TRUE(degrees_differ) << n;
  }
}

// With correlated groups the regression on ranks takes the ranks' own
// correlations, among the groups as with the result: srrc and the rank R^2
// are the textbook measures of the ranks, src and R^2 those of the values.
TEST(Drivers, TheRankRegressionTakesTheRanksCorrelations) {
  constexpr std::size_t n = 500;
  const two_groups g = draw_two(n, 3, 0.8);
  std::vector<double> y(n);
  for (std::size_t d = 0; d < n; ++d) y[d] = std::log(g.x1[d]) - 0.5 * g.x2[d] * g.x2[d];
  const driver_set set = driver_basis(g.multipliers, 2, 2).drivers_of(y, {true, true});
  const two_inputs values = textbook(g.x1, g.x2, y);
  const two_inputs by_rank = textbook(ranks_of(g.x1), ranks_of(g.x2), ranks_of(y));
  // The two kinds of correlation between the groups differ enough to tell.
  ASSERT_GT(std::fabs(correlation_of(g.x1, g.x2) - correlation_of(ranks_of(g.x1), ranks_of(g.x2))), 0.02);
  EXPECT_NEAR(set.r2, values.r2, 1e-9);
  EXPECT_NEAR(set.rank_r2, by_rank.r2, 1e-9);
  for (const driver& d : set.drivers) {
    EXPECT_NEAR(d.src, d.group == 0 ? values.b1 : values.b2, 1e-9) << d.group;
    EXPECT_NEAR(d.srrc, d.group == 0 ? by_rank.b1 : by_rank.b2, 1e-9) << d.group;
  }
}

}  // namespace
