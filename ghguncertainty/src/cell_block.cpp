// The cells' means and squares, sixteen cells side by side.

#include "ghguncertainty/cell_block.hpp"

#include <cmath>

#include "cpu_features.hpp"

namespace ghguncertainty {
namespace {

// The rules of statistics.hpp's mean_sum and squares_sum, one cell per lane:
// the mean summed as differences from the first draw (plainly when that is
// not finite), then the squared differences from the mean, each in draw
// order. Plain arrays rather than those records, so that the sixteen sums
// stay in vector registers. Built plain and for AVX2 (four doubles a
// register instead of two; no fused multiply-add: every product and sum is
// rounded on its own).
template <std::size_t Width>
[[gnu::always_inline]] inline block_moments moments_body(const float* __restrict cells, std::size_t row,
                                                         std::size_t n, std::size_t width,
                                                         float* __restrict values) noexcept {
  const std::size_t w = Width != 0 ? Width : width;
  double shift[cell_block];
  double sum[cell_block];
  for (std::size_t c = 0; c < w; ++c) {
    const auto first = static_cast<double>(cells[c]);
    shift[c] = std::isfinite(first) ? first : 0.0;
    sum[c] = 0.0;
  }
  for (std::size_t d = 0; d < n; ++d) {
    const float* from = cells + d * row;
    for (std::size_t c = 0; c < w; ++c) {
      values[c * n + d] = from[c];
      sum[c] += static_cast<double>(from[c]) - shift[c];
    }
  }
  block_moments m;
  double mean[cell_block];
  double squares[cell_block];
  for (std::size_t c = 0; c < w; ++c) {
    mean[c] = shift[c] + sum[c] / static_cast<double>(n);
    squares[c] = 0.0;
  }
  for (std::size_t d = 0; d < n; ++d) {
    const float* from = cells + d * row;
    for (std::size_t c = 0; c < w; ++c) {
      const double e = static_cast<double>(from[c]) - mean[c];
      squares[c] += e * e;
    }
  }
  for (std::size_t c = 0; c < w; ++c) {
    m.mean[c] = mean[c];
    m.squares[c] = squares[c];
  }
  return m;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) block_moments moments_avx2(const float* cells, std::size_t row, std::size_t n,
                                                           float* values) noexcept {
  return moments_body<cell_block>(cells, row, n, cell_block, values);
}
#endif

}  // namespace

block_moments gather_block(const float* cells, std::size_t row, std::size_t n, std::size_t width,
                           std::span<float> values) noexcept {
  if (width == cell_block) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (have_avx2()) return moments_avx2(cells, row, n, values.data());
#endif
    return moments_body<cell_block>(cells, row, n, cell_block, values.data());
  }
  return moments_body<0>(cells, row, n, width, values.data());
}

}  // namespace ghguncertainty
