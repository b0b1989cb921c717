// A block of cells gathered with its moments: the same bits as the
// one-cell-at-a-time rules of statistics.hpp, whichever copy of the loop
// (a whole block, part of one, AVX2 or plain) runs.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ghguncertainty/cell_block.hpp"
#include "ghguncertainty/statistics.hpp"

namespace {

using namespace ghguncertainty;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(CellBlock, MomentsAreThoseOfEachCellAlone) {
  constexpr std::size_t row = 41;  // wider than a block, so that the stride shows
  std::mt19937 random(7);
  // Values of many sizes, whose sums round: the mean's shift and the
  // separately rounded squares both show in the last bits.
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-40, 40);
  const auto any_size = [&] { return std::ldexp(mantissa(random), exponent(random)); };
  for (const std::size_t width : {cell_block, std::size_t{5}, std::size_t{1}}) {
    for (const std::size_t n : {1u, 2u, 37u, 200u}) {
      SCOPED_TRACE(std::to_string(width) + " cells, " + std::to_string(n) + " draws");
      std::vector<float> cells(n * row);
      for (float& v : cells) v = any_size();
      if (width > 3) {
        cells.at(1) = std::numeric_limits<float>::quiet_NaN();  // a first draw not finite: no shift
        cells.at(2) = -std::numeric_limits<float>::infinity();
        if (n > 1) cells.at(row + 3) = std::numeric_limits<float>::infinity();  // a later one
      }
      std::vector<float> values(width * n);
      const block_moments m = gather_block(cells.data(), row, n, width, values);
      for (std::size_t c = 0; c < width; ++c) {
        mean_sum mean(static_cast<double>(cells[c]));
        for (std::size_t d = 0; d < n; ++d) {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(values[c * n + d]), std::bit_cast<std::uint32_t>(cells[d * row + c]));
          mean.add(static_cast<double>(cells[d * row + c]));
        }
        squares_sum squares(mean.mean(n));
        for (std::size_t d = 0; d < n; ++d) squares.add(static_cast<double>(cells[d * row + c]));
        const bool same_mean = std::isnan(squares.mean) ? std::isnan(m.mean[c]) : bits(m.mean[c]) == bits(squares.mean);
        const bool same_squares =
            std::isnan(squares.sum) ? std::isnan(m.squares[c]) : bits(m.squares[c]) == bits(squares.sum);
        EXPECT_TRUE(same_mean) << "cell " << c << ": " << m.mean[c] << " against " << squares.mean;
        EXPECT_TRUE(same_squares) << "cell " << c << ": " << m.squares[c] << " against " << squares.sum;
      }
    }
  }
}

}  // namespace
