/*
 * Checks the yearly accounting on tables of at most three rows, small enough to work out by hand.
 * Comparisons are exact, because the order of rounding is what is tested. The helpers build a
 * table and an annual record, and empty tables, zero production or zero parameters silence the
 * fuels and stages a test leaves out.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "ghgtally/accounting.hpp"

namespace {

using ghgtally::factor_table;
using ghgtally::overall_parameters;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The share is used as already divided by the column total, so column_total stays zero;
// account_year does not read it.
factor_table one_row(float share, float co2, float ch4 = 0.0f, float n2o = 0.0f) {
  factor_table t;
  t.name.resize(1);
  t.share = {share};
  t.co2 = {co2};
  t.ch4 = {ch4};
  t.n2o = {n2o};
  return t;
}

modelio::annual_record record(float a, float b, float c) { return {modelio::text4("2015"), a, b, c}; }

TEST(AccountYear, ConsumptionPerFuelInTheAccountingOrder) {
  // 1.063 x 1000 = 1063 in single precision, x 420, / 1000.
  const auto table = one_row(1.0f, 420.0f);
  // No rows means zero sums, and an excluded share of 0 keeps the whole consumption (1 - 0 = 1).
  const factor_table empty;
  const overall_parameters mid{};
  const auto oil_only = ghgtally::account_year(record(1000, 0, 0), record(0, 0, 0),
                                               {table, empty, empty, mid});
  EXPECT_EQ(bits(oil_only.dnst.co2), bits(446.459991455078125f));
  const auto gas_only = ghgtally::account_year(record(0, 1000, 0), record(0, 0, 0),
                                               {empty, table, empty, mid});
  EXPECT_EQ(gas_only.dnst.co2, 420000.0f);  // neither 1.063 nor the division by 1000
  const auto coal_only = ghgtally::account_year(record(0, 0, 1000), record(0, 0, 0),
                                                {empty, empty, table, mid});
  EXPECT_EQ(coal_only.dnst.co2, 420.0f);
}

TEST(AccountYear, ExcludedShareWeighsOnlyTheDownstreamStage) {
  const auto table = one_row(1.0f, 420.0f, 2.0f, 1.0f);
  overall_parameters mid{};
  mid[0].process_co2 = 2.0f;
  // Keeps 1 - 1 = 0 of the oil downstream, while processing still counts all of it: 1000 x 2 =
  // 2000. The CO2 total is then 100 + 2000 + 0 = 2100.
  mid[0].excluded_share = 1.0f;
  const auto e = ghgtally::account_year(record(1000, 0, 0), record(100, 2, 1), {table, table, table, mid});
  EXPECT_EQ(e.dnst.co2, 0.0f);
  EXPECT_EQ(e.mdst.co2, 2000.0f);
  EXPECT_EQ(e.upst.co2e, 448.0f);  // 100 + 25 x 2 + 298 x 1
  EXPECT_EQ(e.upst.ch4, 2.0f);
  EXPECT_EQ(e.totl.co2, 2100.0f);
}

TEST(AccountYear, TotalsAddSevenTermsNotTheStages) {
  // Each of the seven additions rounds back to 2^24; the stage sums would not.
  overall_parameters mid{};
  for (auto& r : mid) {
    r.process_co2 = 1.0f;
    r.excluded_share = 1.0f;
  }
  const factor_table empty;
  const auto e = ghgtally::account_year(record(1, 1, 1), record(16777216.0f, 0, 0), {empty, empty, empty, mid});
  EXPECT_EQ(e.mdst.co2, 3.0f);
  EXPECT_EQ(e.totl.co2, 16777216.0f);
  // Floats are 2 apart here, so 2^24 + 3 lies midway between 16777218 and 16777220 and rounds to
  // the even one, whereas adding 1 three times never leaves 2^24.
  EXPECT_EQ(e.upst.co2 + e.mdst.co2, 16777220.0f);
}

TEST(AccountYear, RowsAddInTableOrderAndNothingCarriesOver) {
  // Terms 2^24 then 1, 1: in order each 1 is lost; summed the other way round they would not be.
  factor_table t;
  t.name.resize(3);
  t.share = {1.0f, 1.0f, 1.0f};
  t.co2 = {16777216.0f, 1.0f, 1.0f};
  t.ch4 = {0, 0, 0};
  t.n2o = {0, 0, 0};
  const factor_table empty;
  const overall_parameters mid{};
  // Natural gas skips the division by 1000, so with production 1 and share 1 each term equals its
  // factor.
  const auto first = ghgtally::account_year(record(0, 1, 0), record(0, 0, 0), {empty, t, empty, mid});
  const auto second = ghgtally::account_year(record(0, 1, 0), record(0, 0, 0), {empty, t, empty, mid});
  EXPECT_EQ(first.dnst.co2, 16777216.0f);
  EXPECT_EQ(bits(second.dnst.co2), bits(first.dnst.co2));
}

TEST(AccountYear, NonFiniteSharesAndIntensitiesFlowThrough) {
  auto nan_share = one_row(std::nanf(""), 1.0f);
  overall_parameters mid{};
  // Coal production must be nonzero below: 2 x infinity stays infinite, but 0 x infinity would be
  // NaN.
  mid[2].process_ch4 = std::numeric_limits<float>::infinity();
  const factor_table empty;
  const auto e = ghgtally::account_year(record(5, 0, 2), record(0, 0, 0), {nan_share, empty, empty, mid});
  EXPECT_TRUE(std::isnan(e.dnst.co2));
  EXPECT_TRUE(std::isinf(e.mdst.ch4));
  EXPECT_TRUE(std::isinf(e.mdst.co2e));
  EXPECT_TRUE(std::isnan(e.totl.co2));
}

TEST(Co2Equivalent, ProductsRoundBeforeTheSums) {
  EXPECT_EQ(ghgtally::co2_equivalent(100, 2, 1), 448.0f);
  // 25 x 0.1 and 298 x 0.1 each rounded, then added left to right.
  const float ch4 = 25.0f * 0.1f;
  const float n2o = 298.0f * 0.1f;
  // Traced: 16777216 + 2.5 rounds to 16777218, and adding 29.8 gives 16777248.
  EXPECT_EQ(bits(ghgtally::co2_equivalent(16777216.0f, 0.1f, 0.1f)), bits((16777216.0f + ch4) + n2o));
}

}  // namespace
