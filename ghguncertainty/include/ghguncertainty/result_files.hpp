#pragma once
// The result files, in standard CSV (RFC 4180: comma-separated, CRLF
// line ends, a field quoted when it holds a comma, a double quote, a line
// break or a blank at either end), like ghgreport's Report/stages.csv.
//
// Report/uncertainty.csv: for each sub-project, each stage's CO2e (total,
// upstream, midstream, downstream) and then the total's CO2, CH4 and N2O,
// one row per year and then one row for all its years; then the same rows
// for all sub-projects and years. A
// sub-project's rows begin with its key (number, tag, production file), those
// of all sub-projects with 0, "all" and no file (modelio/subproject_tag.hpp);
// the rows of all years and of all sub-projects are marked true in their own
// column, their year left empty:
//   subproject,tag,production_file,all_subprojects,stage,gas,year,all_years,draws,non_finite,mean,mean_se,
//   p2.5,p2.5_low,p2.5_high,p50,p50_low,p50_high,p97.5,p97.5_low,p97.5_high,deterministic
//   1,bakk,Production/prod_bakk.txt,false,total,co2e,2015,false,1000,0,15391288.412,...,15373099
//   1,bakk,Production/prod_bakk.txt,false,total,co2e,,true,1000,0,...
//   0,all,,true,total,n2o,,true,1000,0,...
// with each percentile's 95 % confidence interval beside it (statistics.hpp).
// Report/uncertainty-drivers.csv: for each sub-project, then for all, for
// each stage's sum over the years, one row per group, largest
// variance_share first (drivers.hpp):
//   subproject,tag,production_file,all_subprojects,stage,gas,group,line,rank_correlation,src,variance_share,
//   within_noise,srrc,r2,rank_r2
//   1,bakk,Production/prod_bakk.txt,false,total,co2e,production oil normal 8,9,0.715,0.725,0.526,false,0.711,0.9997,0.937
// Report/uncertainty-trend.csv: for each sub-project, then for all, for
// the total's CO2e, then its CO2, CH4 and N2O, one row per year after the
// base year: the change from the base year, absolute and in per cent of the
// base year's:
//   subproject,tag,production_file,all_subprojects,gas,base_year,year,draws,
//   then for change_ and for percent_: non_finite,deterministic,mean,mean_se,p2.5,p2.5_low,p2.5_high,
//   p50,p50_low,p50_high,p97.5,p97.5_low,p97.5_high
// Numbers are std::to_chars' shortest form that reads back to the same
// double; values that are not numbers are written NaN, Infinity, -Infinity.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/statistics.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/run_manifest.hpp"
#include "modelio/sha256.hpp"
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
// beside them (modelio/report_lock.hpp): the four result files
// (inventory_file.hpp for the last) and the run manifest that ties them
// together (manifest.hpp).
inline constexpr std::array<std::string_view, 5> result_paths{uncertainty_csv_path, drivers_csv_path, trend_csv_path,
                                                              modelio::inventory_csv_path,
                                                              modelio::uncertainty_manifest_path};

// Numbers and fields are written in the forms of modelio/csv_text.hpp.

// The asked percentiles (run_settings' percentile_names) end a file's
// header and its rows, after the other columns, so that a file without
// them is the same bytes as one of a run that asks none. For each prefix
// in turn (a trend row has the change's summary, then the per cent's), for
// each name in the order asked: pNAME, pNAME_low, pNAME_high.
//   header_with("a,b", {"5", "95"}) -> "a,b,p5,p5_low,p5_high,p95,p95_low,p95_high"
inline constexpr std::array<std::string_view, 1> summary_prefixes{""};
inline constexpr std::array<std::string_view, 2> trend_prefixes{"change_", "percent_"};
std::string header_with(std::string_view header, const std::vector<std::string>& percentiles,
                        std::span<const std::string_view> prefixes = summary_prefixes);
// A summary's asked percentiles, each with its interval's two ends, every
// value after a comma: the fields of one prefix's columns above.
void append_asked(std::string& out, const spread_summary& m);

// The files' contents, built piece by piece into `write` (called with the
// text of a few rows at a time, on the calling thread, in file order). The
// rows of each sub-project are formed on `threads` threads, a few
// sub-projects ahead of the one being written; the bytes do not depend on it.
// `percentiles`: the names of those asked in the run that made `r`.
void uncertainty_csv(const workspace_inputs& in, const monte_carlo_result& r,
                     const std::function<void(std::string_view)>& write, unsigned threads = 1,
                     const std::vector<std::string>& percentiles = {});
