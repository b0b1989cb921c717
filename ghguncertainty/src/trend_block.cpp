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

// The row of draw d + fetch_ahead asked of memory.
template <class Base, class Year>
[[gnu::always_inline]] inline void fetch_ahead_of(trend_totals<Base, Year> totals, std::size_t d, std::size_t draws,
                                                  std::size_t w) noexcept {
  // A sub-project's rows are a stretch's cells, thousands of bytes apart
  // and too far for the processor to fetch them ahead by itself: each
  // draw would wait on memory for its row.
  if (d + fetch_ahead < draws) {
    const Year* const later = totals.years + (d + fetch_ahead) * totals.stride;
    __builtin_prefetch(later);
    __builtin_prefetch(later + w - 1);
  }
}

// Per draw and year, as trend_of: change = total - base, percent = 100 x
// change / base. Each year's mean as mean_sum forms it (shifted by the first draw's value),
// then its squared differences from it as squares_sum adds them, the years
// side by side, each in draw order; the values formed anew in each pass
// rather than kept (2 x sixteen x draws doubles a thread). Plain arrays, so
// that the sums stay in vector registers; with `Width` not 0 (a full block)
// the loops over the years have a fixed length. Built plain and for AVX2
// (four doubles a register instead of two; no fused multiply-add: every
// product and sum is rounded on its own, and a quotient is a quotient at any
// width).
// `totals` the rows as they lie (a year's next to the one before), `later`
// where the second pass reads them: the same, or where the first pass
// gathers them (`gathered`, when not null).
template <std::size_t Width, class Base, class Year>
[[gnu::always_inline]] inline trend_moments moments_body(trend_totals<Base, Year> totals,
                                                         trend_totals<Base, Year> later, std::size_t draws,
                                                         std::size_t width, Year* __restrict gathered) noexcept {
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
    fetch_ahead_of(totals, d, draws, w);
    const auto from = static_cast<double>(base[d * totals.base_stride]);
    const Year* const row = years + d * totals.stride;
    double c[trend_block];
    double p[trend_block];
    for (std::size_t j = 0; j < w; ++j) {
      c[j] = static_cast<double>(row[j]) - from;
      p[j] = 100.0 * c[j] / from;
    }
    if (gathered != nullptr)
      for (std::size_t j = 0; j < w; ++j) gathered[j * draws + d] = row[j];
    if (d == 0)
      for (std::size_t j = 0; j < w; ++j) {
        change_shift[j] = mean_sum(c[j]).shift;
        percent_shift[j] = mean_sum(p[j]).shift;
      }
    for (std::size_t j = 0; j < w; ++j) {
      change_sum[j] += c[j] - change_shift[j];
      percent_sum[j] += p[j] - percent_shift[j];
    }
  }
  trend_moments m;
  double change_mean[trend_block];
  double percent_mean[trend_block];
  double change_squares[trend_block];
  double percent_squares[trend_block];
  for (std::size_t j = 0; j < w; ++j) {
    m.change_mean[j] = change_shift[j] + change_sum[j] / static_cast<double>(draws);
    m.percent_mean[j] = percent_shift[j] + percent_sum[j] / static_cast<double>(draws);
    change_mean[j] = m.change_mean[j];
    percent_mean[j] = m.percent_mean[j];
    change_squares[j] = 0.0;
    percent_squares[j] = 0.0;
  }
  // The totals again, from the cache this time.
  const Year* __restrict again = later.years;
  for (std::size_t d = 0; d < draws; ++d) {
    const auto from = static_cast<double>(base[d * totals.base_stride]);
    const Year* const row = again + d * later.stride;
    for (std::size_t j = 0; j < w; ++j) {
      const double c = static_cast<double>(row[j * later.year_stride]) - from;
      const double p = 100.0 * c / from;
      const double dc = c - change_mean[j];
      const double dp = p - percent_mean[j];
      change_squares[j] += dc * dc;
      percent_squares[j] += dp * dp;
    }
  }
  for (std::size_t j = 0; j < w; ++j) {
    m.change_squares[j] = change_squares[j];
    m.percent_squares[j] = percent_squares[j];
  }
  return m;
}

