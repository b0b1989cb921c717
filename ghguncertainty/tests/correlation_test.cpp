// Rank correlations imposed by reordering: each group's values kept, the
// rank correlations asked for reached, the other groups untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ghguncertainty/correlation.hpp"
#include "ghguncertainty/linear_algebra.hpp"
#include "ghguncertainty/sampling.hpp"
#include "ghguncertainty/statistics.hpp"

namespace {

using namespace ghguncertainty;

constexpr std::size_t draws = 5000;

// Four groups of different shapes, drawn independently, draw by draw.
std::vector<group> four_groups() {
  std::vector<group> g(4);
  g[0].spread = {distribution_kind::uniform, 30, 30};
  g[1].spread = {distribution_kind::lognormal, 50, 100};
  g[2].spread = {distribution_kind::normal, 10, 10};
  g[3].spread = {distribution_kind::triangular, 20, 20};
  return g;
}

std::vector<float> independent(const std::vector<group>& groups) {
  std::vector<float> all;
  std::vector<float> one;
  for (std::size_t d = 0; d < draws; ++d) {
    draw_multipliers(groups, 11, d, one);
    all.insert(all.end(), one.begin(), one.end());
  }
  return all;
}

std::vector<double> column(const std::vector<float>& m, std::size_t g) {
  std::vector<double> out(draws);
  for (std::size_t d = 0; d < draws; ++d) out[d] = static_cast<double>(m[d * 4 + g]);
  return out;
}

double spearman(const std::vector<float>& m, std::size_t a, std::size_t b) {
  return rank_correlation(ranks(column(m, a)), ranks(column(m, b)));
}

TEST(Correlation, ReachesTheRankCorrelationsAndKeepsEachGroupsValues) {
  const std::vector<float> before = independent(four_groups());
  std::vector<float> after = before;
  const std::vector<correlation> asked{{0, 1, 0.7, 1}, {1, 3, -0.5, 2}, {0, 3, -0.2, 3}};
  impose_correlations(after, 4, asked, 3);
  // The draws' own correlation is undone first, so each pair comes much
  // closer than a rank correlation's sampling error at 5000 draws (about
  // 0.014): 0.699 for the first, where taking the normal scores'
  // correlation for the rank correlation (no 2 sin(pi rho / 6)) reaches
  // 0.682.
  EXPECT_NEAR(spearman(after, 0, 1), 0.7, 0.006);
  EXPECT_NEAR(spearman(after, 1, 3), -0.5, 0.006);
  EXPECT_NEAR(spearman(after, 0, 3), -0.2, 0.006);
  EXPECT_NEAR(spearman(before, 0, 1), 0.0, 0.05);
  for (const std::size_t g : {0u, 1u, 3u}) {
    std::vector<double> a = column(before, g);
    std::vector<double> b = column(after, g);
    if (g != 0) {
      EXPECT_NE(a, b) << g;  // reordered (the first keeps its order, the others move to it)
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << g;  // the same values
  }
  EXPECT_EQ(column(before, 2), column(after, 2));  // in no correlation: as drawn
}

// At few draws the draws' own rank correlations are far from 0 (about
// 0.1 at 100): the reordering undoes them before it imposes the asked ones.
// Over 40 runs of 100 draws the mean error is 0.019; without the undoing it
// is 0.058.
TEST(Correlation, AtFewDrawsTheDrawsOwnCorrelationIsUndoneFirst) {
  constexpr std::size_t n = 100;
  const std::vector<correlation> asked{{0, 1, 0.7, 1}, {1, 3, -0.5, 2}, {0, 3, -0.2, 3}};
  double error = 0.0;
  int count = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    std::vector<float> m;
    std::vector<float> one;
    for (std::size_t d = 0; d < n; ++d) {
      draw_multipliers(four_groups(), seed, d, one);
      m.insert(m.end(), one.begin(), one.end());
    }
    impose_correlations(m, 4, asked, 2);
    const auto ranks_of = [&](std::size_t g) {
      std::vector<double> v(n);
      for (std::size_t d = 0; d < n; ++d) v[d] = static_cast<double>(m[d * 4 + g]);
      return ranks(v);
    };
    for (const correlation& c : asked) {
      error += std::fabs(rank_correlation(ranks_of(c.first), ranks_of(c.second)) - c.rho);
      ++count;
    }
  }
  EXPECT_LT(error / count, 0.03);
}

TEST(Correlation, TheSameOrderForAnyNumberOfThreads) {
  const std::vector<float> before = independent(four_groups());
  const std::vector<correlation> asked{{0, 1, 0.7, 1}, {2, 3, 0.3, 2}};
  std::vector<float> one = before;
  impose_correlations(one, 4, asked, 1);
  for (const unsigned threads : {2u, 7u}) {
    std::vector<float> many = before;
    impose_correlations(many, 4, asked, threads);
    EXPECT_EQ(many, one) << threads;
  }
}

TEST(Correlation, AFullCorrelationGivesTheSameOrder) {
  std::vector<float> m = independent(four_groups());
  impose_correlations(m, 4, {{0, 2, 1.0, 1}, {1, 3, -1.0, 2}}, 2);
  // Not exactly 1: equal single-precision values share their rank in one group only.
  EXPECT_NEAR(spearman(m, 0, 2), 1.0, 1e-8);
  EXPECT_NEAR(spearman(m, 1, 3), -1.0, 1e-8);
}

// Two or three draws cannot undo the scores' own correlation (singular):
// the scores are taken as they are, and each group still keeps its values.
TEST(Correlation, TooFewDrawsToUndoTheScoresOwnCorrelation) {
  for (const std::size_t n : {2u, 3u}) {
    std::vector<float> m{1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 7.0f, 9.0f, 8.0f, 2.5f, 6.0f, 1.5f, 0.25f};
    m.resize(n * 4);
    const std::vector<float> before = m;
    impose_correlations(m, 4, {{0, 1, 0.5, 1}, {1, 2, 0.5, 2}, {2, 3, 0.5, 3}}, 2);
    for (std::size_t g = 0; g < 4; ++g) {
      std::vector<float> a, b;
      for (std::size_t d = 0; d < n; ++d) {
        a.push_back(before[d * 4 + g]);
        b.push_back(m[d * 4 + g]);
      }
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b) << n << " " << g;
    }
  }
}

