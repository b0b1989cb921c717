/*
 * Checks the numbers that are worked out from the control files: midstream intensities, converted
 * emission factors and national shares. Each test writes small tables into a temporary workspace,
 * which must exist first because the readers are given no path. It then reads them and runs the
 * derivation on the result. Where the order of rounding matters, the expected value is a float
 * expression with the same steps, compared bit for bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "ghgtally/factor_tables.hpp"
#include "ghgtally/midstream.hpp"
#include "temp_workspace.hpp"

namespace {

using ghgtally::fuel;
using testsupport::temp_workspace;

// Stricter than ==, which takes 0 and -0 as equal, and lets an expected result be given as a hex
// pattern.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(Midstream, IntensitiesRoundNumeratorAndDenominatorFirst) {
  temp_workspace ws;
  // Oil as written; gas without points (15 -> 1.5, 100 -> 0.100); coal short: output 0.
  ws.write("Processing/overall_parameters.txt",
           "  1.0  2.0  3.0     1000 0.100\n"
           "   15   15   15     2000   100\n"
           "  1.0  0.0\n"
           "ignored line\n");
  auto p = ghgtally::read_overall_parameters();
  EXPECT_EQ(p[1].process_co2, 1.5f);
  EXPECT_EQ(p[1].excluded_share, 0.1f);
  // Overwrites the values in place, so those read from the file have to be checked before this
  // call: p[1].process_co2 goes from 1.5 to 0.75.
  ghgtally::derive_midstream_intensities(p);
  EXPECT_EQ(p[0].process_co2, 1.0f);
  EXPECT_EQ(p[0].process_ch4, 2.0f);
  // 3000 / 1000000, about 0.003. Both products are rounded to float before the division; another
  // grouping could change the last bit.
  EXPECT_EQ(bits(p[0].process_n2o), bits((1000.0f * 3.0f) / (1000.0f * 1000.0f)));
  EXPECT_EQ(p[0].national_output, 1000.0f);
  EXPECT_EQ(p[0].excluded_share, 0.1f);
  EXPECT_EQ(bits(p[1].process_co2), bits((1000000.0f * 1.5f) / (1000.0f * 2000.0f)));
  // The short third row leaves an output of 0, so the division gives infinity for a factor of 1,
  // not an error.
  EXPECT_TRUE(std::isinf(p[2].process_co2));
  EXPECT_TRUE(std::isnan(p[2].process_ch4));  // 0 / 0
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
  auto oil = ghgtally::read_factor_table(fuel::oil, 2);
  auto gas = ghgtally::read_factor_table(fuel::natural_gas, 3);
  auto coal = ghgtally::read_factor_table(fuel::coal, 1);
  EXPECT_EQ(oil.column_total, 4.0f);
  EXPECT_EQ(bits(oil.co2[0]), bits(42.0f * 0.01f));       // 0.42
  EXPECT_EQ(bits(oil.co2[1]), bits(42.0f * 0.01f));       // 10000 with six implied decimals
  EXPECT_EQ(bits(oil.ch4[1]), bits(42.0f * 3e-9f));       // nine implied decimals
  EXPECT_EQ(bits(gas.co2[0]), bits(0.01f));               // gas factors as read
  // Pinned as bits because multiplying by a rounded 1/0.907185 could differ in the last place.
  EXPECT_EQ(bits(coal.co2[0]), 0x42dc7652u);               // 110.23109..., a division by 0.907185
  EXPECT_EQ(bits(coal.ch4[0]), bits(1.102311f));
  EXPECT_EQ(oil.name[1].view(), "Transportation        ");
  // Divides each row's consumption by its table's total: oil's 3 and 1 over 4 give 0.75 and 0.25.
  ghgtally::compute_national_shares(oil, gas, coal);
  EXPECT_EQ(oil.share, (std::vector<float>{0.75f, 0.25f}));
  EXPECT_EQ(gas.share, (std::vector<float>{0.5f, 0.25f, 0.25f}));
  EXPECT_EQ(coal.share[0], 1.0f);
}

// A total of zero makes each share 0 / 0, which is NaN and stops nothing; tables without rows pass
// through the same call.
TEST(FactorTables, EmptyAndZeroTotalTables) {
  temp_workspace ws;
  ws.write("Processing/consemis_oils.txt", "Residential               0.    0.01          0          0\n"
                                           "Other                     0.    0.01          0          0\n");
  ws.write("Processing/consemis_coal.txt", "");
  auto oil = ghgtally::read_factor_table(fuel::oil, 2);
  auto none = ghgtally::read_factor_table(fuel::coal, -1);  // opened, nothing read
  EXPECT_EQ(none.rows(), 0u);
  auto gas = none;
  ghgtally::compute_national_shares(oil, gas, none);
  EXPECT_TRUE(std::isnan(oil.share[0]));
  EXPECT_TRUE(std::isnan(oil.share[1]));
}

}  // namespace