// Year j's changes and per-cent changes, draw by draw, for its summaries.
template <class Base, class Year>
[[gnu::always_inline]] inline void values_body(trend_totals<Base, Year> totals, std::size_t draws, std::size_t j,
                                               double* __restrict change, double* __restrict percent) noexcept {
  const Base* __restrict base = totals.base;
  const Year* __restrict years = totals.years + j * totals.year_stride;
  for (std::size_t d = 0; d < draws; ++d) {
    const auto from = static_cast<double>(base[d * totals.base_stride]);
    change[d] = static_cast<double>(years[d * totals.stride]) - from;
    percent[d] = 100.0 * change[d] / from;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
template <std::size_t Width, class Base, class Year>
__attribute__((target("avx2"))) trend_moments moments_avx2(trend_totals<Base, Year> totals,
                                                           trend_totals<Base, Year> later, std::size_t draws,
                                                           std::size_t width, Year* gathered) noexcept {
  return moments_body<Width>(totals, later, draws, width, gathered);
}
template <class Base, class Year>
__attribute__((target("avx2"))) void values_avx2(trend_totals<Base, Year> totals, std::size_t draws, std::size_t j,
                                                 double* change, double* percent) noexcept {
  values_body(totals, draws, j, change, percent);
}
#endif

// A block short of sixteen years is the last of a stretch's trend years:
// with stretches of a hundred years or so, one piece in seven.
template <class Base, class Year>
trend_moments moments_of(trend_totals<Base, Year> totals, trend_totals<Base, Year> later, std::size_t draws,
                         std::size_t width, Year* gathered) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  if (have_avx2())
    return width == trend_block ? moments_avx2<trend_block>(totals, later, draws, width, gathered)
                                : moments_avx2<0>(totals, later, draws, width, gathered);
#endif
  return width == trend_block ? moments_body<trend_block>(totals, later, draws, width, gathered)
                              : moments_body<0>(totals, later, draws, width, gathered);
}

template <class Base, class Year>
void values_of(trend_totals<Base, Year> totals, std::size_t draws, std::size_t j, double* change,
               double* percent) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  if (have_avx2()) return values_avx2(totals, draws, j, change, percent);
#endif
  values_body(totals, draws, j, change, percent);
}

template <class Base, class Year>
void block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
              trend_totals<Base, Year> totals, std::span<const double> deterministic, std::vector<double>& scratch,
              summary_scratch& summaries, std::span<trend_result> out, std::span<Year> gathered = {}) {
  scratch.resize(2 * draws);
  double* const change = scratch.data();
  double* const percent = scratch.data() + draws;
  const bool gather = gathered.size() >= trend_block * draws;
  const trend_totals<Base, Year> later =
      gather ? trend_totals<Base, Year>{totals.base, totals.base_stride, gathered.data(), 1, draws} : totals;
  const trend_moments m = moments_of(totals, later, draws, width, gather ? gathered.data() : nullptr);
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
    values_of(later, draws, j, change, percent);
    t.change = summarize(std::span<double>(change, draws), cs.mean, cs.standard_error(draws), summaries);
    t.percent = summarize(std::span<double>(percent, draws), ps.mean, ps.standard_error(draws), summaries);
  }
}

}  // namespace

void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<double, float> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out,
                    std::span<float> gathered) {
  block_of(draws, base, first, width, totals, deterministic, scratch, summaries, out, gathered);
}

void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<double, double> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out) {
  block_of(draws, base, first, width, totals, deterministic, scratch, summaries, out);
}

void trend_block_of(std::size_t draws, std::size_t base, std::size_t first, std::size_t width,
                    trend_totals<float, float> totals, std::span<const double> deterministic,
                    std::vector<double>& scratch, summary_scratch& summaries, std::span<trend_result> out,
                    std::span<float> gathered) {
  block_of(draws, base, first, width, totals, deterministic, scratch, summaries, out, gathered);
}

}  // namespace ghguncertainty
