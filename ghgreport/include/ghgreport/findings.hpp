#pragma once
// What ghgcheck's checks find in the inputs the results were computed from,
// for the page and Report/findings.csv. The checks are ghgcheck's own
// library, run for ghgtally over the working directory as it is now; the
// report never reads ghgcheck's printed lines.
//
// A finding concerns the sub-projects whose files it is in: a sub-project's
// production and onsite-emission files and its stage files, and its own
// lines of the lists (line k and n + k of Processing/project_areas.txt,
// line k of Processing/numyears.txt, for sub-project k of n). A finding in
// any other file (the count file, the parameter and factor tables, the
// lists' other lines) is in a file every sub-project's results come from,
// and concerns them all. A finding in Processing/accepted_findings.txt (an
// entry that accepts nothing, or an error) is about the acceptances, and
// concerns no sub-project's figures.
//
// Report/findings.csv, standard CSV like stages.csv, one row per finding in
// the order the check meets them, keyed like stages.csv by the sub-project it
// concerns (its number, tag, production file and display name); the four are
// empty for a finding that concerns several sub-projects (a file they share)
// or none (the acceptances):
//   subproject,tag,production_file,name,code,severity,file,line,column,message
//   1,a,Production/prod_a.txt,,,error,Production/prod_a.txt,2,5,"oil produced: found ""  12x4"" where F13.0 expects a number"
// severity is error, warning, or note for a finding the modeller accepted
// (its reason follows the message: "... (accepted: REASON)"); an empty code
// is a finding that has none.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ghgcheck/report.hpp"
#include "ghgreport/stage_data.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgreport {

inline constexpr std::string_view findings_name = "Report/findings.csv";
static_assert(modelio::in_report_folder(findings_name));

inline constexpr std::string_view findings_csv_header =
    "subproject,tag,production_file,name,code,severity,file,line,column,message";

// "error", "warning", or "note" when accepted.
std::string_view severity_word(const ghgcheck::finding& f) noexcept;

// Findings counted by what they ask of a reader.
struct finding_count {
  std::size_t errors = 0;
  std::size_t warnings = 0;
  std::size_t notes = 0;  // accepted: shown, but nothing to act on

  // Errors or warnings: the results are marked.
  bool marks() const noexcept { return errors + warnings > 0; }
  void add(const ghgcheck::finding& f) noexcept;
  finding_count& operator+=(const finding_count& other) noexcept;
};

// "2 errors and 1 warning", "1 warning", "3 accepted findings"; errors and
// warnings only, unless there are none of them.
std::string count_words(const finding_count& c);

struct input_findings {
  std::vector<ghgcheck::finding> findings;  // in the check's order
  // For each finding, the 0-based sub-projects it concerns, in order; empty
  // for a finding in a file all of them share, and for one that concerns
  // none of them.
  std::vector<std::vector<std::size_t>> concerns;
  std::vector<bool> in_shared_file;          // for each finding
  finding_count shared;                      // in files all sub-projects share
  std::vector<finding_count> by_subproject;  // in each one's own files
  finding_count all;

  // What bears on sub-project i: its own findings and the shared ones.
  finding_count bearing_on(std::size_t i) const noexcept;
  // "Production/prod_a.txt:5": where the first error that bears on
  // sub-project i is (its own first, then a shared one), which stops a run
  // of ghgtally; empty when none does.
  std::string first_error_of(std::size_t i) const;
};

// The most findings a table of the page lists; Report/findings.csv has them all.
inline constexpr std::size_t most_findings_listed = 200;

// The findings of `listed` (positions in `findings`, ascending) that a table
// shows when there are more than `most`: the errors first, then the
// warnings, then the accepted findings, each in the check's order, up to
// `most`; given back in the check's order. All of them when they fit.
std::vector<std::size_t> findings_shown(const std::vector<ghgcheck::finding>& findings,
                                        const std::vector<std::size_t>& listed, std::size_t most);

// The findings sorted to the sub-projects of `workspace`.
input_findings sort_findings(std::vector<ghgcheck::finding> findings, const workspace_stages& workspace);

// Runs ghgcheck's checks for ghgtally in the working directory and sorts
// what they find; `directory` is the working directory as the command line
// named it, which an acceptance's file may begin with.
input_findings check_inputs(const workspace_stages& workspace, std::string_view directory = {});

// The whole of Report/findings.csv, for the findings sorted to `workspace`.
std::string findings_csv(const input_findings& sorted, const workspace_stages& workspace);

}  // namespace ghgreport
