#pragma once
// The two result files, in standard CSV (RFC 4180: comma-separated, CRLF
// line ends, a field quoted when it holds a comma, a double quote, a line
// break or a blank at either end), like ghgreport's Report/stages.csv.
//
// Report/uncertainty.csv: for each sub-project, each stage (total,
// upstream, midstream, downstream), one row per year and then one row for
// year "all", the sum over its years; then per stage one row for sub-project
// "all", the sum over every sub-project and year:
//   subproject,production_file,stage,year,draws,mean,p2.5,p50,p97.5,deterministic
//   1,Production/prod_bakk.txt,total,2015,1000,15391288.412,...,15373099
//   all,,downstream,all,1000,...
// Report/uncertainty-drivers.csv: for each sub-project's total CO2e over its
// years, then for "all", one row per group, largest |rank_correlation| first:
//   subproject,production_file,group,rank_correlation,variance_share
//   1,Production/prod_bakk.txt,production oil normal 10,0.8412,0.7213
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
using modelio::uncertainty_csv_header;
using modelio::uncertainty_csv_path;

// Every file the run replaces, for the removal of what a killed run left
// beside them (modelio/report_lock.hpp).
inline constexpr std::array<std::string_view, 2> result_paths{uncertainty_csv_path, drivers_csv_path};

// Numbers and fields are written in the forms of modelio/csv_text.hpp.

// The files' contents, built piece by piece into `write` (called with the
// text of a few rows at a time).
void uncertainty_csv(const workspace_inputs& in, const monte_carlo_result& r,
                     const std::function<void(std::string_view)>& write);
std::string drivers_csv(const workspace_inputs& in, const std::vector<group>& groups, const monte_carlo_result& r);

// Makes Report/ when missing and replaces both files, all or none (as
// modelio/replace_files.hpp does it).
void write_result_files(const workspace_inputs& in, const std::vector<group>& groups,
                        const monte_carlo_result& r);

}  // namespace ghguncertainty
