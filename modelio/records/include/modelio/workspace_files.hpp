#pragma once
// The facts of the working directory, each stated once: where every file
// lies, how its records are laid out and what each field is called in
// messages, how outputs are named after their production file, and how long
// fuelswap pauses. The programs, ghgcheck
// and the fuzzer all take them from here. Paths are relative to
// the working directory.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modelio/fixed_text.hpp"
#include "modelio/record_format.hpp"

namespace modelio {

// --- Control files, read by both programs ---------------------------------

// The folder of the control and parameter files.
inline constexpr std::string_view processing_folder = "Processing";

// Four (i2) counts: rows of the oil, natural gas and coal factor tables,
// then the number of file names in the file list.
inline constexpr std::string_view fuel_parameters_path = "Processing/fuel_parameters.txt";
inline constexpr record_format count_format{"(i2)"};
inline constexpr record_fields oil_rows_record{count_format, {"rows of the oil table"}};
inline constexpr record_fields natural_gas_rows_record{count_format, {"rows of the natural gas table"}};
inline constexpr record_fields coal_rows_record{count_format, {"rows of the coal table"}};
inline constexpr record_fields file_count_record{count_format, {"number of file names"}};
inline constexpr std::array<const record_fields<1>*, 4> fuel_parameters_records{
    &oil_rows_record, &natural_gas_rows_record, &coal_rows_record, &file_count_record};

// (A24) names: every onsite-emission file first, then every production file.
inline constexpr std::string_view project_areas_path = "Processing/project_areas.txt";
inline constexpr record_format name_format{"(A24)"};
inline constexpr record_fields onsite_name_record{name_format, {"onsite-emission file name"}};
inline constexpr record_fields production_name_record{name_format, {"production file name"}};

// (i3) year counts, one per sub-project.
inline constexpr std::string_view numyears_path = "Processing/numyears.txt";
inline constexpr record_format numyears_format{"(i3)"};
inline constexpr record_fields numyears_record{numyears_format, {"number of years"}};

// Production, onsite-emission and substituted-production files: a year and
// three values per line.
inline constexpr record_format annual_format{"(A4,F13.0,F13.0,F13.0)"};
inline constexpr record_fields production_record{
    annual_format, {"year", "oil produced", "natural gas produced", "coal produced"}};
inline constexpr record_fields onsite_record{annual_format, {"year", "onsite CO2", "onsite CH4", "onsite N2O"}};
inline constexpr record_fields substitute_record{
    annual_format, {"year", "substituted oil", "substituted natural gas", "substituted coal"}};

// --- ghgtally's parameter files --------------------------------------------

// Oil, natural gas and coal midstream parameters, one line each.
inline constexpr std::string_view overall_parameters_path = "Processing/overall_parameters.txt";
inline constexpr record_format overall_format{"(F5.1,F5.1,F5.1,F9.0,F6.3)"};
inline constexpr record_fields oil_midstream_record{
    overall_format,
    {"national CO2 of oil refining", "national CH4 of oil refining", "national N2O of oil refining",
     "national oil output", "share of oil left out of downstream"}};
inline constexpr record_fields natural_gas_midstream_record{
    overall_format,
    {"national CO2 of natural gas systems", "national CH4 of natural gas systems",
     "national N2O of natural gas systems", "national natural gas output",
     "share of natural gas left out of downstream"}};
inline constexpr record_fields coal_midstream_record{
    overall_format,
    {"national CO2 of coal processing", "national CH4 of coal processing", "national N2O of coal processing",
     "national coal output", "share of coal left out of downstream"}};

// The fuels, in the fixed order of every table and sum.
enum class fuel : std::uint8_t {
  oil,
  natural_gas,
  coal
};
inline constexpr std::array<fuel, 3> fuels{fuel::oil, fuel::natural_gas, fuel::coal};

// The national consumption factor tables, one per fuel.
inline constexpr record_format liquid_gas_factor_format{"(A22,F7.0,F8.6,F11.9,F11.9)"};
inline constexpr record_format coal_factor_format{"(A22,F7.0,F8.0,F11.0,F11.0)"};
inline constexpr record_fields liquid_gas_factor_record{
    liquid_gas_factor_format, {"end use", "national consumption", "CO2 factor", "CH4 factor", "N2O factor"}};
inline constexpr record_fields coal_factor_record{
    coal_factor_format, {"end use", "national consumption", "CO2 factor", "CH4 factor", "N2O factor"}};

struct factor_table_file {
  std::string_view path;
  const record_format& format;
  const record_fields<5>& fields;
  std::size_t rows_line;  // the line of fuel_parameters.txt that gives its rows
};

constexpr factor_table_file factor_table_of(fuel which) noexcept {
  switch (which) {
    case fuel::oil: return {"Processing/consemis_oils.txt", liquid_gas_factor_format, liquid_gas_factor_record, 1};
    case fuel::natural_gas:
      return {"Processing/consemis_ngas.txt", liquid_gas_factor_format, liquid_gas_factor_record, 2};
    case fuel::coal: break;
  }
  return {"Processing/consemis_coal.txt", coal_factor_format, coal_factor_record, 3};
}

// The midstream line of each fuel, in file order.
constexpr const record_fields<5>& midstream_record_of(fuel which) noexcept {
  switch (which) {
    case fuel::oil: return oil_midstream_record;
    case fuel::natural_gas: return natural_gas_midstream_record;
    case fuel::coal: break;
  }
  return coal_midstream_record;
}

// The files every sub-project's results depend on, in the order ghgtally
// reads them; each sub-project's production and onsite-emission files follow.
inline constexpr std::array<std::string_view, 7> ghgtally_shared_inputs{
    fuel_parameters_path, overall_parameters_path, factor_table_of(fuel::oil).path,
    factor_table_of(fuel::natural_gas).path, factor_table_of(fuel::coal).path, project_areas_path,
    numyears_path};

// --- ghgtally's outputs: four stage files per sub-project -----------------

enum class stage : std::uint8_t {
  total,
  upstream,
  midstream,
  downstream
};
inline constexpr std::size_t stage_count = 4;
inline constexpr std::array<stage, stage_count> stages{stage::total, stage::upstream, stage::midstream,
                                                       stage::downstream};

// The tag that names a stage's file: "totl", "upst", "mdst", "dnst".
constexpr std::string_view stage_tag(stage s) noexcept {
  constexpr std::array<std::string_view, 4> tags{"totl", "upst", "mdst", "dnst"};
  return tags[static_cast<std::size_t>(s)];
}

// The stage in words, for people: "total", "upstream", "midstream", "downstream".
constexpr std::string_view stage_name(stage s) noexcept {
  constexpr std::array<std::string_view, 4> names{"total", "upstream", "midstream", "downstream"};
  return names[static_cast<std::size_t>(s)];
}

// The year, then CO2e, CO2, CH4 and N2O.
inline constexpr record_format stage_format{"(A4,F14.0,F14.0,F14.0,F14.0)"};
inline constexpr record_fields stage_record{stage_format, {"year", "CO2e", "CO2", "CH4", "N2O"}};

// Columns 12-15 of a stage file's name hold its tag; the others are those
// of the production file's name:
//   stage_file_name(text24("Production/prod_bakk.txt"), stage::total)
//       -> "Production/totl_bakk.txt"
inline constexpr std::size_t stage_tag_column = 12;

constexpr text24 stage_file_name(const text24& prodfilename, stage s) noexcept {
  text24 name = prodfilename;
  const std::string_view tag = stage_tag(s);
  std::copy(tag.begin(), tag.end(), name.chars.begin() + (stage_tag_column - 1));
  return name;
}

// --- fuelswap's files ------------------------------------------------------

// A header line, then five lines of percentages.
inline constexpr std::string_view substitution_rates_path = "Processing/substitution_rates.txt";
inline constexpr record_format rates_header_format{"(A33)"};
inline constexpr record_format rates_line_format{"(A13,F6.2,F6.2,F6.2)"};
inline constexpr record_fields rates_header_record{rates_header_format, {"heading"}};
inline constexpr record_fields rates_line_record{
    rates_line_format,
    {"row label", "percentage of oil energy", "percentage of natural gas energy", "percentage of coal energy"}};

// A substituted-production file is this directory (which must exist) and
// characters 12 to 24 of the production name, 31 characters in all:
//   substitute_filename(text24("Production/site01.txt")) -> "Input/Substitutes/site01.txt"
// A production name of 11 characters or fewer names the directory itself,
// which the open then refuses.
inline constexpr std::string_view substitutes_directory = "Input/Substitutes/";
inline constexpr std::size_t substitute_name_column = 12;

constexpr text31 substitute_filename(const text24& prodfilename) noexcept {
  text31 name;
  const auto tail = prodfilename.view().substr(substitute_name_column - 1);
  std::copy(substitutes_directory.begin(), substitutes_directory.end(), name.chars.begin());
  std::copy(tail.begin(), tail.end(), name.chars.begin() + substitutes_directory.size());
  return name;
}

// --- Report files: ghgreport's, and ghguncertainty's that ghgreport reads --

// Made when missing by either program.
inline constexpr std::string_view report_folder = "Report";
// The file both programs lock while they read or replace files in Report/
// (modelio/report_lock.hpp); it stays there, empty but for the last holder's
// process number.
inline constexpr std::string_view report_lock_path = "Report/.lock";

// The hand-written list of warnings a modeller has looked at and accepts,
// one a line, which ghgcheck and ghgreport read.
inline constexpr std::string_view accepted_findings_path = "Processing/accepted_findings.txt";

// ghguncertainty's groups of uncertain inputs, one per line.
inline constexpr std::string_view uncertainty_path = "Processing/uncertainty.txt";

// ghguncertainty's results (CSV, a header line first), read back by ghgreport.
inline constexpr std::string_view uncertainty_csv_path = "Report/uncertainty.csv";
inline constexpr std::string_view drivers_csv_path = "Report/uncertainty-drivers.csv";
// A sub-project's rows carry its number, its tag (modelio/subproject_tag.hpp)
// and its production file; the rows over all sub-projects carry 0, "all" and
// an empty production file, and they and the rows over all years are marked
// true in their own column (their year empty). Files of earlier versions
// have no tag column and leave the number of the rows of all empty.
inline constexpr std::string_view uncertainty_csv_header =
    "subproject,tag,production_file,all_subprojects,stage,gas,year,all_years,draws,non_finite,mean,mean_se,p2.5,p2.5_low,"
    "p2.5_high,p50,p50_low,p50_high,p97.5,p97.5_low,p97.5_high,deterministic";
inline constexpr std::string_view drivers_csv_header =
    "subproject,tag,production_file,all_subprojects,stage,gas,group,line,rank_correlation,src,variance_share,within_noise,"
    "srrc,r2,rank_r2";
inline constexpr std::string_view trend_csv_path = "Report/uncertainty-trend.csv";
inline constexpr std::string_view trend_csv_header =
    "subproject,tag,production_file,all_subprojects,gas,base_year,year,draws,"
    "change_non_finite,change_deterministic,change_mean,change_mean_se,change_p2.5,change_p2.5_low,"
    "change_p2.5_high,change_p50,change_p50_low,change_p50_high,change_p97.5,change_p97.5_low,change_p97.5_high,"
    "percent_non_finite,percent_deterministic,percent_mean,percent_mean_se,percent_p2.5,percent_p2.5_low,"
    "percent_p2.5_high,percent_p50,percent_p50_low,percent_p50_high,percent_p97.5,percent_p97.5_low,"
    "percent_p97.5_high";
// The table an inventory reports (IPCC 2006, Vol. 1, Ch. 3, Approach 2), one
// row per sub-project, then all, and per quantity (CO2e, then the total's
// gases): the total over the years, its 95 % range in per cent of the
// reference, and the trend to the last year with its range.
inline constexpr std::string_view inventory_csv_path = "Report/uncertainty-inventory.csv";
inline constexpr std::string_view inventory_csv_header =
    "subproject,tag,production_file,all_subprojects,gas,draws,estimate,mean,reference,lower_percent,upper_percent,"
    "base_year,year,trend_percent,trend_lower_percent,trend_upper_percent";

// What the last runs of ghgtally and of ghguncertainty read, by the digests
// of the files' contents, and whether they finished (modelio/run_manifest.hpp).
// ghgreport compares them with the files as they are now.
inline constexpr std::string_view ghgtally_manifest_path = "Report/ghgtally-manifest.txt";
inline constexpr std::string_view uncertainty_manifest_path = "Report/uncertainty-manifest.txt";

constexpr bool in_report_folder(std::string_view path) noexcept {
  return path.size() > report_folder.size() + 1 && path.starts_with(report_folder) &&
         path[report_folder.size()] == '/';
}
static_assert(in_report_folder(uncertainty_csv_path) && in_report_folder(drivers_csv_path) &&
              in_report_folder(trend_csv_path) && in_report_folder(report_lock_path) &&
              in_report_folder(ghgtally_manifest_path) && in_report_folder(uncertainty_manifest_path));

// --- fuelswap's pauses -----------------------------------------------------

// Every pause lasts the same: 5 seconds unless the environment variable
// FUELSWAP_PAUSE_SECONDS gives another whole number of seconds (0 or more).
inline constexpr int default_pause_seconds = 5;
inline constexpr std::string_view pause_seconds_variable = "FUELSWAP_PAUSE_SECONDS";

// The lines a pause follows: fuelswap pauses by this schedule, and ghgcheck
// adds up the same to tell how long a run will wait.
enum class paused_line : std::uint8_t {
  count,              // the sub-project count line (or the odd-count error line)
  production_opened,  // a sub-project's "Estimaing for production file:" line
  output_opened,      // its "Preparing output file:" line
  calculating,        // a year's "Calculating substituted production." line
  substituted,        // the last of a year's three substituted values
};

// How many pauses follow each of those lines.
constexpr int pauses_after(paused_line line) noexcept {
  constexpr std::array<int, 5> pauses{1, 1, 1, 1, 1};
  return pauses[static_cast<std::size_t>(line)];
}

// The same, by the steps of a run.
inline constexpr int pauses_after_count = pauses_after(paused_line::count);
inline constexpr int pauses_after_production_opened = pauses_after(paused_line::production_opened);
inline constexpr int pauses_after_output_opened = pauses_after(paused_line::output_opened);
inline constexpr int pauses_per_subproject = pauses_after_production_opened + pauses_after_output_opened;
inline constexpr int pauses_per_year = pauses_after(paused_line::calculating) + pauses_after(paused_line::substituted);

}  // namespace modelio