std::string drivers_csv(const workspace_inputs& in, const std::vector<group>& groups, const monte_carlo_result& r);
void trend_csv(const workspace_inputs& in, const monte_carlo_result& r,
               const std::function<void(std::string_view)>& write, unsigned threads = 1,
               const std::vector<std::string>& percentiles = {});
std::string trend_csv(const workspace_inputs& in, const monte_carlo_result& r, unsigned threads = 1,
                      const std::vector<std::string>& percentiles = {});

// The files written while the run goes on. Made before the first
// draw, it makes Report/ when missing and begins the files ahead
// (modelio/replace_files.hpp: their temporaries are this process's, which no
// other run removes, and not seen at the files' names). With `write_ahead`,
// a thread of its own forms and writes each sub-project's rows as soon as
// its result is complete, while the draws of the next go on; `finish`
// forms on the threads what it has not reached, adds the rows of all
// sub-projects, the drivers and the inventory table, and replaces the four files and the run
// manifest (with the four files' digests added), all or none.
// The bytes are those of the functions above, written ahead or not. A run
// that ends before `finish` (a failure, an interruption) leaves no file but
// Report/ itself. The temporaries are begun ahead also without
// `write_ahead`.
// --draws-out: the totals' draws of a run made with keep_draws, as a NumPy
// .npy file of float64 of shape (cells, draws), and the CSV index of its
// cells, one row each in the array's order (docs/ghguncertainty.md).
struct draws_files {
  std::string array;
  std::string index;
};
draws_files draws_out_files(const workspace_inputs& in, const monte_carlo_result& r);
inline constexpr std::string_view draws_index_header =
    "row,subproject,tag,production_file,all_subprojects,stage,gas,year";

class result_writer {
 public:
  // `percentiles`: the names of the asked percentiles (run_settings'
  // percentile_names), whose columns the headers end with.
  result_writer(const workspace_inputs& in, std::uint64_t draws, bool write_ahead,
                const std::vector<std::string>& percentiles = {});
  result_writer(const result_writer&) = delete;
  result_writer& operator=(const result_writer&) = delete;
  ~result_writer();

  // The next sub-project's result is complete (run_monte_carlo's
  // subproject_done): it must stay where it is, unchanged, until `finish`,
  // and outlive the writer (the result made before it: the writer's thread
  // may still read it until the writer is gone). A failure of the writer's
  // so far (a full disk) is thrown here.
  void subproject_done(const subproject_result& r);
  // The same for a result the writer may thin out once it has written its
  // rows: the summaries of its years and every trend year but the last are
  // then let go (released_rows), which is what keeps a run of many
  // sub-projects from holding them all until the end. What `finish` and the
  // rest of a run read stays: the sums over the years, the drivers, the
  // last year of each trend and the draws kept.
  void subproject_done_releasing(subproject_result& r);
  // For the run's result, whose sub-projects were all handed to
  // subproject_done (or, without write_ahead, none or all of them); with the
  // folder's lock held (modelio/report_lock.hpp).
  void finish(const std::vector<group>& groups, const monte_carlo_result& r, unsigned threads,
              modelio::run_manifest manifest = {});
  // One more file of the set (the difference against another directory),
  // replaced with the others and named in the manifest; before `finish`.
  void add_file(std::string_view path, std::string text);

 private:
  void write_ahead_loop();
  void stop_writer() noexcept;
  // Appends to one of the three files begun ahead, its digest kept up with the bytes.
  void write_file(std::size_t file, std::string_view bytes);

  const workspace_inputs& in_;
  const std::vector<std::string> tags_;  // of the sub-projects, for their rows
  const std::string draws_;
  modelio::file_replacement files_;
  std::size_t cells_file_ = 0, drivers_file_ = 0, trend_file_ = 0;
  std::vector<std::pair<std::string, std::string>> extra_;  // path, text
  std::array<modelio::sha256, 3> digests_;                  // by file number: written by one thread at a time
  std::mutex lock_;
  std::condition_variable changed_;
  struct handed {
    const subproject_result* result;
    subproject_result* releasing;  // the same, when it may be thinned out; else null
  };
  std::vector<handed> done_;  // under lock_, as are the three below
  std::size_t written_ = 0;   // the sub-projects whose rows are written
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread writer_;
};

// Lets go of r's rows of the years and of its trend years but the last:
// what a result keeps once the writer has written them. Short of memory for
// the last years' copies it throws (the run then fails as on any write).
void release_rows(subproject_result& r);

// The whole of result_writer at once, for a result at hand.
void write_result_files(const workspace_inputs& in, const std::vector<group>& groups,
                        const monte_carlo_result& r, unsigned threads = 1, modelio::run_manifest manifest = {},
                        const std::vector<std::string>& percentiles = {});

}  // namespace ghguncertainty
