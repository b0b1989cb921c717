// account_years against account_year, lane by lane and bit for bit, in every
// copy (plain; AVX2 with FMA and AVX-512 where the processor has them); and
// the fused division by 1000 against the true one.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "accounting/accounting.hpp"
#include "accounting/year_lanes.hpp"
#include "thousandth_check.hpp"

namespace {

using accounting::factor_table;
using accounting::overall_parameters;
using modelio::vector_level;

constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// The same bits, or both not a number (which of two NaNs an addition passes
// on is the compiler's choice in account_year itself; each prints as NaN).
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

struct workload {
  factor_table oil, natural_gas, coal;
  overall_parameters mid{};
  accounting::year_batch batch;
};

modelio::annual_record record(float a, float b, float c) { return {modelio::text4("2015"), a, b, c}; }

const char* copy_name(modelio::vector_level which) {
  switch (which) {
    case modelio::vector_level::plain: return "plain";
    case modelio::vector_level::avx2: return "avx2";
    case modelio::vector_level::avx512: break;
  }
  return "avx512";
}

// The year of lane i as account_year sees it.
accounting::year_emissions year_of(const accounting::year_batch& b, std::size_t i,
                                   const accounting::national_tables& tables) {
  return accounting::account_year(record(b.oil[i], b.natural_gas[i], b.coal[i]), record(b.co2[i], b.ch4[i], b.n2o[i]),
                                  tables, modelio::vector_level::plain);
}

// Whether every lane of `e` is account_year on the lane's year of `b`; a
// failure names the first lane that is not.
bool lanes_are_years(const accounting::batch_emissions& e, const accounting::year_batch& b,
                     const accounting::national_tables& tables, const std::string& what) {
  for (std::size_t i = 0; i < accounting::year_lanes; ++i) {
    const accounting::year_emissions want = year_of(b, i, tables);
    for (const modelio::stage s : modelio::stages) {
      const accounting::stage_lanes& got = accounting::lanes_of(e, s);
      const accounting::stage_values& v = s == modelio::stage::total       ? want.totl
                                          : s == modelio::stage::upstream  ? want.upst
                                          : s == modelio::stage::midstream ? want.mdst
                                                                           : want.dnst;
      const float expected[4] = {v.co2e, v.co2, v.ch4, v.n2o};
      const float lane[4] = {got.co2e[i], got.co2[i], got.ch4[i], got.n2o[i]};
      for (int k = 0; k < 4; ++k) {
        if (same(lane[k], expected[k])) continue;
        ADD_FAILURE() << what << ", lane " << i << ", stage " << static_cast<int>(s) << ", value " << k << ": "
                      << std::hexfloat << lane[k] << " instead of " << expected[k];
        return false;
      }
    }
  }
  return true;
}

// The batch with its lanes turned by three: the same years in other lanes.
accounting::year_batch turned(const accounting::year_batch& b) {
  accounting::year_batch t;
  for (std::size_t i = 0; i < accounting::year_lanes; ++i) {
    const std::size_t from = (i + 3) % accounting::year_lanes;
    t.oil[i] = b.oil[from];
    t.natural_gas[i] = b.natural_gas[from];
    t.coal[i] = b.coal[from];
    t.co2[i] = b.co2[from];
    t.ch4[i] = b.ch4[from];
    t.n2o[i] = b.n2o[from];
  }
  return t;
}

// Years of the size a workspace holds, which every way of dividing fits.
accounting::year_batch plain_batch() {
  accounting::year_batch b;
  for (std::size_t i = 0; i < accounting::year_lanes; ++i) {
    const float f = 1.0f + 0.125f * static_cast<float>(i);
    b.oil[i] = 5e7f * f;
    b.natural_gas[i] = 9e8f * f;
    b.coal[i] = 2e7f * f;
    b.co2[i] = 2e7f * f;
    b.ch4[i] = 9e4f * f;
    b.n2o[i] = 900.0f * f;
  }
  return b;
}

// Every lane of both copies against account_year on the lane's year: the
// batch alone, and in pairs, with itself turned (each batch its own years)
// and after a plain batch (which may take the fused division where it may
// not).
void expect_lanes_match(const workload& w, const std::string& what) {
  const accounting::national_tables tables{w.oil, w.natural_gas, w.coal, w.mid};
  const accounting::lane_tables lanes = accounting::prepare_lane_tables(tables);
  const accounting::year_batch other = turned(w.batch);
  const accounting::year_batch before = plain_batch();
  for (const modelio::vector_level which : {modelio::vector_level::plain, modelio::vector_level::avx2, modelio::vector_level::avx512}) {
    if (!modelio::runs_here(which)) continue;
    const std::string copy = what + ", copy " + copy_name(which);
    if (!lanes_are_years(accounting::account_years(w.batch, lanes, which), w.batch, tables, copy)) return;
    const auto pair = accounting::account_years(w.batch, other, lanes, which);
    if (!lanes_are_years(pair[0], w.batch, tables, copy + ", first of a pair") ||
        !lanes_are_years(pair[1], other, tables, copy + ", second of a pair"))
      return;
    const auto after = accounting::account_years(before, w.batch, lanes, which);
    if (!lanes_are_years(after[0], before, tables, copy + ", a plain batch before it") ||
        !lanes_are_years(after[1], w.batch, tables, copy + ", after a plain batch"))
      return;
  }
}

// Values of every kind: mostly of the size a workspace holds, then the
// extremes, the special values, and numbers whose quotients by 1000 are
// subnormal or near the fused division's bound.
class value_source {
 public:
  explicit value_source(std::uint32_t seed) : random_(seed) {}