TEST(Correlation, ImpossibleSetsNameTheirLines) {
  EXPECT_FALSE(impossible_correlations(4, {{0, 1, 0.9, 1}, {1, 2, 0.9, 2}, {0, 2, 0.7, 3}}).has_value());
  const auto lines = impossible_correlations(4, {{0, 1, 0.9, 4}, {1, 2, 0.9, 2}, {0, 2, -0.9, 9}, {0, 3, 0.0, 7}});
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, (std::vector<long>{2, 4, 7, 9}));
  // Just outside what rank correlations can be (the least eigenvalue of
  // 0.9, 0.9, 0.61 is -0.0001): refused; the scores' matrix is no guide.
  EXPECT_TRUE(impossible_correlations(3, {{0, 1, 0.9, 1}, {1, 2, 0.9, 2}, {0, 2, 0.61, 3}}).has_value());
}

// Sets whose rank correlations can hold together but whose normal scores'
// correlations, 2 sin(pi rho / 6), make no correlation matrix: they run with
// the nearest one, and each rank correlation reached is within sampling
// error of the one asked. The first two are those a user met refused; the
// third lies near the edge (its rank matrix's least eigenvalue 0.0012).
struct repaired_set {
  const char* what;
  std::size_t groups;
  std::vector<correlation> asked;
};

