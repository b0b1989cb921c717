#pragma once
// What ghguncertainty found, read back for the page: the 95 % range of each
// sub-project's total CO2e by year and over its years, of all sub-projects
// together, and the inputs that drive the spread most.
//
// Report/uncertainty.csv, its columns found by name (others passed over):
//   subproject,tag,production_file,all_subprojects,stage,year,all_years,draws,...,mean,p2.5,p50,p97.5,
//   deterministic
// for each sub-project (number, tag, production file), for each stage in the
// order total, upstream, midstream, downstream, one row per year (year text
// without blanks at either end) then one marked all_years "true" with an
// empty year; at the end one row per stage marked all_subprojects "true",
// its sub-project 0, its tag "all", production file and year empty. The
// files of earlier versions, without the tag column and with the number of
// the rows of all sub-projects empty, are read too (with a warning).
// Report/uncertainty-drivers.csv, by name too:
//   subproject,tag,production_file,all_subprojects,stage,group,...,rank_correlation,variance_share
// rows per sub-project, then of all, for each stage one row per group (the
// same groups in every block), largest variance_share first; the page uses
// the total's.
// Numbers are doubles as text, or NaN, Infinity, -Infinity.
//
// The files are read strictly against the working directory: the
// sub-projects, production files and years must be those of the stage
// files, every row in its place, once. They are used as one set, or not at
// all (read_uncertainty_files).

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ghgreport/freshness.hpp"
#include "ghgreport/stage_data.hpp"
#include "modelio/run_manifest.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgreport {

// The files' names and headers: modelio/workspace_files.hpp.
using modelio::drivers_csv_header;
using modelio::drivers_csv_path;
using modelio::uncertainty_csv_header;
using modelio::trend_csv_path;
using modelio::uncertainty_csv_path;

struct spread {
  std::size_t draws = 0;
  double mean = 0.0;
  double p2_5 = 0.0;
  double p50 = 0.0;
  double p97_5 = 0.0;
  double deterministic = 0.0;
  // The 95 % confidence intervals of the two ends, when the file has them
  // (columns p2.5_low, p2.5_high, p97.5_low, p97.5_high); NaN when not.
  double p2_5_low = std::numeric_limits<double>::quiet_NaN();
  double p2_5_high = std::numeric_limits<double>::quiet_NaN();
  double p97_5_low = std::numeric_limits<double>::quiet_NaN();
  double p97_5_high = std::numeric_limits<double>::quiet_NaN();
};

// One row of Report/uncertainty-trend.csv: the change of total CO2e from the
// base year to a later year, in per cent of the base year's and absolute.
struct spread_trend {
  std::string base_year;
  std::string year;
  double percent_deterministic = 0.0;
  double percent_p2_5 = 0.0;
  double percent_p97_5 = 0.0;
  double change_deterministic = 0.0;
  double change_p2_5 = 0.0;
  double change_p97_5 = 0.0;
};

struct spread_driver {
  std::string group;
  double rank_correlation = 0.0;
  double variance_share = 0.0;  // a fraction of the variance, 0 to 1
};

struct subproject_spread {
  std::vector<spread> total_by_year;  // the total stage, by record
  spread total_over_years;
  std::array<spread, 4> over_years_by_stage;  // modelio::stages order; [0] is total_over_years
  std::vector<spread_driver> drivers;         // largest first, as the file has them
  std::vector<spread_trend> trend;            // each year after the base year
};

struct uncertainty_results {
  std::vector<subproject_spread> subprojects;  // by sub-project, in order
  spread total_of_all;                         // all sub-projects and years
  std::array<spread, 4> of_all_by_stage;
  std::vector<spread_driver> drivers_of_all;
  bool has_drivers = false;
  std::vector<spread_trend> trend_of_all;
  bool has_trend = false;
  // By file (uncertainty.csv, drivers, trend): read in the layout of
  // earlier versions, without the tag column.
  std::array<bool, 3> without_tag{};  // The run manifest the files were checked against; none for results
  // judged by their dates.
  std::optional<modelio::run_manifest> run;
};

// A problem in a file: its 1-based line and what is wrong there.
struct file_problem {
  std::size_t line = 0;
  std::string cause;
};

// The files' texts against the workspace; a problem when they break a rule.
struct spread_reading {
  uncertainty_results results;
  std::optional<file_problem> problem;
};
spread_reading parse_uncertainty(std::string_view text, const workspace_stages& workspace);
// Fills the drivers of `results` from the drivers file's text.
std::optional<file_problem> parse_drivers(std::string_view text, const workspace_stages& workspace,
                                          uncertainty_results& results);
// Fills the trends of `results` from Report/uncertainty-trend.csv's text:
//   subproject,tag,production_file,all_subprojects,gas,base_year,year,...,change_deterministic,...,change_p2.5,...
// rows per sub-project, then of all, each year after the base year: every
// sub-project's years after its base year, then all sub-projects' years in
// the order they first appear after theirs. With the gas column, each
// owner's years come four times, gas by gas (co2e, co2, ch4, n2o); the page
// keeps the co2e rows and only checks the others. Files of earlier versions
// have no gas column, and all their rows are CO2e.
std::optional<file_problem> parse_trend(std::string_view text, const workspace_stages& workspace,
                                        uncertainty_results& results);

// The three files from Report/ as one set, when uncertainty.csv or the run
// manifest is there. With Report/uncertainty-manifest.txt: used only when
// every file ghguncertainty reads (ghgtally's inputs and
// Processing/uncertainty.txt) has the content the manifest records, and the
// three files are the ones it records, by their digests. Without it (results
// of an earlier version): only when each file present is at least as new as
// every file of `made_from` (the stage files, their inputs and the groups).
// Then each file is read strictly; a problem anywhere, and the whole set is
// left off, with why: for the page where the ranges would be,
//   "uncertainty results older than their inputs: run ghguncertainty again
//    (Report/uncertainty.csv is older than Production/totl_a.txt)"
// and for a warning line, with the files named by `name`, ending in
// "; no uncertainty results are shown".
struct uncertainty_files {
  std::optional<uncertainty_results> results;
  std::string left_off;  // empty unless the files are there but not used
  std::string warning;
  bool by_dates = false;  // judged by dates, for want of the manifest
  // Files used though in an earlier layout, for a warning line:
  //   "Report/uncertainty.csv: an earlier layout, without the tag column; read as it is (...)"
  std::string layout_warning;
};
uncertainty_files read_uncertainty_files(const workspace_stages& workspace, const std::vector<std::string>& made_from,
                                         const std::function<std::string(std::string_view)>& name);

// ghguncertainty --against's Report/uncertainty-difference.csv: the 95 %
// range of this directory's CO2e less the other's, by common random
// numbers. Used only when the run manifest is usable, every file
// ghguncertainty reads has the content it records and the file is the one it
// names among its outputs, by its digest; otherwise left off, with why
// (for the page, and for a warning line with the files named by `name`).
inline constexpr std::string_view difference_csv_path = "Report/uncertainty-difference.csv";

struct difference_range {
  double p2_5 = 0.0, p97_5 = 0.0, deterministic = 0.0;
};

struct difference_file {
  bool present = false;
  // The total over the shared years by the sub-project's tag here, and
  // over all matched sub-projects; none when the file does not give it.
  std::vector<std::pair<std::string, difference_range>> by_tag;
  std::optional<difference_range> of_all;
  std::string left_off;  // empty when the file is there and used
  std::string warning;
};
difference_file read_difference_file(const workspace_stages& workspace,
                                     const std::function<std::string(std::string_view)>& name);

}  // namespace ghgreport