  float any(float typical) {
    const std::uint32_t kind = next() % 16;
    if (kind < 10) return typical * uniform();
    if (kind < 13) return std::ldexp(uniform(), static_cast<int>(next() % 280) - 149) * sign();
    if (kind == 13) return std::bit_cast<float>(next());
    return special();
  }
  float typical(float scale) { return scale * uniform(); }
  float special() {
    static const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, nan,
                                   0x1p-149f, 0x1p-126f, 0x1p-100f, 0x1.fffffep-101f, 0x1p-110f,
                                   16777216.0f, 3.4028235e38f, 1e30f};
    return values[next() % std::size(values)];
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }

 private:
  std::uint32_t next() { return static_cast<std::uint32_t>(random_()); }
  float uniform() { return static_cast<float>(next() >> 8) / 16777216.0f; }
  float sign() { return (next() & 1) != 0 ? -1.0f : 1.0f; }
  std::mt19937 random_;  // 32-bit results
};

factor_table table_of(std::size_t rows, const std::function<float(float)>& value) {
  factor_table t;
  t.name.resize(rows);
  for (std::size_t j = 0; j < rows; ++j) {
    t.share.push_back(value(0.1f));
    t.co2.push_back(value(400.0f));
    t.ch4.push_back(value(0.05f));
    t.n2o.push_back(value(0.002f));
  }
  return t;
}

void fill_batch(accounting::year_batch& b, const std::function<float(float)>& value) {
  for (std::size_t i = 0; i < accounting::year_lanes; ++i) {
    b.oil[i] = value(5e7f);
    b.natural_gas[i] = value(9e8f);
    b.coal[i] = value(2e7f);
    b.co2[i] = value(2e7f);
    b.ch4[i] = value(9e4f);
    b.n2o[i] = value(900.0f);
  }
}

void fill_midstream(overall_parameters& mid, const std::function<float(float)>& value) {
  for (auto& r : mid) {
    r.process_co2 = value(30.0f);
    r.process_ch4 = value(0.2f);
    r.process_n2o = value(0.0001f);
    r.excluded_share = value(0.3f);
  }
}

// Workspace-sized values, where the AVX2 copy divides by the product: row
// counts up to 130, so that the three tables differ in length.
TEST(AccountYears, EveryLaneIsAccountYearOnWorkspaceSizedInputs) {
  value_source v(20261230);
  const auto typical = [&](float scale) { return v.typical(scale); };
  for (int n = 0; n < 300; ++n) {
    workload w;
    w.oil = table_of(v.below(131), typical);
    w.natural_gas = table_of(v.below(131), typical);
    w.coal = table_of(v.below(131), typical);
    fill_midstream(w.mid, typical);
    fill_batch(w.batch, typical);
    expect_lanes_match(w, "typical case " + std::to_string(n));
  }
}

// Any value anywhere, NaN, infinities, subnormal numbers and -0 among them.
TEST(AccountYears, EveryLaneIsAccountYearOnAnyInputs) {
  value_source v(14);
  const auto any = [&](float scale) { return v.any(scale); };
  for (int n = 0; n < 3000; ++n) {
    workload w;
    w.oil = table_of(v.below(12), any);
    w.natural_gas = table_of(v.below(12), any);
    w.coal = table_of(v.below(12), any);
    fill_midstream(w.mid, any);
    fill_batch(w.batch, any);
    expect_lanes_match(w, "case " + std::to_string(n));
  }
}

