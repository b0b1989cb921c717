// Sub-project by sub-project, a stretch of years at a time: the draws, then
// their summaries.

#include "ghguncertainty/monte_carlo.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "ghguncertainty/cell_block.hpp"
#include "ghguncertainty/parallel.hpp"
#include "ghguncertainty/trend_block.hpp"

namespace ghguncertainty {
namespace {

using modelio::stage_count;
// The cells of one stretch of a sub-project's years, at most, in bytes
// (unless sixteen years of every draw need more). Less makes more stretches,
// each drawn with every draw's national tables formed anew; more is memory
// held beside the sums of all sub-projects' years.
constexpr std::size_t cells_budget = std::size_t{28} << 20;

std::size_t draws_per_piece(std::size_t draws, unsigned threads) noexcept {
  return std::clamp<std::size_t>(draws / (std::size_t{threads} * 8), 1, 64);
}

// What asks the run to stop (progress_counter::stop), when anything does.
const std::atomic<bool>* stop_of(const progress_counter* progress) noexcept {
  return progress != nullptr ? &progress->stop : nullptr;
}

// Every group's multiplier in every draw, draw by draw: multipliers[d * G + g].
std::vector<float> all_multipliers(const std::vector<group>& groups, const run_settings& s, unsigned threads,
                                   const progress_counter* progress) {
  const std::size_t g = groups.size();
  const auto n = static_cast<std::size_t>(s.draws);
  std::vector<float> out(n * g);
  if (s.sampling == sampling_method::latin_hypercube) {
    const std::vector<double> u = latin_hypercube_uniforms(g, s.seed, n, threads);
    for_each_piece(threads, n, 1024, [&](unsigned, std::size_t begin, std::size_t end) {
      stop_if_asked(stop_of(progress));
      for (std::size_t d = begin; d < end; ++d)
        for (std::size_t k = 0; k < g; ++k) out[d * g + k] = static_cast<float>(multiplier(groups[k].spread, u[d * g + k]));
    });
    return out;
  }
  for_each_piece(threads, n, 1024, [&](unsigned, std::size_t begin, std::size_t end) {
    stop_if_asked(stop_of(progress));
    std::vector<float> m;
    for (std::size_t d = begin; d < end; ++d) {
      draw_multipliers(groups, s.seed, d, m);
      std::copy(m.begin(), m.end(), out.begin() + static_cast<std::ptrdiff_t>(d * g));
    }
  });
  return out;
}

// A group that changes from year to year has no one multiplier per draw;
// the drivers regress the results on its mean over all the years instead
// (in double, in year order), which moves a sum over the years as the
// group does.
void stand_in_for_the_years(const std::vector<std::vector<float>>& by_year, std::size_t years, std::size_t groups,
                            std::vector<float>& multipliers) {
  if (years == 0) return;
  for (std::size_t g = 0; g < by_year.size(); ++g) {
    if (by_year[g].empty()) continue;
    const std::size_t draws = by_year[g].size() / years;
    for (std::size_t d = 0; d < draws; ++d) {
      double sum = 0.0;
      for (std::size_t p = 0; p < years; ++p) sum += static_cast<double>(by_year[g][d * years + p]);
      multipliers[d * groups + g] = static_cast<float>(sum / static_cast<double>(years));
    }
  }
}

cell_result summary_of(std::span<double> draws, double deterministic, summary_scratch& scratch) {
  return {summarize(draws, scratch), deterministic};
}

// What every sub-project's draws share: the inputs, each draw's
// multipliers, and each thread's scratch space.
struct run_context {
  const workspace_inputs& in;
  const std::vector<group>& groups;
  const run_settings& settings;
  const unsigned threads;
  progress_counter* const progress;
  const std::size_t draws;
  const std::size_t group_count;
  const group_plan plan;
  const std::vector<float> multipliers;          // multipliers[d * group_count + g]
  const std::vector<std::vector<float>> yearly;  // of the groups that change from year to year: [g][d * years + p]
  const driver_basis basis;
  const std::vector<float> ones;  // the deterministic draw: every multiplier 1
  national_draw deterministic_national;
  mutable std::vector<national_draw> national;             // per thread
  mutable std::vector<std::vector<float>> cell_scratch;    // per thread
  mutable std::vector<std::vector<double>> trend_scratch;  // per thread
  mutable std::vector<summary_scratch> summaries;          // per thread

