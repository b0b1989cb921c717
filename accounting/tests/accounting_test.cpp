#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ios>
#include <vector>

#include "accounting/accounting.hpp"

namespace {

using accounting::factor_table;
using accounting::overall_parameters;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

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
  const factor_table empty;
  const overall_parameters mid{};
  const auto oil_only = accounting::account_year(record(1000, 0, 0), record(0, 0, 0),
                                                 {table, empty, empty, mid});
  EXPECT_EQ(bits(oil_only.dnst.co2), bits(446.459991455078125f));
  const auto gas_only = accounting::account_year(record(0, 1000, 0), record(0, 0, 0),
                                                 {empty, table, empty, mid});
  EXPECT_EQ(gas_only.dnst.co2, 420000.0f);  // neither 1.063 nor the division by 1000
  const auto coal_only = accounting::account_year(record(0, 0, 1000), record(0, 0, 0),
                                                  {empty, empty, table, mid});
  EXPECT_EQ(coal_only.dnst.co2, 420.0f);
}

TEST(AccountYear, ExcludedShareWeighsOnlyTheDownstreamStage) {
  const auto table = one_row(1.0f, 420.0f, 2.0f, 1.0f);
  overall_parameters mid{};
  mid[0].process_co2 = 2.0f;
  mid[0].excluded_share = 1.0f;
  const auto e = accounting::account_year(record(1000, 0, 0), record(100, 2, 1), {table, table, table, mid});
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
  const auto e = accounting::account_year(record(1, 1, 1), record(16777216.0f, 0, 0), {empty, empty, empty, mid});
  EXPECT_EQ(e.mdst.co2, 3.0f);
  EXPECT_EQ(e.totl.co2, 16777216.0f);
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
  const auto first = accounting::account_year(record(0, 1, 0), record(0, 0, 0), {empty, t, empty, mid});
  const auto second = accounting::account_year(record(0, 1, 0), record(0, 0, 0), {empty, t, empty, mid});
  EXPECT_EQ(first.dnst.co2, 16777216.0f);
  EXPECT_EQ(bits(second.dnst.co2), bits(first.dnst.co2));
}

// Each shortcut changes a result here: the inputs are chosen so that every
// plausible wrong version of the rule the case names gives other bits.
TEST(AccountYear, EachShortcutChangesAResultHere) {
  const factor_table empty;
  // Oil 1525210, share 0.836, excluded 0.22, factor 0.6817: rules out
  // 1.063 x (P x share), (P x share) x 1.063 last, 1.063 taken in double,
  // lead x (share x (1 - x)), (lead x share) x ((1 - x) x factor), the factor
  // before (1 - x), (1 - x) before the share, lead x share - lead x share x x,
  // factor / 1000 first, x 0.001 for / 1000, / 1000 before the factor, and the
  // whole term in double.
  const auto oil_term = one_row(0.836f, 0.6817f);
  overall_parameters oil_mid{};
  oil_mid[0].excluded_share = 0.22f;
  // Gas 3627.43, share 0.101, excluded 0.83, factor 8.524: the same regroupings
  // without 1.063 and / 1000.
  const auto gas_term = one_row(0.101f, 8.524f);
  overall_parameters gas_mid{};
  gas_mid[1].excluded_share = 0.83f;
  // Coal 893087, share 0.617, excluded 0.71, factor 317.7: the regroupings,
  // factor / 1000 first, x 0.001, / 1000 before the factor, double.
  const auto coal_term = one_row(0.617f, 317.7f);
  overall_parameters coal_mid{};
  coal_mid[2].excluded_share = 0.71f;
  // Production 1, 1, 1 and whole shares make the terms the intensities and
  // factors themselves (oil's x 1.063 / 1000, coal's / 1000). Rules out
  // oil + (gas + coal) and (oil + coal) + gas in both stages; and for the
  // total, the three stage sums added, upstream + (midstream + downstream),
  // downstream terms before midstream ones, upstream last, the seven terms
  // in reverse, and the sum in double.
  const auto oil_sums = one_row(1.0f, 16658100.0f);
  const auto gas_sums = one_row(1.0f, 131219.2f);
  const auto coal_sums = one_row(1.0f, 7131147000.0f);
  overall_parameters sums_mid{};
  sums_mid[0].process_co2 = 540108.5f;
  sums_mid[1].process_co2 = 103974.1f;
  sums_mid[2].process_co2 = 81668160.0f;

  // clang-format off
  const struct {
    const char* name;
    modelio::annual_record production, onsite;
    accounting::national_tables tables;
    accounting::stage_values accounting::year_emissions::*stage;
    float expected;  // that stage's CO2
  } cases[] = {
      {"oil term", record(1525210.0f, 0, 0), record(0, 0, 0), {oil_term, empty, empty, oil_mid},
       &accounting::year_emissions::dnst, 0x1.685a2p+9f},
      {"gas term", record(0, 3627.43f, 0), record(0, 0, 0), {empty, gas_term, empty, gas_mid},
       &accounting::year_emissions::dnst, 0x1.097336p+9f},
      {"coal term", record(0, 0, 893087.0f), record(0, 0, 0), {empty, empty, coal_term, coal_mid},
       &accounting::year_emissions::dnst, 0x1.8ca0fap+15f},
      {"downstream grouping", record(1, 1, 1), record(70178038.0f, 0, 0), {oil_sums, gas_sums, coal_sums, sums_mid},
       &accounting::year_emissions::dnst, 0x1.bc5728p+22f},
      {"midstream grouping", record(1, 1, 1), record(70178038.0f, 0, 0), {oil_sums, gas_sums, coal_sums, sums_mid},
       &accounting::year_emissions::mdst, 0x1.39ff0cp+26f},
      {"seven-term total", record(1, 1, 1), record(70178038.0f, 0, 0), {oil_sums, gas_sums, coal_sums, sums_mid},
       &accounting::year_emissions::totl, 0x1.30bcep+27f},
  };
  // clang-format on
  for (const auto& c : cases) {
    const float got = (accounting::account_year(c.production, c.onsite, c.tables).*c.stage).co2;
    EXPECT_EQ(bits(got), bits(c.expected))
        << c.name << ": " << std::hexfloat << got << " instead of " << c.expected;
  }
}

