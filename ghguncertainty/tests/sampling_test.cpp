// The random streams and the four distributions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "ghguncertainty/sampling.hpp"

namespace {

using namespace ghguncertainty;

TEST(Sampling, NormalQuantileAgreesWithPublishedValues) {
  // Points where the normal table is known to many digits.
  EXPECT_EQ(normal_quantile(0.5), 0.0);
  EXPECT_NEAR(normal_quantile(0.975), 1.959963984540054, 1e-15);
  EXPECT_NEAR(normal_quantile(0.025), -1.959963984540054, 1e-15);
  EXPECT_NEAR(normal_quantile(0.8413447460685429), 1.0, 1e-14);     // Phi(1)
  EXPECT_NEAR(normal_quantile(2.866515718791939e-07), -5.0, 1e-9);  // Phi(-5), the tail branch
}

TEST(Sampling, StreamsDependOnSeedAndDrawOnly) {
  draw_stream a(7, 3), b(7, 3), c(7, 4), d(8, 3);
  for (int i = 0; i < 5; ++i) {
    const double x = a.next_uniform();
    EXPECT_EQ(x, b.next_uniform());
    EXPECT_NE(x, c.next_uniform());
    EXPECT_NE(x, d.next_uniform());
    EXPECT_GT(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
}

// The state whose 53 bits are all ones: (2^53 - 1 + 0.5) / 2^53 rounds to 1,
// whose normal quantile is not a number. It is the first number of draw 0 at
// this seed.
TEST(Sampling, TheLargestStateStaysBelowOne) {
  draw_stream s(18040053735831764430ULL, 0);
  const double u = s.next_uniform();
  EXPECT_EQ(u, std::nextafter(1.0, 0.0));
  const double m = multiplier({distribution_kind::normal, 10, 10}, u);
  EXPECT_TRUE(std::isfinite(m));
  EXPECT_NEAR(m, 1.0 + 8.2 * 0.1 / 1.96, 0.01);  // 8.2 standard deviations up: far out, but a number
}

TEST(Sampling, AZeroRangeGivesExactlyOneEverywhere) {
  for (const auto kind : {distribution_kind::normal, distribution_kind::lognormal, distribution_kind::uniform,
                          distribution_kind::triangular}) {
    const distribution d{kind, 0.0, 0.0};
    for (const double u : {1e-16, 0.025, 0.3, 0.5, 0.9, 1.0 - 1e-16}) EXPECT_EQ(multiplier(d, u), 1.0) << u;
  }
}

// The stated range is the distribution's own 2.5 % and 97.5 % points.
TEST(Sampling, TheRangeIsTheCentral95PerCent) {
  struct the_case {
    distribution d;
    double low, high, median;
  };
  const the_case cases[] = {
      {{distribution_kind::normal, 10, 10}, 0.9, 1.1, 1.0},
      {{distribution_kind::uniform, 10, 10}, 0.9, 1.1, 1.0},
      {{distribution_kind::triangular, 10, 10}, 0.9, 1.1, 1.0},
      {{distribution_kind::lognormal, 20, 30}, 0.8, 1.3, std::sqrt(0.8 * 1.3)},
  };
  for (const the_case& c : cases) {
    EXPECT_NEAR(multiplier(c.d, 0.025), c.low, 1e-12);
    EXPECT_NEAR(multiplier(c.d, 0.975), c.high, 1e-12);
    EXPECT_NEAR(multiplier(c.d, 0.5), c.median, 1e-12);
  }
  // Beyond the range there is weight: the uniform's ends lie 1/0.95 of the way out.
  EXPECT_NEAR(multiplier({distribution_kind::uniform, 10, 10}, 1e-12), 1.0 - 0.1 / 0.95, 1e-9);
}

// The three-point distributions and the mean-preserving lognormal against
// quantiles worked out by hand from their distribution functions.
TEST(Sampling, ThreePointsAndTheMeanPreservingLognormalAtKnownQuantiles) {
  distribution tri{distribution_kind::triangular};
  tri.three_point = true;
  tri.minimum_percent = -20;
  tri.most_likely_percent = 0;
  tri.maximum_percent = 40;
  // F(x) = (x - 0.8)^2 / (0.6 x 0.2) up to the mode at 1 (F = 1/3), then
  // 1 - (1.4 - x)^2 / (0.6 x 0.4): not the mirror image a symmetric
  // triangle or swapped feet would give.
  EXPECT_NEAR(multiplier(tri, 0.1), 0.8 + std::sqrt(0.1 * 0.6 * 0.2), 1e-12);
  EXPECT_NEAR(multiplier(tri, 1.0 / 3.0), 1.0, 1e-12);
  // Between F(mode) and 1/2: the upper branch (1.020527), not the lower one
  // a split at u = 1/2 would take (1.019089).
  EXPECT_NEAR(multiplier(tri, 0.4), 1.4 - std::sqrt(0.6 * 0.6 * 0.4), 1e-12);
  EXPECT_NEAR(multiplier(tri, 0.5), 1.4 - std::sqrt(0.5 * 0.6 * 0.4), 1e-12);
  EXPECT_NEAR(multiplier(tri, 0.9), 1.4 - std::sqrt(0.1 * 0.6 * 0.4), 1e-12);

  // PERT -10 0 +30: 0.9 + 0.4 X with X ~ Beta(2, 4), whose distribution
  // function is 1 - (1 - x)^5 - 5 x (1 - x)^4.
  distribution pert = tri;
  pert.kind = distribution_kind::pert;
  pert.minimum_percent = -10;
  pert.maximum_percent = 30;
  for (const double x : {0.01, 0.1, 0.2, 0.3, 0.5, 0.8, 0.95}) {
    const double u = 1.0 - std::pow(1.0 - x, 5) - 5.0 * x * std::pow(1.0 - x, 4);
    EXPECT_NEAR(multiplier(pert, u), 0.9 + 0.4 * x, 1e-12) << x;
  }
  // Shapes that are not whole numbers (PERT -20 0 +40: Beta(7/3, 11/3)):
  // the distribution function by Simpson's rule over the density.
  pert.minimum_percent = -20;
  pert.maximum_percent = 40;
  const double a = 7.0 / 3.0;
  const double b = 11.0 / 3.0;
  const double norm = std::tgamma(a + b) / (std::tgamma(a) * std::tgamma(b));
  const auto density = [&](double x) { return norm * std::pow(x, a - 1) * std::pow(1 - x, b - 1); };
  for (const double x : {0.05, 0.25, 0.6, 0.9}) {
    constexpr int steps = 20000;  // x^(4/3) at 0 slows Simpson down to about h^2.3
    double sum = density(0.0) + density(x);
    for (int i = 1; i < steps; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * density(x * i / steps);
    const double u = sum * x / steps / 3.0;
    EXPECT_NEAR(multiplier(pert, u), 0.8 + 0.6 * x, 1e-8) << x;
  }

  // lognormal -50 +100: sigma = ln 4 / (2 x 1.96); by default the median is
  // sqrt(0.5 x 2) = 1, with mean the mean is 1 and the median exp(-sigma^2/2).
  distribution logn{distribution_kind::lognormal, 50, 100};
  const double sigma = std::log(4.0) / (2 * 1.959963984540054);
  EXPECT_NEAR(multiplier(logn, 0.5), 1.0, 1e-15);
  logn.mean_at_value = true;
  EXPECT_NEAR(multiplier(logn, 0.5), std::exp(-sigma * sigma / 2), 1e-15);
  EXPECT_NEAR(multiplier(logn, 0.975), std::exp(-sigma * sigma / 2) * 2.0, 1e-12);
  EXPECT_NEAR(multiplier(logn, 0.025), std::exp(-sigma * sigma / 2) * 0.5, 1e-12);
}

// Cut at zero: uniform 190 runs over -1 .. 3; above zero, over 0 .. 3.
TEST(Sampling, ATruncatedDistributionIsDrawnAboveZeroOnly) {
  distribution d{distribution_kind::uniform, 190, 190};
  EXPECT_TRUE(reaches_zero(d));
  EXPECT_NEAR(probability_below_zero(d), 0.25, 1e-15);
  d.truncated_at_zero = true;
  for (const double u : {1e-12, 0.1, 0.5, 0.9}) EXPECT_NEAR(multiplier(d, u), 3.0 * u, 1e-12) << u;
  // A normal that reaches zero only deep in its tail keeps its body.
  distribution n{distribution_kind::normal, 30, 30};
  EXPECT_TRUE(reaches_zero(n));
  EXPECT_NEAR(probability_below_zero(n), 0.5 * std::erfc(1.959963984540054 / 0.3 / std::sqrt(2.0)), 1e-22);
  n.truncated_at_zero = true;
  EXPECT_GE(multiplier(n, smallest_uniform), 0.0);
  EXPECT_NEAR(multiplier(n, 0.975), 1.3, 1e-9);
  EXPECT_FALSE(reaches_zero({distribution_kind::normal, 23, 23}));
  EXPECT_FALSE(reaches_zero({distribution_kind::lognormal, 99, 500}));
}

// More draws than one piece of work takes (1024), so that the draws of the
// later pieces count too.
TEST(Sampling, ALatinHypercubePutsOneDrawInEachStratumOfEveryGroup) {
  constexpr std::size_t groups = 3;
  constexpr std::size_t draws = 2500;
  const std::vector<double> u = latin_hypercube_uniforms(groups, 9, draws, 1);
  std::vector<std::size_t> first_order;
  for (std::size_t g = 0; g < groups; ++g) {
    std::vector<std::size_t> strata(draws);
    for (std::size_t d = 0; d < draws; ++d) {
      const double v = u[d * groups + g];
      ASSERT_GT(v, 0.0);
      ASSERT_LT(v, 1.0);
      strata[d] = static_cast<std::size_t>(v * draws);
    }
    if (g == 0) first_order = strata;
    else EXPECT_NE(strata, first_order) << g;  // each group its own order
    std::sort(strata.begin(), strata.end());
    for (std::size_t s = 0; s < draws; ++s) ASSERT_EQ(strata[s], s) << g;
  }
  // Within its stratum each draw takes its own stream's numbers, a group
  // each, whichever piece of work it falls in.
  for (std::size_t d = 0; d < draws; ++d) {
    draw_stream stream(9, d);
    for (std::size_t g = 0; g < groups; ++g) {
      const double in_stratum = u[d * groups + g] * draws - std::floor(u[d * groups + g] * draws);
      ASSERT_NEAR(in_stratum, stream.next_uniform(), 1e-9) << d << " " << g;
    }
  }
  EXPECT_EQ(latin_hypercube_uniforms(groups, 9, draws, 6), u);
  EXPECT_NE(latin_hypercube_uniforms(groups, 10, draws, 1), u);
}

TEST(Sampling, EachGroupTakesTheNextUniformOfItsDrawsStream) {
  std::vector<group> groups(3);
  groups[0].spread = {distribution_kind::uniform, 50, 50};
  groups[1].spread = {distribution_kind::normal, 0, 0};
  groups[2].spread = {distribution_kind::uniform, 50, 50};
  std::vector<float> m;
  draw_multipliers(groups, 99, 12, m);
  draw_stream s(99, 12);
  const double u0 = s.next_uniform();
  s.next_uniform();
  const double u2 = s.next_uniform();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0], static_cast<float>(multiplier(groups[0].spread, u0)));
  EXPECT_EQ(m[1], 1.0f);
  EXPECT_EQ(m[2], static_cast<float>(multiplier(groups[2].spread, u2)));
}

}  // namespace
