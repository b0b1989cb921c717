#pragma once
// Report/uncertainty-inventory.csv: the uncertainty table an inventory
// reports (IPCC 2006, Vol. 1, Ch. 3, Approach 2, its table 3.3 as far as it
// applies), from the run's summaries, in the CSV forms of result_files.hpp:
//   subproject,tag,production_file,all_subprojects,gas,draws,estimate,mean,reference,lower_percent,upper_percent,
//   base_year,year,trend_percent,trend_lower_percent,trend_upper_percent
//   1,bakk,Production/prod_bakk.txt,false,co2e,10000,204145100,205628812.35,estimate,-6.44,8.21,2015,2026,...
//   1,bakk,Production/prod_bakk.txt,false,co2,10000,...,estimate,...,2015,2026,...
//   0,all,,true,co2e,10000,...
// For each sub-project, then all of them: CO2e, then the total's CO2, CH4
// and N2O, each of the total over the years. `estimate` is ghgtally's value
// (every multiplier 1), `mean` that over the draws; the range's ends p2.5
// and p97.5 are given in per cent of the reference, 100 (p - reference) /
// |reference| (NaN for a reference of 0 or not finite). The reference is the
// estimate: it is the figure the inventory reports, the same in every run,
// and the range then says how far the true value may lie from it; the mean
// moves with the draws and, with skewed inputs, lies off the reported figure
// (the file gives it, for a table relative to the mean). Each row adds its
// trend: the change from the base year to the last year in per cent of the
// base year's, ghgtally's and the ends of its 95 % range (for all
// sub-projects, to the last year that every sub-project has: a later one
// would compare a sum without some of them with one with all). Without a
// later year the trend's years are empty and its numbers NaN.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"

namespace ghguncertainty {

inline constexpr std::string_view inventory_reference = "estimate";

// One row of the table.
struct inventory_row {
  std::size_t subproject = 0;  // from 1; 0 for all sub-projects
  std::size_t cell_row = 0;    // draw.hpp: 0 the total's CO2e, then its gases
  std::uint64_t draws = 0;
  double estimate = 0.0;
  double mean = 0.0;
  double lower_percent = 0.0;  // of the reference
  double upper_percent = 0.0;
  std::string base_year;  // of the trend; empty, and its numbers NaN, without one
  std::string year;
  double trend_percent = std::numeric_limits<double>::quiet_NaN();
  double trend_lower_percent = std::numeric_limits<double>::quiet_NaN();
  double trend_upper_percent = std::numeric_limits<double>::quiet_NaN();
};

std::vector<inventory_row> inventory_rows(const workspace_inputs& in, const monte_carlo_result& r);

// The file's text, its header first; `tags` are the sub-projects' tags.
std::string inventory_csv(const workspace_inputs& in, const std::vector<std::string>& tags,
                          const std::vector<inventory_row>& rows);
// The same of a result at hand, the tags formed from the production files.
std::string inventory_csv(const workspace_inputs& in, const monte_carlo_result& r);

}  // namespace ghguncertainty