// Terms between 2^-126 x 1000 and 2^-100, where the fused division is often
// wrong in the last bit: the batch must take the divider. Natural gas, which
// has no division, is left without rows or tiny too, so that the
// downstream sums show every bit of oil's and coal's. Leads and factors from
// well below to well above the bound; in every fourth case one lane alone is
// tiny (the least lead decides), in every third one factor.
TEST(AccountYears, TermsNearTheFusedDivisionsBoundAreStillExact) {
  value_source v(7);
  for (int n = 0; n < 600; ++n) {
    workload w;
    const auto tiny = [&](float) { return std::ldexp(1.0f + v.typical(1.0f), -25 - static_cast<int>(v.below(30))); };
    const auto typical = [&](float scale) { return v.typical(scale); };
    w.oil = table_of(1 + v.below(20), tiny);
    w.natural_gas = table_of(n % 2 == 0 ? 0 : 1 + v.below(5), tiny);
    if (n % 3 == 0) {
      w.coal = table_of(1 + v.below(20), typical);
      w.coal.n2o[0] = std::ldexp(1.0f, -60 - static_cast<int>(v.below(30)));
    } else {
      w.coal = table_of(1 + v.below(20), tiny);
    }
    fill_midstream(w.mid, typical);
    fill_batch(w.batch, typical);
    const int lead_exponent = -50 + static_cast<int>(v.below(50));
    for (std::size_t i = 0; i < accounting::year_lanes; ++i) {
      if (n % 4 == 0 && i != 3) continue;
      w.batch.oil[i] = std::ldexp(1.0f + v.typical(1.0f), lead_exponent);
      w.batch.coal[i] = std::ldexp(1.0f + v.typical(1.0f), lead_exponent);
    }
    expect_lanes_match(w, "near the bound " + std::to_string(n));
  }
}

// Quotients the fused division gets wrong in the last bit (found by running
// it), each as the only small coal amount of a batch, in a late lane: the
// least lead of the batch must send coal to the divider. One coal row with
// share 1 and factors 1 makes the term the amount itself.
TEST(AccountYears, AmountsTheFusedDivisionGetsWrongTakeTheDivider) {
  // Each as lane 5's coal amount and as each of the coal factors (lane 5's
  // amount then 1), of either sign, with a zero amount in lane 1: the least
  // nonzero magnitude must be found whatever the signs and whichever gas's
  // factor it is, and a zero must not hide it. And each with an excluded
  // share of 2, which ghgcheck calls an error and the accounting still
  // computes: the kept share, -1, is as small in magnitude as 1.
  const float wrong_by_product[] = {0x1.00000ep-118f, 0x1.00001ap-119f, 0x1.000002p-121f, 0x1.f4007ep-123f};
  const char* const places[] = {"coal amount", "coal CO2 factor", "coal CH4 factor", "coal N2O factor"};
  for (const float magnitude : wrong_by_product) {
    for (const float amount : {magnitude, -magnitude}) {
      for (int place = 0; place < 4; ++place) {
        for (const float excluded : {0.0f, 2.0f}) {
          workload w;
          w.coal.name.resize(1);
          w.coal.share = {1.0f};
          w.coal.co2 = w.coal.ch4 = w.coal.n2o = {1.0f};
          w.mid[2].excluded_share = excluded;
          fill_batch(w.batch, [](float scale) { return scale; });
          w.batch.coal[1] = 0.0f;
          w.batch.coal[5] = place == 0 ? amount : 1.0f;
          std::vector<float>* const factor[] = {nullptr, &w.coal.co2, &w.coal.ch4, &w.coal.n2o};
          if (place > 0) *factor[place] = {amount};
          char what[96];
          std::snprintf(what, sizeof what, "%s %a, excluded share %g", places[place], static_cast<double>(amount),
                        static_cast<double>(excluded));
          expect_lanes_match(w, what);
          const accounting::national_tables tables{w.oil, w.natural_gas, w.coal, w.mid};
          const accounting::batch_emissions e = accounting::account_years(w.batch, accounting::prepare_lane_tables(tables));
          const float kept = 1.0f - excluded;
          const float got[] = {e.dnst.co2[5], e.dnst.ch4[5], e.dnst.n2o[5]};
          for (int gas = 0; gas < 3; ++gas) {
            const float term = place == 0 || place == gas + 1 ? kept * amount : kept;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got[gas]), std::bit_cast<std::uint32_t>(term / 1000.0f))
                << what << ", gas " << gas;
          }
        }
      }
    }
  }
}