  run_context(const workspace_inputs& inputs, const std::vector<group>& all_groups, std::vector<float> m,
              std::vector<std::vector<float>> by_year, const run_settings& s, unsigned thread_total,
              progress_counter* counter)
      : in(inputs),
        groups(all_groups),
        settings(s),
        threads(thread_total),
        progress(counter),
        draws(static_cast<std::size_t>(s.draws)),
        group_count(all_groups.size()),
        plan(plan_groups(all_groups, inputs.subprojects.size())),
        multipliers(std::move(m)),
        yearly(std::move(by_year)),
        basis(multipliers, group_count, thread_total, stop_of(counter)),
        ones(group_count, 1.0f),
        national(thread_total),
        cell_scratch(thread_total),
        trend_scratch(thread_total),
        summaries(thread_total) {
    for (summary_scratch& scratch : summaries) scratch.ask(s.percentiles);
    prepare_national(in, groups, plan, ones, deterministic_national);
  }

  std::span<const float> multipliers_of(std::size_t d) const noexcept {
    return {multipliers.data() + d * group_count, group_count};
  }
  // Called by the threads after each piece of work, so a stop asked takes
  // effect within one piece (for_each_piece carries the exception out).
  void count(std::uint64_t units) const {
    if (progress == nullptr) return;
    progress->done.fetch_add(units, std::memory_order_relaxed);
    stop_if_asked(stop_of(progress));
  }
};

// What runs on over all sub-projects, per draw: the cell rows' sums
// (sub-project 1's years in order, then sub-project 2's, ...) and the total
// CO2e and gases of each year of all of them, for their trends (the gases
// in single precision: monte_carlo.hpp).
struct running_totals {
  std::array<std::vector<double>, cell_rows> sums;
  std::array<double, cell_rows> deterministic_sums{};
  std::size_t years;
  std::vector<double> by_year;                           // the total's CO2e: by_year[d * years + y]
  std::array<std::vector<float>, gas_rows> gas_by_year;  // [g - 1] of total_rows[g], laid out alike
  // [g][y] of total_rows[g], the gases added in single precision as the draws' are.
  std::array<std::vector<double>, total_rows.size()> by_year_deterministic;

  running_totals(std::size_t draws, std::size_t all_years) : years(all_years), by_year(draws * all_years, 0.0) {
    for (auto& v : sums) v.assign(draws, 0.0);
    for (auto& v : gas_by_year) v.assign(draws * all_years, 0.0f);
    for (auto& v : by_year_deterministic) v.assign(all_years, 0.0);
  }
};

// A sub-project's draws in hand: the cells of one stretch of its years, and
// what runs on from one stretch to the next, per draw.
struct subproject_draws {
  const subproject_columns columns;
  const group_plan::subproject_groups& reach;
  const std::vector<std::size_t>& position;  // of each year among all sub-projects' years
  std::optional<std::size_t> trend_base;     // when it has a trend
  std::vector<float> exact;                  // the deterministic cells, all years
  std::size_t first = 0;                     // the stretch: years [first, first + count)
  std::size_t count = 0;
  std::span<float> cells;                           // cells[d * cell_rows * count + r * count + (y - first)]
  std::array<std::vector<double>, cell_rows> sums;  // the rows' sums of the years so far
  // The base year's total CO2e and gases (by total_rows), once its stretch is drawn.
  std::array<std::vector<double>, total_rows.size()> base_totals;

