// Coal factors per short ton or per tonne, told from how they are written.

#include "ghgreport/coal_units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(CoalUnits, WholeKilogramsEverywhereLookPerShortTon) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::vector<float> co2;
    bool per_short_ton;
  } cases[] = {
      {{2016.0f, 2834.0f, 2405.0f, 1885.0f}, true},   // as the EPA publishes them
      {{1828.9f, 2571.0f, 2181.8f, 1710.0f}, false},  // times 0.907185: two happen to be whole
      {{1885.0f, 1710.044f}, false},                  // one converted row is enough
      {{1710.044f, 1885.0f}, false},                  // wherever it stands
      {{0.0f, 1885.0f, -0.0f}, true},                 // a zero means no factor
      {{0.0f, 0.0f}, false},                          // no coal to convert
      {{}, false},
      {{1885.0f, inf}, false},
      {{1885.0f, std::nanf("")}, false},
      {{16777216.0f}, true},  // 2^24: every float beyond is whole
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const float f : c.co2) shown += std::to_string(f) + " ";
    EXPECT_EQ(ghgreport::look_per_short_ton(c.co2), c.per_short_ton) << shown;
  }
}

}  // namespace
