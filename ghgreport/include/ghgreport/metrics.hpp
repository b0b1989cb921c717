#pragma once
// CO2e under other climate metrics. The stage files hold CO2e with the IPCC
// AR4 100-year global warming potentials; each also holds its three gases, so
// the report recomputes CO2e = CO2 + w_CH4 x CH4 + w_N2O x N2O under every
// metric below, in double precision from the gas values as printed (F-read;
// every whole number ghgtally prints reads back exactly), added in that order.
// The stage files and stages.csv are never changed by it.
//
//   AR4 100-year, CO2 100, CH4 2, N2O 1 -> 100 + 25 x 2 + 298 x 1 = 448
//   AR6 20-year,  the same gases        -> 100 + 82.5 x 2 + 273 x 1 = 538

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/accounting.hpp"
#include "ghgreport/stage_data.hpp"
#include "ghgreport/summary.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgreport {

inline constexpr std::string_view metrics_name = "Report/metrics.csv";
static_assert(modelio::in_report_folder(metrics_name));

struct climate_metric {
  std::string_view id;      // in metrics.csv: "AR4-GWP100"
  std::string_view name;    // on the page: "AR4 100-year"
  double ch4 = 0.0;         // weight of a unit mass of CH4
  double n2o = 0.0;         // weight of a unit mass of N2O
  std::string_view source;  // where the weights are tabulated
};

// The one table of metrics. The first is the stage files' own.
// AR5 gives CH4 without and with the CO2 its fossil carbon oxidises to (28
// and 30); AR6 tabulates fossil CH4 apart (29.8 for 100 years). Each metric's
// name says which CH4 it weighs.
inline constexpr std::array<climate_metric, 5> climate_metrics{{
    {"AR4-GWP100", "AR4 100-year", static_cast<double>(accounting::co2e_weight_ch4),
     static_cast<double>(accounting::co2e_weight_n2o), "IPCC AR4 WG1, Table 2.14"},
    {"AR5-GWP100", "AR5 100-year, non-fossil CH4", 28.0, 265.0, "IPCC AR5 WG1, Table 8.7 (8.A.1)"},
    {"AR5-GWP100-fossil", "AR5 100-year, fossil CH4", 30.0, 265.0,
     "IPCC AR5 WG1, Table 8.A.1 and its note on fossil CH4"},
    {"AR6-GWP100", "AR6 100-year, fossil CH4", 29.8, 273.0, "IPCC AR6 WG1, Table 7.15"},
    {"AR6-GWP20", "AR6 20-year, fossil CH4", 82.5, 273.0, "IPCC AR6 WG1, Table 7.15"},
}};
inline constexpr std::size_t metric_count = climate_metrics.size();

// CO2e of one stage record under `m`. A gas that is Infinity or NaN gives
// what IEEE arithmetic makes of it; one that is too wide for its field or
// unreadable gives NaN.
double metric_co2e(const stage_year& year, const climate_metric& m) noexcept;

// Sums over the years by [stage][metric]; a year whose value is not finite
// is left out of its sum and counted.
using metric_sums = std::array<std::array<gas_sum, metric_count>, 4>;
metric_sums sum_metrics(const subproject_stages& subproject);

// What the page says of all sub-projects together under each metric.
struct metric_comparison {
  std::array<gas_sum, metric_count> all{};  // total CO2e over the years, by metric
  std::size_t years = 0;                    // of all sub-projects together
  bool incomplete = false;                  // some sub-project is: no sum of all is a total
  std::size_t lowest = 0;                   // the metrics giving the smallest and largest sum
  std::size_t highest = 0;                  // (the first of equals)

  // Whether there is a sum of all to compare at all.
  bool comparable() const noexcept { return !incomplete && years > all[0].left_out; }
};

// From every sub-project's sums (`by_subproject[i]` of sub-project i):
//   totals 448 and 552 under AR4, 460 and 560 under AR5 -> all 1000, 1020; lowest 0, highest 1
metric_comparison compare_metrics(const workspace_stages& workspace, const std::vector<metric_sums>& by_subproject);

// Report/metrics.csv in long form, standard CSV like stages.csv: one row per
// sub-project, stage, year and metric, in that nesting, with the header
//   subproject,tag,production_file,name,stage,year,metric,co2e_<unit>
// Values are the shortest text that reads back to the same double, or NaN,
// Infinity, -Infinity:
//   1,bakk,Production/prod_bakk.txt,,total,2015,AR6-GWP20,41005432.5
std::string metrics_csv(const workspace_stages& workspace, std::string_view unit);

}  // namespace ghgreport
