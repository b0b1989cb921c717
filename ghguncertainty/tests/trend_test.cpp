// The trends of consecutive years formed side by side (trend_block_of) are,
// to the bit, those formed one year at a time (trend_of): on totals in
// single and in double precision, the base apart or in the same rows,
// whatever the first draw or the base.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ghguncertainty/statistics.hpp"
#include "ghguncertainty/trend.hpp"
#include "ghguncertainty/trend_block.hpp"

namespace {

using namespace ghguncertainty;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// What is odd about a case's totals.
enum class oddity {
  none,
  first_nan,       // the first draw's total of some years NaN: their means summed without a shift
  first_infinite,  // the first draw's total of some years an infinity, of either sign
  first_base_nan,  // the first draw's base NaN: every year's first change and percent NaN
  zero_base,       // a base of 0 in some draws, the first among them: percents infinite, or NaN for a change of 0
};

struct trend_case {
  std::string name;
  std::size_t draws;
  std::size_t width;
  oddity odd;
};

// The years' totals, draw by draw, each row wider than its years (as a
// stretch's cells are): totals[d * stride + y]. The base is year 1, the
// trend's years follow it.
constexpr std::size_t base = 1;
constexpr std::size_t first = base + 1;

template <class T>
struct totals_table {
  std::size_t stride;
  std::vector<T> values;
  std::vector<double> deterministic;  // by year
};

template <class T>
totals_table<T> totals_of(const trend_case& c) {
  const std::size_t years = first + c.width;
  totals_table<T> t{years + 3, {}, std::vector<double>(years)};
  t.values.resize(c.draws * t.stride);
  std::mt19937_64 random(c.draws * 131 + c.width);
  std::lognormal_distribution<double> level(14.0, 0.4);
  std::bernoulli_distribution negative(0.1);
  for (std::size_t d = 0; d < c.draws; ++d)
    for (std::size_t y = 0; y < years; ++y) {
      const double v = level(random);
      t.values[d * t.stride + y] = static_cast<T>(negative(random) ? -v : v);
    }
  for (std::size_t y = 0; y < years; ++y) t.deterministic[y] = std::exp(14.0) * (1.0 + 0.01 * static_cast<double>(y));
  T& base0 = t.values[base];
  switch (c.odd) {
    case oddity::none:
      break;
    case oddity::first_nan:
      for (std::size_t y = first; y < years; y += 2) t.values[y] = static_cast<T>(nan);
      break;
    case oddity::first_infinite:
      for (std::size_t y = first; y < years; ++y) t.values[y] = static_cast<T>(y % 3 == 0 ? -inf : (y % 3 == 1 ? inf : 1.0));
      break;
    case oddity::first_base_nan:
      base0 = static_cast<T>(nan);
      break;
    case oddity::zero_base:
      for (std::size_t d = 0; d < c.draws; d += 3) t.values[d * t.stride + base] = 0;
      t.values[first] = 0;  // the first draw's change of 0 from 0: percent NaN
      t.deterministic[base] = 0;
      break;
  }
  return t;
}

::testing::AssertionResult same_bits(double a, double b, const char* what) {
  if (std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": " << a << " vs " << b;
}

void expect_same(const spread_summary& a, const spread_summary& b, const std::string& where) {
  EXPECT_EQ(a.non_finite, b.non_finite) << where;
  EXPECT_TRUE(same_bits(a.mean, b.mean, "mean")) << where;
  EXPECT_TRUE(same_bits(a.mean_se, b.mean_se, "mean_se")) << where;
  EXPECT_TRUE(same_bits(a.p2_5, b.p2_5, "p2_5")) << where;
  EXPECT_TRUE(same_bits(a.p50, b.p50, "p50")) << where;
  EXPECT_TRUE(same_bits(a.p97_5, b.p97_5, "p97_5")) << where;
  for (const auto& [x, y] : {std::pair{a.p2_5_ci, b.p2_5_ci}, {a.p50_ci, b.p50_ci}, {a.p97_5_ci, b.p97_5_ci}}) {
    EXPECT_TRUE(same_bits(x.low, y.low, "ci low")) << where;
    EXPECT_TRUE(same_bits(x.high, y.high, "ci high")) << where;
  }
  ASSERT_EQ(a.asked.size(), b.asked.size()) << where;
  for (std::size_t i = 0; i < a.asked.size(); ++i) {
    EXPECT_TRUE(same_bits(a.asked[i].value, b.asked[i].value, "asked")) << where << " " << i;
    EXPECT_TRUE(same_bits(a.asked[i].ci.low, b.asked[i].ci.low, "asked ci low")) << where << " " << i;
    EXPECT_TRUE(same_bits(a.asked[i].ci.high, b.asked[i].ci.high, "asked ci high")) << where << " " << i;
  }
}

// With the base apart when `Base` differs from the totals' type (a
// sub-project's: its base totals in double beside single-precision rows),
// else in the same rows (all sub-projects').
// With `gather`, the single-precision rows are gathered into a buffer left
// over from other work, the later passes reading them from there.
template <class Base, class T>
void expect_side_by_side_is_one_at_a_time(const trend_case& c, const std::string& type, bool gather = false) {
  const totals_table<T> t = totals_of<T>(c);
  const auto totals = [&](std::size_t d, std::size_t y) { return static_cast<double>(t.values[d * t.stride + y]); };
  std::vector<Base> apart;
  trend_totals<Base, T> where_block{};
  if constexpr (std::is_same_v<Base, T>) {
    where_block = {t.values.data() + base, t.stride, t.values.data() + first, t.stride};
  } else {
    for (std::size_t d = 0; d < c.draws; ++d) apart.push_back(static_cast<Base>(totals(d, base)));
    where_block = {apart.data(), 1, t.values.data() + first, t.stride};
  }
  const std::vector<double> fractions{0.1, 0.9};
  summary_scratch one_summaries;
  one_summaries.ask(fractions);
  summary_scratch block_summaries;
  block_summaries.ask(fractions);
  std::vector<double> one_scratch;
  // Left over from an earlier block: the block overwrites all it reads.
  std::vector<double> block_scratch(2 * c.draws + 5, 12345.0);

  std::vector<trend_result> block(c.width);
  if constexpr (std::is_same_v<T, float>) {
    std::vector<float> gathered(gather ? trend_block * c.draws : 0, -7.0f);
    trend_block_of(c.draws, base, first, c.width, where_block, t.deterministic, block_scratch, block_summaries, block,
                   gathered);
  } else {
    trend_block_of(c.draws, base, first, c.width, where_block, t.deterministic, block_scratch, block_summaries, block);
  }
  for (std::size_t j = 0; j < c.width; ++j) {
    const std::string where = c.name + " (" + type + "), year " + std::to_string(first + j);
    const trend_result one = trend_of(c.draws, base, first + j, totals, t.deterministic, one_scratch, one_summaries);
    EXPECT_EQ(block[j].year, one.year) << where;
    EXPECT_TRUE(same_bits(block[j].deterministic_change, one.deterministic_change, "deterministic change")) << where;
    EXPECT_TRUE(same_bits(block[j].deterministic_percent, one.deterministic_percent, "deterministic percent"))
        << where;
    expect_same(block[j].change, one.change, where + ", change");
    expect_same(block[j].percent, one.percent, where + ", percent");
  }
}

TEST(TrendBlock, TheSameTrendsAsOneYearAtATime) {
  const std::vector<trend_case> cases{
      {"one draw, one year", 1, 1, oddity::none},
      {"one draw, a full block", 1, trend_block, oddity::none},
      {"two draws, seven years", 2, 7, oddity::none},
      {"37 draws, one year", 37, 1, oddity::none},
      {"37 draws, seven years", 37, 7, oddity::none},
      {"37 draws, a full block", 37, trend_block, oddity::none},
      {"first draw NaN, one year", 37, 1, oddity::first_nan},
      {"first draw NaN, seven years", 37, 7, oddity::first_nan},
      {"first draw NaN, two draws", 2, trend_block, oddity::first_nan},
      {"first draw infinite, seven years", 37, 7, oddity::first_infinite},
      {"first draw infinite, a full block", 37, trend_block, oddity::first_infinite},
      {"first draw infinite, one draw", 1, 7, oddity::first_infinite},
      {"first base NaN, a full block", 37, trend_block, oddity::first_base_nan},
      {"first base NaN, two draws", 2, 1, oddity::first_base_nan},
      {"zero base, one year", 37, 1, oddity::zero_base},
      {"zero base, a full block", 37, trend_block, oddity::zero_base},
      {"zero base, one draw", 1, 7, oddity::zero_base},
  };
  for (const trend_case& c : cases) {
    expect_side_by_side_is_one_at_a_time<double, float>(c, "float, the base apart");
    expect_side_by_side_is_one_at_a_time<double, float>(c, "float, the base apart, gathered", true);
    expect_side_by_side_is_one_at_a_time<float, float>(c, "float");
    expect_side_by_side_is_one_at_a_time<float, float>(c, "float, gathered", true);
    expect_side_by_side_is_one_at_a_time<double, double>(c, "double");
  }
}

}  // namespace