TEST(Correlation, SetsTheScoresCannotHoldRunWithTheNearestMatrix) {
  const std::vector<repaired_set> sets{
      {"three negative", 3, {{0, 1, -0.5, 1}, {0, 2, -0.45, 2}, {1, 2, -0.5, 3}}},
      {"oil, gas, CH4, gas CO2 factor", 4, {{0, 1, 0.8, 4}, {0, 2, -0.5, 5}, {1, 3, 0.3, 6}}},
      {"near the edge", 3, {{0, 1, 0.9, 1}, {1, 2, 0.9, 2}, {0, 2, 0.63, 3}}},
  };
  const double tolerance = 2.0 / std::sqrt(static_cast<double>(draws));
  for (const repaired_set& set : sets) {
    EXPECT_FALSE(impossible_correlations(set.groups, set.asked).has_value()) << set.what;
    std::vector<long> lines;
    for (const correlation& c : set.asked) lines.push_back(c.line);
    EXPECT_EQ(repaired_correlations(set.groups, set.asked), std::vector<std::vector<long>>{lines}) << set.what;
    std::vector<group> groups = four_groups();
    groups.resize(set.groups);
    std::vector<float> m;
    std::vector<float> one;
    for (std::size_t d = 0; d < draws; ++d) {
      draw_multipliers(groups, 5, d, one);
      m.insert(m.end(), one.begin(), one.end());
    }
    impose_correlations(m, set.groups, set.asked, 3);
    const std::vector<double> reached = reached_rank_correlations(m, set.groups, set.asked, 2);
    ASSERT_EQ(reached.size(), set.asked.size());
    for (std::size_t c = 0; c < set.asked.size(); ++c)
      EXPECT_NEAR(reached[c], set.asked[c].rho, tolerance) << set.what << " line " << set.asked[c].line;
  }
  // A group without spread reaches no correlation (none to judge).
  std::vector<float> flat{1.0f, 0.9f, 1.0f, 1.2f, 1.0f, 1.1f};
  const std::vector<double> none = reached_rank_correlations(flat, 2, {{0, 1, 0.5, 1}}, 1);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(std::isnan(none[0]));
  // A set the scores hold needs no repair.
  EXPECT_TRUE(repaired_correlations(4, {{0, 1, 0.7, 1}, {1, 3, -0.5, 2}, {0, 3, -0.2, 3}}).empty());
}

// Higham's (2002) example: the nearest correlation matrix to the tridiagonal
// 2, -1 matrix, as he gives it to four places. The matrix merely scaled to
// a unit diagonal (positive definite already, so no eigenvalue to clip)
// gives -0.5 and 0 in place of -0.8084 and 0.1916.
TEST(LinearAlgebra, TheNearestCorrelationMatrix) {
  square a(4);
  for (std::size_t i = 0; i < 4; ++i) {
    a(i, i) = 2.0;
    if (i + 1 < 4) a(i, i + 1) = a(i + 1, i) = -1.0;
  }
  const square x = nearest_correlation(a);
  const double expected[4][4] = {{1, -0.8084, 0.1916, 0.1068},
                                 {-0.8084, 1, -0.6562, 0.1916},
                                 {0.1916, -0.6562, 1, -0.8084},
                                 {0.1068, 0.1916, -0.8084, 1}};
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) {
      EXPECT_NEAR(x(i, j), expected[i][j], 6e-5) << i << " " << j;
      EXPECT_EQ(x(i, j), x(j, i));
    }
  EXPECT_TRUE(cholesky(x).has_value());
  // A correlation matrix already is its own nearest.
  square c(2);
  c(0, 0) = c(1, 1) = 1.0;
  c(0, 1) = c(1, 0) = 0.3;
  EXPECT_EQ(nearest_correlation(c).at, c.at);
}

// The eigenvalues of a symmetric matrix, and V diag V^T giving it back.
TEST(LinearAlgebra, SymmetricEigenvalues) {
  square a(3);
  const double rows[3][3] = {{1, 0.9, 0.63}, {0.9, 1, 0.9}, {0.63, 0.9, 1}};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) a(i, j) = rows[i][j];
  const eigen_decomposition e = symmetric_eigen(a);
  std::vector<double> values = e.values;
  std::sort(values.begin(), values.end());
  // The middle one is 1 - 0.63; the others solve l^2 - (2 + 0.63) l + 1.63 - 1.62 = 0.
  const double b = 2.63;
  const double root = std::sqrt(b * b - 4.0 * (1.63 - 1.62));
  EXPECT_NEAR(values[0], (b - root) / 2.0, 1e-14);
  EXPECT_NEAR(values[1], 0.37, 1e-14);
  EXPECT_NEAR(values[2], (b + root) / 2.0, 1e-14);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < 3; ++k) s += e.vectors(i, k) * e.values[k] * e.vectors(j, k);
      EXPECT_NEAR(s, a(i, j), 1e-14);
    }
}

}  // namespace