  std::size_t years() const noexcept { return columns.years(); }
  std::size_t row() const noexcept { return cell_rows * count; }
};

// The cells of the stretch in hand, one buffer for the whole run: a buffer
// for each sub-project would be cleared on the calling thread (16 MB at
// 1000 draws, a tenth of a run at every core) and its pages faulted in
// again. Every cell is written by the draws before it is read.
class cell_buffer {
 public:
  std::span<float> hold(std::size_t count) {
    if (count > capacity_) {
      cells_.reset();
      cells_ = std::make_unique_for_overwrite<float[]>(count);
      capacity_ = count;
    }
    return {cells_.get(), count};
  }

 private:
  std::unique_ptr<float[]> cells_;
  std::size_t capacity_ = 0;
};

// The years whose cells are held at once: all of them when they fit the
// budget, else a multiple of sixteen (the kernel's two batches side by side:
// a lone batch of eight takes nearly as long as two).
std::size_t chunk_years(std::size_t draws, std::size_t years, std::size_t asked) noexcept {
  if (asked != 0) return std::clamp<std::size_t>(asked, 1, std::max<std::size_t>(years, 1));
  const std::size_t fit = cells_budget / (sizeof(float) * cell_rows * std::max<std::size_t>(draws, 1));
  return std::clamp<std::size_t>(fit / 16 * 16, 16, std::max<std::size_t>(years, 16));
}

// to[p] += from[p] for p < count: each total of a year of all sub-projects
// gets its one addition for the sub-project in hand, so the additions may
// go side by side.
template <class To>
void add_years(To* __restrict to, const float* __restrict from, std::size_t count) noexcept {
  for (std::size_t y = 0; y < count; ++y) to[y] += static_cast<To>(from[y]);
}

// The cache lines of `count` totals from `at` on, asked for ahead of their
// additions: each draw's row of them lies a row of all years from the one
// before, too far for the processor to guess.
template <class T>
void prefetch_years(const T* at, std::size_t count) noexcept {
  constexpr std::size_t per_line = 64 / sizeof(T);
  for (std::size_t y = 0; y < count; y += per_line) __builtin_prefetch(at + y, 1);
  __builtin_prefetch(at + count - 1, 1);
}

// Do the stretch's years lie side by side among all sub-projects' years?
// (They do unless a sub-project's years repeat, skip or come out of order
// against the sub-projects' before it.)
bool years_side_by_side(const std::size_t* position, std::size_t count) noexcept {
  for (std::size_t y = 1; y < count; ++y)
    if (position[y] != position[0] + y) return false;
  return true;
}

// Every draw of the stretch in hand: its cells, added to the sums in year order.
void draw_stretch(const run_context& run, subproject_draws& sub, running_totals& totals) {
  const std::size_t row = sub.row();
  const std::size_t count = sub.count;
  const std::size_t piece = draws_per_piece(run.draws, run.threads);
  const std::size_t* const position = sub.position.data() + sub.first;
  const bool side_by_side = count > 0 && years_side_by_side(position, count);
  for_each_piece(run.threads, run.draws, piece, [&](unsigned worker, std::size_t begin, std::size_t end) {
    national_draw& nat = run.national[worker];
    for (std::size_t d = begin; d < end; ++d) {
      if (side_by_side && d + 1 < end) {
        prefetch_years(totals.by_year.data() + (d + 1) * totals.years + position[0], count);
        for (const std::vector<float>& gas : totals.gas_by_year)
          prefetch_years(gas.data() + (d + 1) * totals.years + position[0], count);
      }
      const std::span<const float> m = run.multipliers_of(d);
      prepare_national(run.in, run.groups, run.plan, m, nat);
      const std::span<float> mine(sub.cells.data() + d * row, row);
      account_subproject(sub.columns, sub.first, count, sub.reach, m, nat, mine,
                         {&run.yearly, totals.years, d, &sub.position});
      // The rows' sums side by side, each adding its years in order.
      std::array<double, cell_rows> over_years{};
      std::array<double, cell_rows> over_all{};
      for (std::size_t s = 0; s < cell_rows; ++s) {
        over_years[s] = sub.sums[s][d];
        over_all[s] = totals.sums[s][d];
      }
      for (std::size_t y = 0; y < count; ++y) {
        for (std::size_t s = 0; s < cell_rows; ++s) {
          const auto v = static_cast<double>(mine[s * count + y]);
          over_years[s] += v;
          over_all[s] += v;
        }
      }
      for (std::size_t s = 0; s < cell_rows; ++s) {
        sub.sums[s][d] = over_years[s];
        totals.sums[s][d] = over_all[s];
      }
      // The total stage's years, for the trends.
      double* by_year = totals.by_year.data() + d * totals.years;
      if (side_by_side) add_years(by_year + position[0], mine.data(), count);
      else
        for (std::size_t y = 0; y < count; ++y) by_year[position[y]] += static_cast<double>(mine[y]);
      for (std::size_t g = 1; g < total_rows.size(); ++g) {
        float* gas = totals.gas_by_year[g - 1].data() + d * totals.years;
        const float* cells = mine.data() + total_rows[g] * count;
        if (side_by_side) add_years(gas + position[0], cells, count);
        else
          for (std::size_t y = 0; y < count; ++y) gas[position[y]] += cells[y];
      }
      if (sub.trend_base && *sub.trend_base >= sub.first && *sub.trend_base < sub.first + count)
        for (std::size_t g = 0; g < total_rows.size(); ++g)
          sub.base_totals[g][d] = static_cast<double>(mine[total_rows[g] * count + (*sub.trend_base - sub.first)]);
    }
    run.count((end - begin) * stage_count * std::max<std::size_t>(count, 1));
  });
}

// The summaries of cell block b of the stretch: sixteen cells.
void summarize_block(const run_context& run, const subproject_draws& sub, unsigned worker, std::size_t b,
                     subproject_result& out) {
  const std::size_t n = run.draws;
  const std::size_t row = sub.row();
  std::vector<float>& values = run.cell_scratch[worker];
  values.resize(cell_block * n);
  const std::size_t first = b * cell_block;
  const std::size_t width = std::min(cell_block, row - first);
  const block_moments moments = gather_block(sub.cells.data() + first, row, n, width, values);
  for (std::size_t c = 0; c < width; ++c) {
    const std::size_t s = (first + c) / sub.count;
    const std::size_t y = sub.first + (first + c) % sub.count;
    const std::span<float> draws(values.data() + c * n, n);
    squares_sum squares(moments.mean[c]);
    squares.sum = moments.squares[c];
    out.stages[s].years[y] = {summarize(draws, moments.mean[c], squares.standard_error(n), run.summaries[worker]),
                              static_cast<double>(sub.exact[s * sub.years() + y])};
    if (!out.total_draws.empty()) {
      const auto* const g = std::find(total_rows.begin(), total_rows.end(), s);
      if (g != total_rows.end())
        std::copy(draws.begin(), draws.end(),
                  out.total_draws.begin() +
                      static_cast<std::ptrdiff_t>(
                          (static_cast<std::size_t>(g - total_rows.begin()) * sub.years() + y) * n));
    }
  }
  run.count(n * width);
}

// The years of the stretch after the base year, [from, to): none without a trend.
struct trend_span {
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t years() const noexcept { return to > from ? to - from : 0; }
};

trend_span trend_years_of(const subproject_draws& sub) noexcept {
  if (!sub.trend_base) return {};
  return {std::max(sub.first, *sub.trend_base + 1), sub.first + sub.count};
}

// The deterministic cells of the total's rows, in double: [g][y] of total_rows[g].
using total_years = std::array<std::vector<double>, total_rows.size()>;

// The trend of total_rows[g] to the stretch's years [from + begin, from + end),
// at most trend_block of them: each draw's are side by side in its row.
void trend_of_years(const run_context& run, const subproject_draws& sub, const total_years& deterministic,
                    unsigned worker, std::size_t g, std::size_t begin, std::size_t end, subproject_result& out) {
  const std::size_t base = *sub.trend_base;
  const std::size_t first = trend_years_of(sub).from + begin;
  const std::size_t row = sub.row();
  const float* cells = sub.cells.data() + total_rows[g] * sub.count + (first - sub.first);
  const std::vector<double>& base_totals = sub.base_totals[g];
  // The cells' scratch is free while a trend piece runs on this worker.
  std::vector<float>& gathered = run.cell_scratch[worker];
  gathered.resize(trend_block * run.draws);
  trend_block_of(run.draws, base, first, end - begin, trend_totals<double, float>{base_totals.data(), 1, cells, row},
                 deterministic[g], run.trend_scratch[worker], run.summaries[worker],
                 std::span(out.trend[g]).subspan(first - base - 1, end - begin), gathered);
  run.count(2 * run.draws * (end - begin));
}

// The deterministic sums of the rows over the sub-project's years, and
// the same added to those of all sub-projects (in sub-project order).
std::array<double, cell_rows> deterministic_sums(const subproject_draws& sub, running_totals& totals) {
  const std::size_t years = sub.years();
  std::array<double, cell_rows> over_years{};
  for (std::size_t s = 0; s < cell_rows; ++s) {
    for (std::size_t y = 0; y < years; ++y) {
      const auto v = static_cast<double>(sub.exact[s * years + y]);
      over_years[s] += v;
      totals.deterministic_sums[s] += v;
    }
  }
  return over_years;
}

// Row s's sum over the years: its summary and its drivers (each ranks every draw).
void summarize_sum(const run_context& run, const subproject_draws& sub, unsigned worker, std::size_t s,
                   double deterministic, subproject_result& out) {
  std::vector<double> copy = sub.sums[s];
  out.stages[s].all_years = summary_of(copy, deterministic, run.summaries[worker]);
  out.drivers[s] = run.basis.drivers_of(sub.sums[s], sub.reach.reaches);
}

// Everything summarized of the stretch just drawn, in one step on the
// threads: after the last stretch the stages' sums over the years, then the
// trends' years sixteen to a piece, CO2e's and then each gas's (a thread
// then reads each draw's cache line of the stretch's totals once for the
// sixteen years, formed side by side), then the cells sixteen at a time.
// The larger pieces go first, so that no thread is left with one while the
// others wait; one step instead of three also waits once for its slowest
// thread.
void summarize_stretch(const run_context& run, const subproject_draws& sub, const total_years& deterministic,
                       const std::optional<std::array<double, cell_rows>>& sums_of_last, subproject_result& out) {
  constexpr std::size_t trend_piece = trend_block;
  const std::size_t sums = sums_of_last ? cell_rows : 0;
  const std::size_t trend_years = trend_years_of(sub).years();
  const std::size_t per_trend = (trend_years + trend_piece - 1) / trend_piece;
  const std::size_t trend_pieces = per_trend * total_rows.size();
  const std::size_t blocks = (sub.row() + cell_block - 1) / cell_block;
  for_each_piece(run.threads, sums + trend_pieces + blocks, 1, [&](unsigned worker, std::size_t begin, std::size_t end) {
    for (std::size_t t = begin; t < end; ++t) {
      if (t < sums) {
        summarize_sum(run, sub, worker, t, (*sums_of_last)[t], out);
      } else if (t < sums + trend_pieces) {
        const std::size_t g = (t - sums) / per_trend;
        const std::size_t first = (t - sums) % per_trend * trend_piece;
        trend_of_years(run, sub, deterministic, worker, g, first, std::min(trend_years, first + trend_piece), out);
      } else {
        summarize_block(run, sub, worker, t - sums - trend_pieces, out);
      }
    }
  });
}

// Every sub-project's columns of values, its deterministic cells (every
// multiplier 1), all years: exact[k][s * years + y], and its trend's base
// year. Made on the threads, sub-project by sub-project, before the draws.
// The results themselves are sized as each sub-project's turn comes
// (run_subproject).
struct prepared_subprojects {
  std::vector<subproject_result> results;
  std::vector<subproject_columns> columns;
  std::vector<std::vector<float>> exact;
  std::vector<std::optional<std::size_t>> trend_base;  // when it has a trend
};

prepared_subprojects prepare_subprojects(const run_context& run) {
  const std::size_t count = run.in.subprojects.size();
  prepared_subprojects out{std::vector<subproject_result>(count), std::vector<subproject_columns>(count),
                           std::vector<std::vector<float>>(count), std::vector<std::optional<std::size_t>>(count)};
  for_each_piece(run.threads, count, 1, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const subproject_inputs& inputs = run.in.subprojects[k];
      out.columns[k] = columns_of(inputs);
      const std::size_t years = out.columns[k].years();
      out.exact[k].resize(cell_rows * years);
      account_subproject(out.columns[k], run.plan.subprojects[k], run.ones, run.deterministic_national, out.exact[k]);
      if (const auto base = base_position(year_texts(inputs), run.settings.base_year); base && *base + 1 < years) {
        out.trend_base[k] = base;
        out.results[k].trend_base = *base;
      }
    }
  });
  return out;
}

