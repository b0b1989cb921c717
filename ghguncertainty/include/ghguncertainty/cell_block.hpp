#pragma once
// A block of cells taken out of the draws for their summaries: the cells'
// draws gathered cell by cell, with their means and squared differences
// from the means formed on the way, sixteen cells side by side (each cell's
// draws still added in draw order, as summarize adds them).

#include <array>
#include <cstddef>
#include <span>

namespace ghguncertainty {

// Cells gathered at once: one cache line of each draw's row.
inline constexpr std::size_t cell_block = 16;

struct block_moments {
  std::array<double, cell_block> mean{};     // as mean_sum forms it
  std::array<double, cell_block> squares{};  // the squared differences from it added, as squares_sum adds them
};

// Cells c = 0 .. width - 1 (width at most cell_block) of n draws, draw d's
// at cells[d * row + c], copied to values[c * n + d], with their moments.
// `values` holds width * n floats.
block_moments gather_block(const float* cells, std::size_t row, std::size_t n, std::size_t width,
                           std::span<float> values) noexcept;

}  // namespace ghguncertainty