// Terms whose scaled sum overflows though the quotients' sum does not: one
// beyond the scaled term's range, and two rows each just inside it, of oil
// (whose lead is 1.063 times the amount) and of coal. The batch must find
// the scaled sums infinite and take the divider.
TEST(AccountYears, ScaledSumsThatOverflowTakeTheDivider) {
  for (const bool oil : {false, true}) {
    for (const std::size_t rows : {1u, 2u}) {
      for (const float term : {0x1.fffffep127f, 0x1.f4p127f, 0x1.f3fffep127f}) {
        workload w;
        factor_table& table = oil ? w.oil : w.coal;
        table.name.resize(rows);
        table.share.assign(rows, 1.0f);
        table.co2 = table.ch4 = table.n2o = table.share;
        fill_batch(w.batch, [](float scale) { return scale; });
        (oil ? w.batch.oil : w.batch.coal)[5] = oil ? term / 1.063f : term;
        expect_lanes_match(w, std::string(oil ? "oil" : "coal") + ", " + std::to_string(rows) + " rows of " +
                                  std::to_string(term));
        if (oil) continue;
        const accounting::national_tables tables{w.oil, w.natural_gas, w.coal, w.mid};
        const accounting::batch_emissions e = accounting::account_years(w.batch, accounting::prepare_lane_tables(tables));
        const float quotient = term / 1000.0f;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(e.dnst.co2[5]),
                  std::bit_cast<std::uint32_t>(rows == 1 ? quotient : quotient + quotient));
      }
    }
  }
}

// Each special value alone, in each place a year or a table can hold it.
TEST(AccountYears, EachSpecialValueInEachPlace) {
  const float specials[] = {0.0f, -0.0f, inf, -inf, nan, 0x1p-149f, 0x1p-126f, 3.4028235e38f};
  value_source v(3);
  for (const float special : specials) {
    for (int place = 0; place < 14; ++place) {
      workload w;
      const auto typical = [&](float scale) { return v.typical(scale); };
      w.oil = table_of(5, typical);
      w.natural_gas = table_of(5, typical);
      w.coal = table_of(5, typical);
      fill_midstream(w.mid, typical);
      fill_batch(w.batch, typical);
      switch (place) {
        case 0: w.batch.oil[2] = special; break;
        case 1: w.batch.natural_gas[5] = special; break;
        case 2: w.batch.coal[7] = special; break;
        case 3: w.batch.co2[1] = special; break;
        case 4: w.batch.ch4[0] = special; break;
        case 5: w.batch.n2o[6] = special; break;
        case 6: w.oil.share[3] = special; break;
        case 7: w.coal.co2[0] = special; break;
        case 8: w.natural_gas.ch4[4] = special; break;
        case 9: w.oil.n2o[2] = special; break;
        case 10: w.mid[0].excluded_share = special; break;
        case 11: w.mid[2].process_co2 = special; break;
        case 12: w.mid[1].process_n2o = special; break;
        default:
          w.mid[2].excluded_share = 1.0f;
          w.batch.coal[4] = special;
          break;
      }
      expect_lanes_match(w, std::string("special ") + std::to_string(special) + " in place " + std::to_string(place));
    }
  }
}

TEST(ThousandthFused, SampledFloatsGiveTheTrueQuotient) {
  if (thousandth_check::fused_copies().empty()) GTEST_SKIP() << "no AVX2 and FMA here";
  for (const modelio::vector_level which : thousandth_check::fused_copies()) {
    SCOPED_TRACE(copy_name(which));
    // Every 997th bit pattern (every exponent, both signs), then the bound's neighbours.
    EXPECT_EQ(thousandth_check::mismatches(0, std::uint64_t{1} << 32, 997, which), "");
    for (const float edge : {0x1p-100f, 0x1.000002p-100f, 0x1.fffffep126f, 0x1.f3fffep127f, 3.4028235e38f,
                             0x1.fffffcp127f, 0.0f, 1000.0f, 1e-30f})
      for (const float x : {edge, -edge})
        EXPECT_EQ(thousandth_check::mismatches(std::bit_cast<std::uint32_t>(x),
                                               std::bit_cast<std::uint32_t>(x) + std::uint64_t{1}, 1, which),
                  "");
    // The bounds matter: below the lower the fused division does differ,
    // and above the upper its scaled term overflows.
    EXPECT_NE(thousandth_check::differences_below_bound(which), 0u);
    const float largest[] = {3.4028235e38f};
    float quotient[1];
    accounting::thousandth_fused(largest, quotient, which);
    EXPECT_TRUE(std::isinf(quotient[0]));
  }
  EXPECT_FALSE(accounting::thousandth_fused_is_exact(0x1.fffffep-101f));
  EXPECT_FALSE(accounting::thousandth_fused_is_exact(0x1p127f));
  EXPECT_FALSE(accounting::thousandth_fused_is_exact(nan));
}

}  // namespace