// Sub-project k: its draws stretch by stretch of years, each stretch's cells
// and trend summarized before the next is drawn, into out (prepared, as are
// its columns and deterministic cells, which it takes).
void run_subproject(const run_context& run, std::size_t k, prepared_subprojects& prepared,
                    const std::vector<std::size_t>& position, running_totals& totals, cell_buffer& cells,
                    subproject_result& out) {
  subproject_draws sub{std::move(prepared.columns[k]),
                       run.plan.subprojects[k],
                       position,
                       prepared.trend_base[k],
                       std::move(prepared.exact[k]),
                       0,
                       0,
                       {},
                       {},
                       {}};
  const std::size_t years = sub.years();
  // Sized only now, so that a run whose writer lets go of each result
  // once written never holds every sub-project's at once.
  for (auto& st : out.stages) st.years.resize(years);
  if (run.settings.keep_draws) out.total_draws.resize(total_rows.size() * years * run.draws);
  if (sub.trend_base)
    for (std::vector<trend_result>& t : out.trend) t.resize(years - *sub.trend_base - 1);
  total_years deterministic;
  for (std::size_t g = 0; g < total_rows.size(); ++g) {
    deterministic[g].resize(years);
    for (std::size_t y = 0; y < years; ++y) {
      deterministic[g][y] = static_cast<double>(sub.exact[total_rows[g] * years + y]);
      // Added as the draws add theirs, so that a draw of every multiplier 1 is the deterministic one.
      double& all = totals.by_year_deterministic[g][position[y]];
      all = g == 0 ? all + deterministic[g][y] : static_cast<double>(static_cast<float>(all) + sub.exact[total_rows[g] * years + y]);
    }
  }
  const std::array<double, cell_rows> over_years = deterministic_sums(sub, totals);
  if (sub.trend_base)
    for (std::vector<double>& b : sub.base_totals) b.resize(run.draws);
  for (auto& v : sub.sums) v.assign(run.draws, 0.0);
  const std::size_t chunk = chunk_years(run.draws, years, run.settings.years_per_chunk);
  // A sub-project without years still has its draws (each sum 0).
  for (sub.first = 0; sub.first == 0 || sub.first < years; sub.first += chunk) {
    sub.count = std::min(chunk, years - sub.first);
    sub.cells = cells.hold(run.draws * sub.row());
    draw_stretch(run, sub, totals);
    const bool last = sub.first + sub.count >= years;
    summarize_stretch(run, sub, deterministic, last ? std::optional(over_years) : std::nullopt, out);
    if (last) break;
  }
}

