#pragma once
// The trends of consecutive years formed side by side: up to sixteen years
// of one row of totals against its base, each year's figures to the bit
// those trend_of (trend.hpp) forms one year at a time. A draw's totals of
// consecutive years lie side by side, so each draw's are read once for all
// the years, and each year's sums (its mean's, then its squares', each in
// draw order) are chains of their own that run beside the others' instead of
// one after the other.

#include <cstddef>
#include <span>
#include <vector>

#include "ghguncertainty/statistics.hpp"
#include "ghguncertainty/trend.hpp"

namespace ghguncertainty {

// The years a block forms at once.
inline constexpr std::size_t trend_block = 16;

// Where a block's totals are: draw d's base total at base[d * base_stride],
// its total of the block's year j at years[d * stride + j * year_stride].
// Each is taken to double as trend_of's totals are.
template <class Base, class Year>
struct trend_totals {
  const Base* base;
  std::size_t base_stride;
  const Year* years;
  std::size_t stride;
  std::size_t year_stride = 1;
};

// The trends of `width` (1 to trend_block) consecutive years first,
// first + 1, ... against year `base` of `deterministic`, into
// out[0, width). `scratch` holds 2 x draws values: one year's changes and
// per-cent changes at a time, for its summaries (the means and squares are
// formed side by side without them, each pass reading the rows anew).
// With `gathered` (room for trend_block x draws floats, free while the
// block is formed), the first pass copies the block's totals there year by
// year, and the later passes read them from there: the rows of a stretch
// lie thousands of bytes apart, the gathered years side by side.
// A sub-project's rows: the base totals apart, in double.
void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<double, float> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out,
                    std::span<float> gathered = {});
// All sub-projects' CO2e, and their gases: the base in the same rows.
void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<double, double> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out);
void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<float, float> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out,
                    std::span<float> gathered = {});

}  // namespace ghguncertainty
