#pragma once
// The three result files, in standard CSV (RFC 4180: comma-separated, CRLF
// line ends, a field quoted when it holds a comma, a double quote, a line
// break or a blank at either end), like ghgreport's Report/stages.csv.
//
// Report/uncertainty.csv: for each sub-project, each stage (total,
// upstream, midstream, downstream), one row per year and then one row for
// all its years; then per stage one row for all sub-projects and years. The
// rows of all years and of all sub-projects are marked true in their own
// column, their year (and sub-project, production file) left empty:
//   subproject,production_file,all_subprojects,stage,year,all_years,draws,non_finite,mean,mean_se,
//   p2.5,p2.5_low,p2.5_high,p50,p50_low,p50_high,p97.5,p97.5_low,p97.5_high,deterministic
//   1,Production/prod_bakk.txt,false,total,2015,false,1000,0,15391288.412,...,15373099
//   1,Production/prod_bakk.txt,false,total,,true,1000,0,...
//   ,,true,downstream,,true,1000,0,...
// with each percentile's 95 % confidence interval beside it (statistics.hpp).
// Report/uncertainty-drivers.csv: for each sub-project, then for all, for
// each stage's sum over the years, one row per group, largest
// variance_share first (drivers.hpp):
//   subproject,production_file,all_subprojects,stage,group,line,rank_correlation,src,variance_share,within_noise,
//   srrc,r2,rank_r2
//   1,Production/prod_bakk.txt,false,total,production oil normal 8,9,0.715,0.725,0.526,false,0.711,0.9997,0.937
// Report/uncertainty-trend.csv: for each sub-project, then for all, one row
// per year after the base year: the change of total CO2e from the base year,
// absolute and in per cent of the base year's:
//   subproject,production_file,all_subprojects,base_year,year,draws,
//   then for change_ and for percent_: non_finite,deterministic,mean,mean_se,p2.5,p2.5_low,p2.5_high,
//   p50,p50_low,p50_high,p97.5,p97.5_low,p97.5_high
// Numbers are std::to_chars' shortest form that reads back to the same
// double; values that are not numbers are written NaN, Infinity, -Infinity.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "modelio/workspace_files.hpp"

namespace ghguncertainty {

// The files' names and headers: modelio/workspace_files.hpp.
using modelio::drivers_csv_header;
using modelio::drivers_csv_path;
using modelio::report_folder;
using modelio::trend_csv_header;
using modelio::trend_csv_path;
using modelio::uncertainty_csv_header;
using modelio::uncertainty_csv_path;

// Every file the run replaces, for the removal of what a killed run left
// beside them (modelio/report_lock.hpp).
inline constexpr std::array<std::string_view, 3> result_paths{uncertainty_csv_path, drivers_csv_path, trend_csv_path};

// Numbers and fields are written in the forms of modelio/csv_text.hpp.

// The files' contents, built piece by piece into `write` (called with the
// text of a few rows at a time, on the calling thread, in file order). The
// rows of each sub-project are formed on `threads` threads, a few
// sub-projects ahead of the one being written; the bytes do not depend on it.
void uncertainty_csv(const workspace_inputs& in, const monte_carlo_result& r,
                     const std::function<void(std::string_view)>& write, unsigned threads = 1);
std::string drivers_csv(const workspace_inputs& in, const std::vector<group>& groups, const monte_carlo_result& r);
void trend_csv(const workspace_inputs& in, const monte_carlo_result& r,
               const std::function<void(std::string_view)>& write, unsigned threads = 1);
std::string trend_csv(const workspace_inputs& in, const monte_carlo_result& r, unsigned threads = 1);

// Makes Report/ when missing and replaces the three files, all or none (as
// modelio/replace_files.hpp does it).
void write_result_files(const workspace_inputs& in, const std::vector<group>& groups,
                        const monte_carlo_result& r, unsigned threads = 1);

}  // namespace ghguncertainty