// The trend of all sub-projects together and the summaries of their sums.
void summarize_all_subprojects(const run_context& run, running_totals& totals, monte_carlo_result& result) {
  const std::size_t all_years = totals.years;
  if (const auto base = base_position(result.years.texts, run.settings.base_year); base && *base + 1 < all_years) {
    result.all_trend_base = *base;
    const std::size_t later = all_years - *base - 1;
    for (std::vector<trend_result>& t : result.all_trend) t.resize(later);
    // trend_block years to a piece, as a sub-project's: each draw's totals
    // of consecutive years are side by side.
    const std::size_t per_trend = (later + trend_block - 1) / trend_block;
    for_each_piece(run.threads, per_trend * total_rows.size(), 1, [&](unsigned worker, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        const std::size_t g = i / per_trend;
        const std::size_t first = i % per_trend * trend_block;
        const std::size_t width = std::min(later - first, trend_block);
        const std::span<trend_result> out = std::span(result.all_trend[g]).subspan(first, width);
        const std::size_t years = totals.years;
        const std::size_t from = *base + 1 + first;
        if (g == 0)
          trend_block_of(run.draws, *base, from, width,
                         trend_totals<double, double>{totals.by_year.data() + *base, years, totals.by_year.data() + from,
                                                      years},
                         totals.by_year_deterministic[g], run.trend_scratch[worker], run.summaries[worker], out);
        else {
          std::vector<float>& gathered = run.cell_scratch[worker];
          gathered.resize(trend_block * run.draws);
          trend_block_of(run.draws, *base, from, width,
                         trend_totals<float, float>{totals.gas_by_year[g - 1].data() + *base, years,
                                                    totals.gas_by_year[g - 1].data() + from, years},
                         totals.by_year_deterministic[g], run.trend_scratch[worker], run.summaries[worker], out,
                         gathered);
        }
        run.count(2 * run.draws * width);
      }
    });
  }
  const std::vector<bool> every_group(run.group_count, true);
  for_each_piece(run.threads, cell_rows, 1, [&](unsigned worker, std::size_t begin, std::size_t end) {
    for (std::size_t s = begin; s < end; ++s) {
      std::vector<double> copy = totals.sums[s];
      result.all[s] = summary_of(copy, totals.deterministic_sums[s], run.summaries[worker]);
      result.all_drivers[s] = run.basis.drivers_of(totals.sums[s], every_group);
    }
  });
}

}  // namespace

