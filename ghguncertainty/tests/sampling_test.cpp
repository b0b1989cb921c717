// The random streams and the four distributions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ghguncertainty/sampling.hpp"

namespace {

using namespace ghguncertainty;

TEST(Sampling, NormalQuantileAgreesWithPublishedValues) {
  // Points where the normal table is known to many digits.
  EXPECT_EQ(normal_quantile(0.5), 0.0);
  EXPECT_NEAR(normal_quantile(0.975), 1.959963984540054, 1e-15);
  EXPECT_NEAR(normal_quantile(0.025), -1.959963984540054, 1e-15);
  EXPECT_NEAR(normal_quantile(0.8413447460685429), 1.0, 1e-14);   // Phi(1)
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
