#pragma once
// The Monte Carlo run: every draw of every sub-project, and what is reported
// of them. Sub-projects are taken one after the other; within one, the draws
// are spread over the threads, each draw computed from its own multipliers.
// Only the sub-project in hand keeps every draw of its cells, so the
// percentiles are exact, and of those only a stretch of its years at a time
// (draws x 7 cell rows x the stretch's years single-precision values): each
// stretch is drawn, its cells and trend years summarized, then the next.
// What runs on over the years is kept per draw: the rows' sums, the base
// year's total and gases, and the sums over all sub-projects (a double for
// each row, and for each year of all sub-projects one for the total's CO2e
// and a float for each of its gases, for their trends).
//
// Sums over years and sub-projects are formed per draw in double from the
// single-precision cells: a sub-project's years in order; for all
// sub-projects one running sum, sub-project 1's years in order, then
// sub-project 2's, and so on. The one exception is the total's gases of
// each year of all sub-projects, for their trends: added sub-project by
// sub-project in single precision, as doubles they would hold 240 MB more
// at 10 000 draws of 999 years; their rounding (a few parts in a million of
// the year's total at most) is far below the width of the percentiles'
// intervals. Their deterministic values are added the same way, so that
// without spread every percentile is the deterministic value. Nothing
// depends on the number of threads.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ghguncertainty/correlation.hpp"
#include "ghguncertainty/draw.hpp"
#include "ghguncertainty/drivers.hpp"
#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/parallel.hpp"
#include "ghguncertainty/sampling.hpp"
#include "ghguncertainty/statistics.hpp"
#include "ghguncertainty/trend.hpp"
#include "modelio/workspace_files.hpp"