std::uint64_t work_units(const workspace_inputs& in, std::uint64_t draws, std::string_view base_year) {
  // Two for each year after the base and each of the total's rows, of each
  // sub-project and of all.
  const auto trend_units = [&](const std::vector<std::string>& years) -> std::uint64_t {
    const auto base = base_position(years, base_year);
    return base && *base + 1 < years.size() ? 2 * total_rows.size() * (years.size() - *base - 1) : 0;
  };
  std::uint64_t per_draw = trend_units(combine_years(in).texts);
  for (const subproject_inputs& sub : in.subprojects)
    per_draw += stage_count * std::max<std::uint64_t>(sub.production.size(), 1) + cell_rows * sub.production.size() +
                trend_units(year_texts(sub));
  return per_draw * draws;
}

std::uint64_t memory_needed(const workspace_inputs& in, const uncertainty_setup& setup, const run_settings& settings) {
  const std::size_t groups = setup.groups.size();
  const std::uint64_t draws = settings.draws;
  const unsigned threads = thread_count(settings.threads);
  const std::size_t correlated = 2 * setup.correlations.size();
  const sampling_method sampling = settings.sampling;
  const auto yearly_groups = static_cast<std::size_t>(
      std::count_if(setup.groups.begin(), setup.groups.end(), [](const group& g) { return g.yearly(); }));
  std::uint64_t years = 1;
  std::uint64_t all_subprojects_years = 0;  // of every sub-project, added
  for (const subproject_inputs& sub : in.subprojects) {
    years = std::max<std::uint64_t>(years, sub.production.size());
    all_subprojects_years += sub.production.size();
  }
  const std::uint64_t combined = combine_years(in).texts.size();
  const std::uint64_t held_years = chunk_years(static_cast<std::size_t>(draws), static_cast<std::size_t>(years), 0);
  const std::uint64_t per_draw =
      12 * static_cast<std::uint64_t>(groups) + 4 * cell_rows * held_years + 32 +
      (8 + 4 * gas_rows) * combined + 168 +
      104 * static_cast<std::uint64_t>(threads) + 24 * static_cast<std::uint64_t>(correlated) +
      (sampling == sampling_method::latin_hypercube ? 24 * static_cast<std::uint64_t>(groups) : 0) +
      12 * static_cast<std::uint64_t>(yearly_groups) * combined +
      (settings.keep_draws ? 16 * all_subprojects_years + 8 * combined + 8 * (total_rows.size() * all_subprojects_years + combined) : 0);
  return per_draw * draws;
}

