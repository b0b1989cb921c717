#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "fuelswap/rates.hpp"
#include "temp_workspace.hpp"

namespace {

using testsupport::temp_workspace;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(RateTable, PercentagesBecomeFractionsByASinglePrecisionDivision) {
  const struct {
    const char* field;  // columns 14-19 of data line 1
    float expected;
  } cases[] = {
      {"100.00", 0x1p+0f},          // 1.0 exactly
      {" 50.00", 0x1p-1f},          // 0.5
      {"  5.00", 0x1.99999ap-5f},   // 0.05f; a product with 0.01f gives 0x1.999998p-5
      {" 85.00", 0x1.b33334p-1f},   // 0.85f; a product with 0.01f gives 0x1.b33332p-1
      {"-10.00", -0x1.99999ap-4f},  // negative stands
      {"250.00", 0x1.4p+1f},        // above 100 stands
      {"  2550", 0x1.051eb8p-2f},   // two implied decimals: 25.50
      {"  25.5", 0x1.051eb8p-2f},   // a written point wins
      {"      ", 0.0f},             // blank
      {"  -0.0", -0.0f},            // the sign of zero is kept
  };
  for (const auto& c : cases) {
    temp_workspace ws;
    ws.write("Processing/substitution_rates.txt", std::string("header\nOil          ") + c.field +
                                                      "  0.00  0.00\n\n\n\n\n");
    const fuelswap::substitution_rates rates = fuelswap::read_substitution_rates();
    EXPECT_EQ(bits(rates.line[0].oils), bits(c.expected)) << '"' << c.field << '"';
  }
}

TEST(RateTable, EachValueGoesToItsLineAndFuel) {
  temp_workspace ws;
  // An empty header; a label-only line; columns after 31 and lines after the
  // sixth are not read, so their junk does no harm.
  ws.write("Processing/substitution_rates.txt",
           "\n"
           "Oil           1.00  2.00  3.00 junk\n"
           "Natural Gas   4.00  5.00  6.00\n"
           "Coal\n"
           "Renewables    7.00  8.00  9.00\r\n"
           "Other        10.00 11.00 12.00\n"
           "not a rate line\n");
  const fuelswap::substitution_rates rates = fuelswap::read_substitution_rates();
  const float expected[5][3] = {
      {0.01f, 0.02f, 0.03f}, {0.04f, 0.05f, 0.06f}, {0.0f, 0.0f, 0.0f}, {0.07f, 0.08f, 0.09f}, {0.10f, 0.11f, 0.12f}};
  for (std::size_t r = 0; r < 5; ++r) {
    EXPECT_EQ(bits(rates.line[r].oils), bits(expected[r][0])) << "line " << r + 1;
    EXPECT_EQ(bits(rates.line[r].ngas), bits(expected[r][1])) << "line " << r + 1;
    EXPECT_EQ(bits(rates.line[r].coal), bits(expected[r][2])) << "line " << r + 1;
  }
}

}  // namespace
