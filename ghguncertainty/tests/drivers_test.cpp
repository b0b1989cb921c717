// Drivers of a result measured over the draws: ranked by the size of their
// effect, whichever its sign.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "ghguncertainty/drivers.hpp"

namespace {

using namespace ghguncertainty;

// y = sum of c_g m_g over three independent uniform multipliers: the
// variance shares are c_g^2 / sum c^2, so the order is that of |c_g|.
// Each row has a strongly negative coefficient among weaker positive ones
// (or a negative one among stronger positive ones): ordering by the signed
// coefficient, or by the signed rank correlation, puts them elsewhere.
TEST(Drivers, RankedByTheSizeOfTheirEffectWhateverItsSign) {
  struct the_case {
    std::array<double, 3> coefficients;
    std::array<std::size_t, 3> order;  // groups, largest share first
  };
  const the_case cases[] = {
      {{1.0, -3.0, 2.0}, {1, 2, 0}},
      {{0.5, 1.0, -4.0}, {2, 1, 0}},
      {{-0.5, 2.0, -1.5}, {1, 2, 0}},
  };
  constexpr std::size_t groups = 3;
  constexpr std::size_t draws = 2000;
  std::mt19937 bits(2024);
  std::vector<float> multipliers(draws * groups);
  for (float& m : multipliers) m = 0.9f + 0.2f * static_cast<float>(bits() >> 8) / 16777216.0f;
  const driver_basis basis(multipliers, groups, 1);
  const std::vector<bool> reaches(groups, true);
  for (const the_case& c : cases) {
    std::vector<double> result(draws);
    for (std::size_t d = 0; d < draws; ++d)
      for (std::size_t g = 0; g < groups; ++g)
        result[d] += c.coefficients[g] * static_cast<double>(multipliers[d * groups + g]);
    const driver_set set = basis.drivers_of(result, reaches);
    ASSERT_EQ(set.drivers.size(), groups);
    for (std::size_t i = 0; i < groups; ++i) {
      EXPECT_EQ(set.drivers[i].group, c.order[i]) << "place " << i << " of " << c.coefficients[0] << ", "
                                                  << c.coefficients[1] << ", " << c.coefficients[2];
      // The sign is kept in the measures themselves.
      EXPECT_EQ(set.drivers[i].src < 0, c.coefficients[c.order[i]] < 0) << i;
    }
  }
}

}  // namespace
