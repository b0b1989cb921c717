// Sub-project by sub-project: the draws, then their summaries.

#include "ghguncertainty/monte_carlo.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <span>

#include "ghguncertainty/parallel.hpp"

namespace ghguncertainty {
namespace {

using modelio::stage_count;
// Cells summarized together: one cache line of each draw's row.
constexpr std::size_t cell_block = 16;

std::size_t draws_per_piece(std::size_t draws, unsigned threads) noexcept {
  return std::clamp<std::size_t>(draws / (std::size_t{threads} * 8), 1, 64);
}

// Every group's multiplier in every draw, draw by draw: multipliers[d * G + g].
std::vector<float> all_multipliers(const std::vector<group>& groups, const run_settings& s, unsigned threads) {
  const std::size_t g = groups.size();
  const auto n = static_cast<std::size_t>(s.draws);
  std::vector<float> out(n * g);
  if (s.sampling == sampling_method::latin_hypercube) {
    const std::vector<double> u = latin_hypercube_uniforms(g, s.seed, n, threads);
    for_each_piece(threads, n, 1024, [&](unsigned, std::size_t begin, std::size_t end) {
      for (std::size_t d = begin; d < end; ++d)
        for (std::size_t k = 0; k < g; ++k) out[d * g + k] = static_cast<float>(multiplier(groups[k].spread, u[d * g + k]));
    });
    return out;
  }
  for_each_piece(threads, n, 1024, [&](unsigned, std::size_t begin, std::size_t end) {
    std::vector<float> m;
    for (std::size_t d = begin; d < end; ++d) {
      draw_multipliers(groups, s.seed, d, m);
      std::copy(m.begin(), m.end(), out.begin() + static_cast<std::ptrdiff_t>(d * g));
    }
  });
  return out;
}

cell_result summary_of(std::span<double> draws, double deterministic) {
  return {summarize(draws), deterministic};
}

}  // namespace

std::uint64_t work_units(const workspace_inputs& in, std::uint64_t draws, std::string_view base_year) {
  // Two for each year after the base, of each sub-project and of all.
  const auto trend_units = [&](const std::vector<std::string>& years) -> std::uint64_t {
    const auto base = base_position(years, base_year);
    return base && *base + 1 < years.size() ? 2 * (years.size() - *base - 1) : 0;
  };
  std::uint64_t per_draw = trend_units(combine_years(in).texts);
  for (const subproject_inputs& sub : in.subprojects)
    per_draw += stage_count * std::max<std::uint64_t>(sub.production.size(), 1) + stage_count * sub.production.size() +
                trend_units(year_texts(sub));
  return per_draw * draws;
}

std::uint64_t memory_needed(const workspace_inputs& in, std::size_t groups, std::uint64_t draws,
                            unsigned threads, std::size_t correlated, sampling_method sampling) {
  std::uint64_t years = 1;
  for (const subproject_inputs& sub : in.subprojects) years = std::max<std::uint64_t>(years, sub.production.size());
  const std::uint64_t per_draw =
      12 * static_cast<std::uint64_t>(groups) + 16 * years + 8 * combine_years(in).texts.size() + 120 +
      104 * static_cast<std::uint64_t>(threads) + 24 * static_cast<std::uint64_t>(correlated) +
      (sampling == sampling_method::latin_hypercube ? 24 * static_cast<std::uint64_t>(groups) : 0);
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
                                   progress_counter* progress) {
  const unsigned threads = thread_count(settings.threads);
  const auto n = static_cast<std::size_t>(settings.draws);
  const std::size_t group_count = groups.size();
  const group_plan plan = plan_groups(groups, in.subprojects.size());

  std::vector<float> multipliers = all_multipliers(groups, settings, threads);
  impose_correlations(multipliers, group_count, correlations, threads);
  const driver_basis basis(multipliers, group_count, threads);

  // The deterministic draw: every multiplier 1.
  const std::vector<float> ones(group_count, 1.0f);
  national_draw deterministic_national;
  prepare_national(in, groups, plan, ones, deterministic_national);

  std::vector<national_draw> national(threads);
  monte_carlo_result result;
  result.draws = settings.draws;
  result.subprojects.resize(in.subprojects.size());
  std::array<std::vector<double>, stage_count> all_sums;
  for (auto& v : all_sums) v.assign(n, 0.0);
  std::array<double, stage_count> all_deterministic{};
  std::vector<float> cells;
  std::array<std::vector<double>, stage_count> sums;
  for (auto& v : sums) v.resize(n);
  std::vector<std::vector<float>> scratch(threads);
  std::vector<std::vector<double>> trend_scratch(threads);
  result.years = combine_years(in);
  const std::size_t all_years = result.years.texts.size();
  std::vector<double> by_year(n * all_years, 0.0);  // all sub-projects' totals, by draw and year
  std::vector<double> by_year_deterministic(all_years, 0.0);

  for (std::size_t k = 0; k < in.subprojects.size(); ++k) {
    const subproject_columns sub = columns_of(in.subprojects[k]);
    const group_plan::subproject_groups& reach = plan.subprojects[k];
    const std::size_t years = sub.years();
    const std::size_t row = stage_count * years;
    cells.resize(n * row);

    for_each_piece(threads, n, draws_per_piece(n, threads), [&](unsigned worker, std::size_t begin, std::size_t end) {
      national_draw& nat = national[worker];
      for (std::size_t d = begin; d < end; ++d) {
        const std::span<const float> m(multipliers.data() + d * group_count, group_count);
        prepare_national(in, groups, plan, m, nat);
        const std::span<float> mine(cells.data() + d * row, row);
        account_subproject(sub, reach, m, nat, mine);
        // The four stages' sums side by side, each adding its years in order.
        std::array<double, stage_count> over_years{};
        std::array<double, stage_count> over_all{};
        for (std::size_t s = 0; s < stage_count; ++s) over_all[s] = all_sums[s][d];
        for (std::size_t y = 0; y < years; ++y) {
          for (std::size_t s = 0; s < stage_count; ++s) {
            const auto v = static_cast<double>(mine[s * years + y]);
            over_years[s] += v;
            over_all[s] += v;
          }
        }
        for (std::size_t s = 0; s < stage_count; ++s) {
          sums[s][d] = over_years[s];
          all_sums[s][d] = over_all[s];
        }
      }
      if (progress != nullptr)
        progress->done.fetch_add((end - begin) * stage_count * std::max<std::size_t>(years, 1),
                                 std::memory_order_relaxed);
    });

    std::vector<float> exact(row);
    account_subproject(sub, reach, ones, deterministic_national, exact);

    subproject_result& out = result.subprojects[k];
    for (auto& st : out.stages) st.years.resize(years);
    const std::size_t blocks = (row + cell_block - 1) / cell_block;
    for_each_piece(threads, blocks, 1, [&](unsigned worker, std::size_t begin, std::size_t end) {
      std::vector<float>& values = scratch[worker];
      values.resize(cell_block * n);
      for (std::size_t b = begin; b < end; ++b) {
        const std::size_t first = b * cell_block;
        const std::size_t width = std::min(cell_block, row - first);
        // The block's cells gathered draw by draw, and their means formed on
        // the way, side by side (each cell's draws in order).
        std::array<mean_sum, cell_block> means;
        for (std::size_t c = 0; c < width; ++c) means[c] = mean_sum(static_cast<double>(cells[first + c]));
        const auto gather = [&](std::size_t cells_in_block) {
          for (std::size_t d = 0; d < n; ++d) {
            for (std::size_t c = 0; c < cells_in_block; ++c) {
              const float v = cells[d * row + first + c];
              values[c * n + d] = v;
              means[c].add(static_cast<double>(v));
            }
          }
        };
        // A whole block with a count the compiler knows (the sums stay in registers).
        if (width == cell_block) {
          gather(cell_block);
        } else {
          gather(width);
        }
        for (std::size_t c = 0; c < width; ++c) {
          const std::size_t cell = first + c;
          const std::span<float> draws(values.data() + c * n, n);
          out.stages[cell / years].years[cell % years] = {summarize(draws, means[c].mean(n)),
                                                          static_cast<double>(exact[cell])};
        }
        if (progress != nullptr) progress->done.fetch_add(n * width, std::memory_order_relaxed);
      }
    });

    for (std::size_t s = 0; s < stage_count; ++s) {
      double over_years = 0.0;
      for (std::size_t y = 0; y < years; ++y) {
        const auto v = static_cast<double>(exact[s * years + y]);
        over_years += v;
        all_deterministic[s] += v;
      }
      std::vector<double> copy = sums[s];
      out.stages[s].all_years = summary_of(copy, over_years);
    }
    for (std::size_t s = 0; s < stage_count; ++s)
      out.drivers[s] = basis.drivers_of(sums[s], reach.reaches);

    // The trend, from the total stage's cells (the first `years` of a draw's row).
    const std::vector<std::size_t>& position = result.years.of_subproject[k];
    for_each_piece(threads, n, 4096, [&](unsigned, std::size_t begin, std::size_t end) {
      for (std::size_t d = begin; d < end; ++d)
        for (std::size_t y = 0; y < years; ++y) by_year[d * all_years + position[y]] += static_cast<double>(cells[d * row + y]);
    });
    std::vector<double> deterministic(years);
    for (std::size_t y = 0; y < years; ++y) {
      deterministic[y] = static_cast<double>(exact[y]);
      by_year_deterministic[position[y]] += deterministic[y];
    }
    if (const auto base = base_position(year_texts(in.subprojects[k]), settings.base_year); base && *base + 1 < years) {
      out.trend_base = *base;
      out.trend.resize(years - *base - 1);
      const auto totals = [&](std::size_t d, std::size_t y) { return static_cast<double>(cells[d * row + y]); };
      for_each_piece(threads, out.trend.size(), 1, [&](unsigned worker, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
          out.trend[i] = trend_of(n, *base, *base + 1 + i, totals, deterministic, trend_scratch[worker]);
        if (progress != nullptr) progress->done.fetch_add(2 * n * (end - begin), std::memory_order_relaxed);
      });
    }
  }
  if (const auto base = base_position(result.years.texts, settings.base_year); base && *base + 1 < all_years) {
    result.all_trend_base = *base;
    result.all_trend.resize(all_years - *base - 1);
    const auto totals = [&](std::size_t d, std::size_t y) { return by_year[d * all_years + y]; };
    for_each_piece(threads, result.all_trend.size(), 1, [&](unsigned worker, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i)
        result.all_trend[i] = trend_of(n, *base, *base + 1 + i, totals, by_year_deterministic, trend_scratch[worker]);
      if (progress != nullptr) progress->done.fetch_add(2 * n * (end - begin), std::memory_order_relaxed);
    });
  }

  for (std::size_t s = 0; s < stage_count; ++s) {
    std::vector<double> copy = all_sums[s];
    result.all[s] = summary_of(copy, all_deterministic[s]);
  }
  for (std::size_t s = 0; s < stage_count; ++s)
    result.all_drivers[s] = basis.drivers_of(all_sums[s], std::vector<bool>(group_count, true));
  return result;
}

}  // namespace ghguncertainty