// Tables of 300, 129 and 7 rows (more than two blocks of terms, lanes left
// over): both copies of the term loop give the bits of adding each row's
// term to its fuel's sum one row after another.
TEST(AccountYear, BothTermLoopsAddEveryRowInTableOrder) {
  std::uint32_t state = 12345;
  const auto next = [&state](float scale) {
    state = state * 1664525u + 1013904223u;
    return scale * static_cast<float>(state >> 8) / 16777216.0f;
  };
  const auto table_of = [&](std::size_t rows) {
    factor_table t;
    t.name.resize(rows);
    for (std::size_t j = 0; j < rows; ++j) {
      t.share.push_back(next(1.0f));
      t.co2.push_back(next(500.0f));
      t.ch4.push_back(next(0.05f));
      t.n2o.push_back(next(0.002f));
    }
    return t;
  };
  const factor_table oil = table_of(300), gas = table_of(129), coal = table_of(7);
  overall_parameters mid{};
  mid[0].excluded_share = 0.1f;
  mid[1].excluded_share = 0.2f;
  mid[2].excluded_share = 0.3f;
  const auto sequential = [](const factor_table& t, float lead, float excluded, bool per_thousand,
                             const std::vector<float>& factor) {
    float sum = 0.0f;
    for (std::size_t j = 0; j < t.rows(); ++j) {
      float term = ((lead * t.share[j]) * (1.0f - excluded)) * factor[j];
      if (per_thousand) term = term / 1000.0f;
      sum = term + sum;
    }
    return sum;
  };
  const bool avx2 = modelio::runs_here(modelio::vector_level::avx2);
  for (const auto& production : {record(28441000.0f, 33815000.0f, 88086000.0f), record(1.5f, 7.25f, 0.125f)}) {
    const auto plain = accounting::account_year(production, record(0, 0, 0), {oil, gas, coal, mid},
                                                modelio::vector_level::plain);
    const float oil_lead = 1.063f * production.value1;
    const auto want = [&](const std::vector<float> factor_table::*gas_factor) {
      return (sequential(oil, oil_lead, 0.1f, true, oil.*gas_factor) +
              sequential(gas, production.value2, 0.2f, false, gas.*gas_factor)) +
             sequential(coal, production.value3, 0.3f, true, coal.*gas_factor);
    };
    EXPECT_EQ(bits(plain.dnst.co2), bits(want(&factor_table::co2)));
    EXPECT_EQ(bits(plain.dnst.ch4), bits(want(&factor_table::ch4)));
    EXPECT_EQ(bits(plain.dnst.n2o), bits(want(&factor_table::n2o)));
    if (!avx2) continue;
    const auto wide = accounting::account_year(production, record(0, 0, 0), {oil, gas, coal, mid},
                                               modelio::vector_level::avx2);
    for (const auto stage : {&accounting::year_emissions::dnst, &accounting::year_emissions::totl}) {
      EXPECT_EQ(bits((wide.*stage).co2e), bits((plain.*stage).co2e));
      EXPECT_EQ(bits((wide.*stage).co2), bits((plain.*stage).co2));
      EXPECT_EQ(bits((wide.*stage).ch4), bits((plain.*stage).ch4));
      EXPECT_EQ(bits((wide.*stage).n2o), bits((plain.*stage).n2o));
    }
  }
  if (!avx2) GTEST_SKIP() << "no AVX2 here: only the plain copy ran";
}

TEST(AccountYear, NonFiniteSharesAndIntensitiesFlowThrough) {
  auto nan_share = one_row(std::nanf(""), 1.0f);
  overall_parameters mid{};
  mid[2].process_ch4 = std::numeric_limits<float>::infinity();
  const factor_table empty;
  const auto e = accounting::account_year(record(5, 0, 2), record(0, 0, 0), {nan_share, empty, empty, mid});
  EXPECT_TRUE(std::isnan(e.dnst.co2));
  EXPECT_TRUE(std::isinf(e.mdst.ch4));
  EXPECT_TRUE(std::isinf(e.mdst.co2e));
  EXPECT_TRUE(std::isnan(e.totl.co2));
}

TEST(Co2Equivalent, ProductsRoundBeforeTheSums) {
  EXPECT_EQ(accounting::co2_equivalent(100, 2, 1), 448.0f);
  // 25 x 35934 and 298 x 4650 each rounded, then added left to right. Rules
  // out co2 + (25 x ch4 + 298 x n2o), (co2 + 298 x n2o) + 25 x ch4 and the
  // sum in double.
  EXPECT_EQ(bits(accounting::co2_equivalent(43968698.0f, 35934.0f, 4650.0f)), bits(0x1.60e166p+25f));
}

}  // namespace
