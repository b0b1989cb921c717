#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ios>

#include "accounting/factor_tables.hpp"
#include "accounting/midstream.hpp"
#include "temp_workspace.hpp"

namespace {

using accounting::fuel;
using testsupport::temp_workspace;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(Midstream, IntensitiesRoundNumeratorAndDenominatorFirst) {
  temp_workspace ws;
  // Oil as written; gas without points (15 -> 1.5, 100 -> 0.100); coal short: output 0.
  ws.write("Processing/overall_parameters.txt",
           "  1.0  2.0  3.0     1000 0.100\n"
           "   15   15   15     2000   100\n"
           "  1.0  0.0\n"
           "ignored line\n");
  auto p = accounting::read_overall_parameters();
  EXPECT_EQ(p[1].process_co2, 1.5f);
  EXPECT_EQ(p[1].excluded_share, 0.1f);
  accounting::derive_midstream_intensities(p);
  EXPECT_EQ(p[0].process_co2, 1.0f);
  EXPECT_EQ(p[0].process_ch4, 2.0f);
  EXPECT_EQ(bits(p[0].process_n2o), bits((1000.0f * 3.0f) / (1000.0f * 1000.0f)));
  EXPECT_EQ(p[0].national_output, 1000.0f);
  EXPECT_EQ(p[0].excluded_share, 0.1f);
  EXPECT_EQ(bits(p[1].process_co2), bits((1000000.0f * 1.5f) / (1000.0f * 2000.0f)));
  EXPECT_TRUE(std::isinf(p[2].process_co2));
  EXPECT_TRUE(std::isnan(p[2].process_ch4));  // 0 / 0
}

// Each shortcut changes a result here. Co2 and ch4 640.4, n2o 8.847 over
// 348.4 rule out, for co2 and ch4: 1000 x co2 / output, (co2 / output) x
// 1000, the product with the reciprocal of the denominator, 1000000 x co2 /
// 1000 first, co2 / (output / 1000) and the quotient in double; for n2o:
// n2o / output, (1000 x n2o / output) / 1000, n2o x (1 / output), the
// reciprocal of the denominator and double.
TEST(Midstream, EachShortcutChangesAResultHere) {
  accounting::overall_parameters p{};
  for (auto& r : p) r = {640.4f, 640.4f, 8.847f, 348.4f, 0.0f};
  accounting::derive_midstream_intensities(p);
  for (const auto& r : p) {
    EXPECT_EQ(bits(r.process_co2), bits(0x1.cb877ep+10f)) << std::hexfloat << r.process_co2;
    EXPECT_EQ(bits(r.process_ch4), bits(0x1.cb877ep+10f)) << std::hexfloat << r.process_ch4;
    EXPECT_EQ(bits(r.process_n2o), bits(0x1.a00ae8p-6f)) << std::hexfloat << r.process_n2o;
  }
}

// Each shortcut changes a result here: 0.44655 / 0.907185 is not 0.44655 x
// (1 / 0.907185), nor x 1.102311, nor the quotient by the double 0.907185;
// 387.7 / 1941.1 is not 387.7 x (1 / 1941.1); and 9999999 + 0.6 + 0.6 in file
// order is 10000001, where the reverse order or 9999999 + (0.6 + 0.6) give
// 10000000.
TEST(FactorTables, EachShortcutChangesAResultHere) {
  EXPECT_EQ(bits(accounting::convert_factor(fuel::coal, 0.44655f)), bits(0x1.f80cf8p-2f));

  temp_workspace ws;
  ws.write("Processing/consemis_ngas.txt", "Industrial            9999999       0          0          0\n"
                                           "Commercial                0.6       0          0          0\n"
                                           "Electric power            0.6       0          0          0\n");
  auto gas = accounting::read_factor_table(fuel::natural_gas, 3);
  EXPECT_EQ(gas.column_total, 10000001.0f);

  accounting::factor_table oil, coal;
  oil.share = {387.7f};
  oil.column_total = 1941.1f;
  coal = oil;
  accounting::compute_national_shares(oil, gas, coal);
  EXPECT_EQ(bits(oil.share[0]), bits(0x1.990d28p-3f));
  EXPECT_EQ(bits(coal.share[0]), bits(0x1.990d28p-3f));
  EXPECT_EQ(bits(gas.share[1]), bits(0.6f / 10000001.0f));
}

TEST(FactorTables, ConversionsTotalsAndShares) {
  temp_workspace ws;
  //                      label (22)           F7.0   F8.6    F11.9      F11.9
  ws.write("Processing/consemis_oils.txt",
           "Residential               3.    0.01   0.000001   0.000002\n"
           "Transportation            1.   10000 0.000000003          0\n");
  ws.write("Processing/consemis_ngas.txt", "Industrial                2.    0.01          0          0\n"
                                           "Commercial                1.       0          0          0\n"
                                           "Electric power            1.       0          0          0\n");
  ws.write("Processing/consemis_coal.txt", "Electric power            5.    100.         1.         0.\n");
  auto oil = accounting::read_factor_table(fuel::oil, 2);
  auto gas = accounting::read_factor_table(fuel::natural_gas, 3);
  auto coal = accounting::read_factor_table(fuel::coal, 1);
  EXPECT_EQ(oil.column_total, 4.0f);
  EXPECT_EQ(bits(oil.co2[0]), bits(42.0f * 0.01f));  // 0.42
  EXPECT_EQ(bits(oil.co2[1]), bits(42.0f * 0.01f));  // 10000 with six implied decimals
  EXPECT_EQ(bits(oil.ch4[1]), bits(42.0f * 3e-9f));  // nine implied decimals
  EXPECT_EQ(bits(gas.co2[0]), bits(0.01f));          // gas factors as read
  EXPECT_EQ(bits(coal.co2[0]), 0x42dc7652u);         // 110.23109..., a division by 0.907185
  EXPECT_EQ(bits(coal.ch4[0]), bits(1.102311f));
  EXPECT_EQ(oil.name[1].view(), "Transportation        ");
  accounting::compute_national_shares(oil, gas, coal);
  EXPECT_EQ(oil.share, (std::vector<float>{0.75f, 0.25f}));
  EXPECT_EQ(gas.share, (std::vector<float>{0.5f, 0.25f, 0.25f}));
  EXPECT_EQ(coal.share[0], 1.0f);
}

TEST(FactorTables, EmptyAndZeroTotalTables) {
  temp_workspace ws;
  ws.write("Processing/consemis_oils.txt", "Residential               0.    0.01          0          0\n"
                                           "Other                     0.    0.01          0          0\n");
  ws.write("Processing/consemis_coal.txt", "");
  auto oil = accounting::read_factor_table(fuel::oil, 2);
  auto none = accounting::read_factor_table(fuel::coal, -1);  // opened, nothing read
  EXPECT_EQ(none.rows(), 0u);
  auto gas = none;
  accounting::compute_national_shares(oil, gas, none);
  EXPECT_TRUE(std::isnan(oil.share[0]));
  EXPECT_TRUE(std::isnan(oil.share[1]));
}

}  // namespace
