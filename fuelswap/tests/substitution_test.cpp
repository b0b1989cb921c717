#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "fuelswap/substitution.hpp"
#include "modelio/workspace_files.hpp"

namespace {

using fuelswap::rate_line;
using fuelswap::substitution_rates;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Lines 4 and 5 never take part: they hold NaN here, which would show.
substitution_rates rates_of(rate_line oil, rate_line gas, rate_line coal) {
  return {{oil, gas, coal, {nan, nan, nan}, {nan, nan, nan}}};
}

// The worked example's rates, and the example workspace's (90/0/0,
// 5/85/20, 0/5/70 per cent, divided by 100).
const substitution_rates worked = rates_of({0.5f, 0.25f, 0.0f}, {0.0f, 1.0f, 0.1f}, {0.0f, 0.0f, 1.0f});
const substitution_rates example = rates_of({0.9f, 0.0f, 0.0f}, {0.05f, 0.85f, 0.2f}, {0.0f, 0.05f, 0.7f});

TEST(SubstituteYear, EachStepRoundedInSinglePrecisionInTheStatedOrder) {
  const struct {
    const char* name;
    const substitution_rates& rates;
    float oil, gas, coal;
    float oils_substituted, ngas_substituted, coal_substituted;
  } cases[] = {
      // Energies 5800000, 2056000, 55485000; weighted sums 3414000, 7604500, 55485000.
      {"worked example", worked, 1000.0f, 2000.0f, 3000.0f, 0x1.264f72p+9f /* 588.62067 */,
       0x1.ce55fap+12f /* 7397.3735 */, 3000.0f},
      // Each shortcut changes a result here: grouping oil + (gas + coal) gives
      // gas 0x1.5155c2p+28; evaluating in double gives oil 0x1.8693e4p+24; a
      // product with the reciprocal of the factor gives oil 0x1.8693e4p+24 and
      // coal 0x1.d7259ep+25; rate x value before x factor gives oil
      // 0x1.8693e6p+24 and coal 0x1.d725a2p+25.
      {"rounding order", example, 28441000.0f, 33815000.0f, 88086000.0f, 0x1.8693e2p+24f, 0x1.5155cp+28f,
       0x1.d725ap+25f},
      {"negative production", worked, -1000.0f, 0.0f, 0.0f, -500.0f, 0.0f, 0.0f},
      {"all rates zero", rates_of({}, {}, {}), 1000.0f, 2000.0f, 3000.0f, 0.0f, 0.0f, 0.0f},
      // 0.9 x inf / 5800 and 0.05 x inf + ... stay infinite; coal takes
      // 0 x inf, which is NaN, and no message.
      {"infinite oil", example, inf, 1.0f, 1.0f, inf, inf, nan},
  };
  for (const auto& c : cases) {
    const auto s = fuelswap::substitute_year(c.oil, c.gas, c.coal, c.rates);
    const float got[3] = {s.oils_substituted, s.ngas_substituted, s.coal_substituted};
    const float want[3] = {c.oils_substituted, c.ngas_substituted, c.coal_substituted};
    for (int f = 0; f < 3; ++f) {
      if (std::isnan(want[f]))
        EXPECT_TRUE(std::isnan(got[f])) << c.name << ", fuel " << f + 1 << ": " << got[f];
      else
        EXPECT_EQ(bits(got[f]), bits(want[f])) << c.name << ", fuel " << f + 1 << ": " << std::hexfloat
                                               << got[f] << " instead of " << want[f];
    }
  }
}

TEST(SubstituteFilename, CharactersTwelveToTwentyFourOfTheProductionName) {
  const struct {
    const char* prodfilename;
    const char* outfilename;  // all 31 characters
  } cases[] = {
      {"Production/site01.txt", "Input/Substitutes/site01.txt   "},
      {"Production/prod_bakk.txt", "Input/Substitutes/prod_bakk.txt"},
      {"Archive/v1/prod_bakk.txt", "Input/Substitutes/prod_bakk.txt"},  // same output as the one above
      {" Production/a.txt", "Input/Substitutes//a.txt       "},         // by position: the leading blank counts
      {"Production/x", "Input/Substitutes/x            "},
      {"Production/", "Input/Substitutes/             "},  // eleven characters: only the directory is left
      {"Prod/a.txt", "Input/Substitutes/             "},
  };
  for (const auto& c : cases) {
    const modelio::text31 name = modelio::substitute_filename(modelio::text24(c.prodfilename));
    EXPECT_EQ(name.view(), c.outfilename) << c.prodfilename;
  }
}

}  // namespace
