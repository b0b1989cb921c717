#pragma once
// ghguncertainty DIR --against OTHER: the uncertainty of DIR's results less
// OTHER's, where both share the uncertain inputs. Each draw applies the same
// multipliers to both sides (common random numbers: the same groups, drawn
// from the same streams, correlated alike), accounts each side, and takes
// the difference of every cell both have; the difference's draws are then
// summarized like any cell's. Never formed from the two sides' own ranges.
//
// Sub-projects are matched by their tag (the production file's name less
// "prod_" and ".txt": modelio's subproject tag rule), years by their text;
// cells of one side alone are left out, and the sums over years and over
// sub-projects take only the cells both sides have.
//
// Report/uncertainty-difference.csv, replaced with the other result files:
//   subproject,tag,production_file,all_subprojects,stage,year,all_years,draws,non_finite,
//   mean,mean_se,p2.5,p50,p97.5,deterministic
//   1,bakk,Production/prod_bakk.txt,false,total,2015,false,1000,0,931042.5,...,931042
//   1,bakk,Production/prod_bakk.txt,false,total,,true,1000,0,...
//   0,all,,true,total,,true,1000,0,...
// `subproject` and `production_file` are DIR's; CO2e in the mass unit of the
// onsite files; `deterministic` is the difference with every multiplier 1
// (ghgtally's values of DIR less OTHER's). The asked percentiles
// (--percentiles) end each row, as in Report/uncertainty.csv
// (result_files.hpp: header_with); without them the file is as it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ghguncertainty/correlation.hpp"
#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/statistics.hpp"
#include "modelio/error.hpp"

namespace ghguncertainty {

inline constexpr std::string_view difference_csv_path = "Report/uncertainty-difference.csv";
inline constexpr std::string_view difference_csv_header =
    "subproject,tag,production_file,all_subprojects,stage,year,all_years,draws,non_finite,mean,mean_se,p2.5,p50,"
    "p97.5,deterministic";

// The other side, read from its own directory.
struct other_side {
  workspace_inputs in;
  uncertainty_setup setup;
};

// A failure in OTHER, its file named as the user names it already (not
// under DIR, as the run's other failures are).
class other_side_error : public modelio::model_error {
 public:
  explicit other_side_error(const modelio::model_error& e) : modelio::model_error(e) {}
};

// Reads OTHER (`path`, as the run opens it from inside DIR) as ghgtally
// reads it, and its uncertainty file; failures name its files under `shown`
// (OTHER as the user gave it), as an other_side_error.
other_side read_other_side(const std::string& path, const std::string& shown);

// Why the two sides' groups cannot share their draws, or empty when they
// can: the same groups (each line's text, comments and blank lines aside)
// and the same correlations, in the same order.
std::string shared_groups_problem(const uncertainty_setup& mine, const uncertainty_setup& other);

struct difference_cell {
  std::size_t subproject = 0;  // 0-based in DIR; the sub-project count of DIR for all sub-projects
  std::size_t stage = 0;       // modelio::stages order
  std::string year;            // empty for all years
  spread_summary spread;
  double deterministic = 0.0;
};

struct difference_result {
  std::uint64_t draws = 0;
  std::vector<std::string> percentiles;  // the names of those asked, whose columns end the rows
  std::vector<difference_cell> cells;    // in the file's order
  // What was left out, one line each, for the console:
  //   "sub-project 2 (perm) of ws has no match in alt"
  //   "year 2024 of sub-project 3 (pwdr) is in ws alone"
  std::vector<std::string> left_out;
};

// The draws of both sides by `settings` (its draws, seed, threads,
// sampling and asked percentiles) over `groups` and `correlations`, resolved against each side's
// own sub-projects (`mine_groups`, `other_groups`: the same lines).
difference_result run_difference(const workspace_inputs& mine, const std::vector<group>& mine_groups,
                                 const workspace_inputs& other, const std::vector<group>& other_groups,
                                 const std::vector<correlation>& correlations, const run_settings& settings,
                                 std::string_view mine_name, std::string_view other_name);

// The CSV file's text.
std::string difference_csv(const workspace_inputs& mine, const difference_result& r);

}  // namespace ghguncertainty