std::uint64_t physical_memory() noexcept {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

std::string memory_refusal(std::uint64_t draws, std::uint64_t needed, std::uint64_t physical) {
  if (physical == 0 || needed <= physical / 5 * 4) return {};
  const auto gib = [](std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    return std::string(text);
  };
  return "--draws " + std::to_string(draws) + " needs about " + std::to_string(needed) + " bytes of memory (" +
         gib(needed) + "), more than 80 % of the " + std::to_string(physical) + " bytes (" + gib(physical) +
         ") this machine has: ask for fewer draws";
}

monte_carlo_result run_monte_carlo(const workspace_inputs& in, const std::vector<group>& groups,
                                   const run_settings& settings, progress_counter* progress) {
  return run_monte_carlo(in, groups, {}, settings, progress);
}

monte_carlo_result run_monte_carlo(const workspace_inputs& in, const std::vector<group>& groups,
                                   const std::vector<correlation>& correlations, const run_settings& settings,
                                   progress_counter* progress,
                                   const std::function<void(const subproject_result&)>& subproject_done) {
  monte_carlo_result result;
  run_monte_carlo(in, groups, correlations, settings, progress, result, subproject_done);
  return result;
}

void run_monte_carlo(const workspace_inputs& in, const std::vector<group>& groups,
                     const std::vector<correlation>& correlations, const run_settings& settings,
                     progress_counter* progress, monte_carlo_result& result,
                     const std::function<void(const subproject_result&)>& subproject_done) {
  const unsigned threads = thread_count(settings.threads);
  std::vector<float> multipliers = all_multipliers(groups, settings, threads, progress);
  stop_if_asked(stop_of(progress));
  // Groups of one multiplier are correlated over the draws; those that
  // change from year to year within each year (groups.cpp keeps the two apart).
  std::vector<correlation> of_one_multiplier;
  for (const correlation& c : correlations)
    if (!groups[c.first].yearly()) of_one_multiplier.push_back(c);
  impose_correlations(multipliers, groups.size(), of_one_multiplier, threads);
  std::vector<double> reached = reached_rank_correlations(multipliers, groups.size(), correlations, threads);
  stop_if_asked(stop_of(progress));
  const std::size_t all_years = combine_years(in).texts.size();
  std::vector<std::vector<float>> by_year = yearly_multipliers(
      groups, correlations, settings.seed, static_cast<std::size_t>(settings.draws), all_years, settings.sampling,
      threads);
  reached_within_years(by_year, all_years, correlations, threads, reached);
  stand_in_for_the_years(by_year, all_years, groups.size(), multipliers);
  stop_if_asked(stop_of(progress));
  const run_context run(in, groups, std::move(multipliers), std::move(by_year), settings, threads, progress);
  stop_if_asked(stop_of(progress));

  result = monte_carlo_result{};
  result.draws = settings.draws;
  result.reached_correlations = std::move(reached);
  result.years = combine_years(in);
  running_totals totals(run.draws, result.years.texts.size());
  prepared_subprojects prepared = prepare_subprojects(run);
  result.subprojects = std::move(prepared.results);
  cell_buffer cells;
  for (std::size_t k = 0; k < in.subprojects.size(); ++k) {
    run_subproject(run, k, prepared, result.years.of_subproject[k], totals, cells, result.subprojects[k]);
    if (subproject_done) subproject_done(result.subprojects[k]);
  }
  summarize_all_subprojects(run, totals, result);
  if (settings.keep_draws) {
    const std::size_t years = totals.years;
    result.all_year_draws.resize(years * run.draws);
    for (std::size_t d = 0; d < run.draws; ++d)
      for (std::size_t y = 0; y < years; ++y) result.all_year_draws[y * run.draws + d] = totals.by_year[d * years + y];
  }
}

}  // namespace ghguncertainty
