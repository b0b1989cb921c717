// Sixteen years' trends side by side.

#include "ghguncertainty/trend_block.hpp"

#include <array>

#include "cpu_features.hpp"

namespace ghguncertainty {
namespace {

// The draws ahead whose rows are asked of memory while one is formed.
constexpr std::size_t fetch_ahead = 16;

struct trend_moments {
  std::array<double, trend_block> change_mean;
  std::array<double, trend_block> change_squares;
  std::array<double, trend_block> percent_mean;
  std::array<double, trend_block> percent_squares;
};

// Per draw and year, as trend_of: change = total - base, percent = 100 x
// change / base, stored year by year; each year's mean as mean_sum forms it
// (shifted by the first draw's value), then its squared differences from
// it as squares_sum adds them. Plain arrays, so that the sums stay in
// vector registers; with `Width` not 0 (a full block) the loops over the
// years have a fixed length. Built plain and for AVX2 (four doubles a
// register instead of two; no fused multiply-add: every product and sum is
// rounded on its own, and a quotient is a quotient at any width).
template <std::size_t Width, class Base, class Year>
[[gnu::always_inline]] inline trend_moments moments_body(trend_totals<Base, Year> totals, std::size_t draws,
                                                         std::size_t width, double* __restrict change,
                                                         double* __restrict percent) noexcept {
  const std::size_t w = Width != 0 ? Width : width;
  const Base* __restrict base = totals.base;
  const Year* __restrict years = totals.years;
  double change_shift[trend_block];
  double percent_shift[trend_block];
  double change_sum[trend_block];
  double percent_sum[trend_block];
  for (std::size_t j = 0; j < w; ++j) {
    change_shift[j] = 0.0;
    percent_shift[j] = 0.0;
    change_sum[j] = 0.0;
    percent_sum[j] = 0.0;
  }
  for (std::size_t d = 0; d < draws; ++d) {
    // A sub-project's rows are a stretch's cells, thousands of bytes apart
    // and too far for the processor to fetch them ahead by itself: each
    // draw would wait on memory for its row.
    if (d + fetch_ahead < draws) {
      const Year* const later = years + (d + fetch_ahead) * totals.stride;
      __builtin_prefetch(later);
      __builtin_prefetch(later + w - 1);
    }
    const auto from = static_cast<double>(base[d * totals.base_stride]);
    const Year* const row = years + d * totals.stride;
    double c[trend_block];
    double p[trend_block];
    for (std::size_t j = 0; j < w; ++j) {
      c[j] = static_cast<double>(row[j]) - from;
      p[j] = 100.0 * c[j] / from;
    }
    if (d == 0)
      for (std::size_t j = 0; j < w; ++j) {
        change_shift[j] = mean_sum(c[j]).shift;
        percent_shift[j] = mean_sum(p[j]).shift;
      }
    for (std::size_t j = 0; j < w; ++j) {
      change_sum[j] += c[j] - change_shift[j];
      percent_sum[j] += p[j] - percent_shift[j];
      change[j * draws + d] = c[j];
      percent[j * draws + d] = p[j];
    }
  }
  trend_moments m;
  for (std::size_t j = 0; j < w; ++j) {
    m.change_mean[j] = change_shift[j] + change_sum[j] / static_cast<double>(draws);
    m.percent_mean[j] = percent_shift[j] + percent_sum[j] / static_cast<double>(draws);
  }
  double change_squares[trend_block];
  double percent_squares[trend_block];
  double change_mean[trend_block];
  double percent_mean[trend_block];
  for (std::size_t j = 0; j < w; ++j) {
    change_mean[j] = m.change_mean[j];
    percent_mean[j] = m.percent_mean[j];
    change_squares[j] = 0.0;
    percent_squares[j] = 0.0;
  }
  for (std::size_t d = 0; d < draws; ++d)
    for (std::size_t j = 0; j < w; ++j) {
      const double dc = change[j * draws + d] - change_mean[j];
      const double dp = percent[j * draws + d] - percent_mean[j];
      change_squares[j] += dc * dc;
      percent_squares[j] += dp * dp;
    }
  for (std::size_t j = 0; j < w; ++j) {
    m.change_squares[j] = change_squares[j];
    m.percent_squares[j] = percent_squares[j];
  }
  return m;
}

#if defined(__x86_64__) && defined(__GNUC__)
template <std::size_t Width, class Base, class Year>
__attribute__((target("avx2"))) trend_moments moments_avx2(trend_totals<Base, Year> totals, std::size_t draws,
                                                           std::size_t width, double* change,
                                                           double* percent) noexcept {
  return moments_body<Width>(totals, draws, width, change, percent);
}
#endif

// A block short of sixteen years is the last of a stretch's trend years:
// with stretches of a few dozen years, one piece in four or so.
template <class Base, class Year>
trend_moments moments_of(trend_totals<Base, Year> totals, std::size_t draws, std::size_t width, double* change,
                         double* percent) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  if (have_avx2())
    return width == trend_block ? moments_avx2<trend_block>(totals, draws, width, change, percent)
                                : moments_avx2<0>(totals, draws, width, change, percent);
#endif
  return width == trend_block ? moments_body<trend_block>(totals, draws, width, change, percent)
                              : moments_body<0>(totals, draws, width, change, percent);
}

template <class Base, class Year>
void block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
              trend_totals<Base, Year> totals, std::span<const double> deterministic, std::vector<double>& scratch,
              summary_scratch& summaries, std::span<trend_result> out) {
  scratch.resize(2 * trend_block * draws);
  double* const change = scratch.data();
  double* const percent = scratch.data() + trend_block * draws;
  const trend_moments m = moments_of(totals, draws, width, change, percent);
  for (std::size_t j = 0; j < width; ++j) {
    const std::size_t y = first + j;
    trend_result& t = out[j];
    t.year = y;
    t.deterministic_change = deterministic[y] - deterministic[base];
    t.deterministic_percent = 100.0 * t.deterministic_change / deterministic[base];
    squares_sum cs(m.change_mean[j]);
    cs.sum = m.change_squares[j];
    squares_sum ps(m.percent_mean[j]);
    ps.sum = m.percent_squares[j];
    t.change = summarize(std::span<double>(change + j * draws, draws), cs.mean, cs.standard_error(draws), summaries);
    t.percent =
        summarize(std::span<double>(percent + j * draws, draws), ps.mean, ps.standard_error(draws), summaries);
  }
}

}  // namespace

void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<double, float> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out) {
  block_of(draws, base, first, width, totals, deterministic, scratch, summaries, out);
}

void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<double, double> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out) {
  block_of(draws, base, first, width, totals, deterministic, scratch, summaries, out);
}

void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<float, float> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out) {
  block_of(draws, base, first, width, totals, deterministic, scratch, summaries, out);
}

}  // namespace ghguncertainty