namespace ghguncertainty {

// Enough for the example's ranges and drivers to be stable (docs/ghguncertainty.md).
inline constexpr std::uint64_t default_draws = 10000;

struct run_settings {
  std::uint64_t draws = default_draws;
  std::uint64_t seed = default_seed;
  unsigned threads = 0;   // every core
  std::string base_year;  // of the trends; empty: each one's first year
  sampling_method sampling = sampling_method::plain;
  // The years of a sub-project whose cells are held at once; 0: as many as
  // fit a budget of 28 MiB (all 999 years below about 1000 draws). The
  // results do not depend on it.
  std::size_t years_per_chunk = 0;
  // --percentiles as given (empty: not given), and the percentiles it asks
  // beside 2.5/50/97.5, as given (such as "5") and as fractions (0.05).
  std::string percentiles_asked;
  // Keep the totals' draws (--draws-out): subproject_result::total_draws
  // and monte_carlo_result::all_year_draws.
  bool keep_draws = false;
  std::vector<std::string> percentile_names;
  std::vector<double> percentiles;
};

struct cell_result {
  spread_summary spread;
  double deterministic = 0.0;  // every multiplier 1: what ghgtally writes
};

struct stage_result {
  std::vector<cell_result> years;  // in file order
  cell_result all_years;           // the sum over the years
};

// Per cell row (draw.hpp: each stage's CO2e, then the total's gases), of the
// sum over the years (drivers.hpp).
using stage_drivers = std::array<driver_set, cell_rows>;

// The cell rows of the total, in the order of total_draws and of the
// trends: CO2e, CO2, CH4, N2O.
inline constexpr std::array<std::size_t, 4> total_rows{0, modelio::stage_count, modelio::stage_count + 1,
                                                       modelio::stage_count + 2};

// The trend of each of the total's cell rows: [g] of total_rows[g], each
// year after the base year.
using total_trends = std::array<std::vector<trend_result>, total_rows.size()>;

struct subproject_result {
  std::array<stage_result, cell_rows> stages;  // by cell row: [s] stage s's CO2e, then the total's gases
  stage_drivers drivers;
  std::size_t trend_base = 0;  // the base year's position
  total_trends trend;          // the same years for each; all empty without a trend
  // With keep_draws: the total's draws, CO2e then CO2, CH4 and N2O (its
  // rows total_rows), year by year: [(g * years + y) * draws + d].
  std::vector<float> total_draws;
};

struct monte_carlo_result {
  std::uint64_t draws = 0;
  std::vector<double> reached_correlations;  // Spearman's rho of each correlation's groups over the draws
  std::vector<subproject_result> subprojects;
  std::array<cell_result, cell_rows> all;  // every sub-project and year, per cell row
  stage_drivers all_drivers;
  // With keep_draws: the total CO2e of all sub-projects in each year of
  // `years`, summed in double in sub-project order: [y * draws + d].
  std::vector<double> all_year_draws;
  combined_years years;  // of all sub-projects together
  std::size_t all_trend_base = 0;
  total_trends all_trend;
};

// Units of work done so far, for a progress display on another thread: for
// each sub-project four per draw and year (its draws, a sub-project without
// years counting as one year), then one per draw and cell, seven a year
// (the summaries of its cells), then eight per draw and year of its trend
// (two for each of CO2e and the three gases); at the end eight per draw and
// year of the trend of all sub-projects.
// `writing` is set by the driver once the run is summarized and its files
// are being written.
// `stop`, set from another thread (an embedding program's interruption),
// ends the run at the next piece of work done: run_monte_carlo then throws
// run_stopped, and the result is gone as after any failure.
struct progress_counter {
  std::atomic<std::uint64_t> done{0};
  std::uint64_t total = 0;
  std::atomic<bool> writing{false};
  std::atomic<bool> stop{false};
};

std::uint64_t work_units(const workspace_inputs& in, std::uint64_t draws, std::string_view base_year = {});

// The bytes a run of `setup`'s groups with `settings` holds at most (on
// thread_count(settings.threads) threads), about:
// per draw the multipliers and their ranks (12 bytes a group), the cells of
// the stretch of years held at once (28 bytes a year) and the base year's
// total and gases (32 bytes), the totals of all sub-projects by year
// (20 bytes each of their years: CO2e 8, each gas 4), the per-draw sums and the
// summaries' working copies (about 168 bytes), each thread's scratch
// (about 104 bytes), for reordering `correlated` groups, their scores and
// the order of the draws (24 bytes a correlated group), and for a Latin
// hypercube the uniform numbers and the strata's order (24 bytes a group),
// and for each group that changes from year to year its multipliers and
// their normal scores (12 bytes each year of all sub-projects); with
// keep_draws, the draws kept (16 bytes a year of each sub-project, 8 a year
// of all) and the array formed of them (8 bytes each of its cells).
std::uint64_t memory_needed(const workspace_inputs& in, const uncertainty_setup& setup, const run_settings& settings);

// The machine's memory (physical pages x page size), 0 when unknown.
std::uint64_t physical_memory() noexcept;

// Empty when `needed` bytes fit in 80 % of `physical` (or `physical` is 0);
// otherwise why the run is refused:
//   --draws 100000000 needs about 52000000000 bytes of memory (48.4 GiB), more than 80 % of the
//   25769803776 bytes (24.0 GiB) this machine has: ask for fewer draws
std::string memory_refusal(std::uint64_t draws, std::uint64_t needed, std::uint64_t physical);

// The groups' multipliers are drawn independently, then reordered over the
// draws to the correlations (correlation.hpp); none: independent groups.
// `subproject_done`, when given, is called on the calling thread with each
// sub-project's result as soon as it is complete, in sub-project order; the
// result stays where it is, unchanged, in the monte_carlo_result returned
// (which, should the run end in an exception, is gone: see below).
monte_carlo_result run_monte_carlo(const workspace_inputs& in, const std::vector<group>& groups,
                                   const std::vector<correlation>& correlations, const run_settings& settings,
                                   progress_counter* progress = nullptr,
                                   const std::function<void(const subproject_result&)>& subproject_done = {});
// The same into `result`, which the caller holds: the sub-projects handed to
// subproject_done stay where they are also when the run ends in an
// exception, for as long as the caller keeps `result`.
void run_monte_carlo(const workspace_inputs& in, const std::vector<group>& groups,
                     const std::vector<correlation>& correlations, const run_settings& settings,
                     progress_counter* progress, monte_carlo_result& result,
                     const std::function<void(const subproject_result&)>& subproject_done);
monte_carlo_result run_monte_carlo(const workspace_inputs& in, const std::vector<group>& groups,
                                   const run_settings& settings, progress_counter* progress = nullptr);

}  // namespace ghguncertainty
