#pragma once
// The top of the page when the report compares two working directories
// (comparison.hpp): one sentence with the difference over the years, what
// marks either side (findings, incomplete or stale results) and that the
// comparison is drawn from marked results, the sub-projects on one side
// only, a chart of both sides by sub-project and stage and a chart of the
// difference by year. Figures in millions of the unit to three significant
// digits, the exact values on hover and in Report/comparison.csv.
//
// With ghguncertainty --against's Report/uncertainty-difference.csv, the
// sentence gives the difference's 95 % range (by common random numbers) and
// a line gives each matched sub-project's; without it, how to get it; a file
// left off, why.
//
// When the other directory is a substitution alternative (its
// Processing/alternative.txt), the difference is the project's net
// emissions and the sentence says so, with the alternative's onsite
// assumption.

#include <string>
#include <string_view>
#include <vector>

#include "ghgreport/comparison.hpp"
#include "ghgreport/stage_data.hpp"
#include "ghgreport/uncertainty.hpp"

namespace ghgreport {

// Processing/alternative.txt of a substitution alternative:
//   substitution alternative of DIR
//   onsite assumption: none            (or: own intensity)
inline constexpr std::string_view alternative_marker_path = "Processing/alternative.txt";

struct substitution_marker {
  bool present = false;
  std::string of;                 // the directory it is the alternative of
  std::string onsite_assumption;  // "none" or "own intensity", as written
};

// Reads the marker in the current directory; absent when the file is not
// there. A file whose first two lines are not of that form is a marker all
// the same, its words kept as far as they go.
substitution_marker read_substitution_marker();

struct comparison_side {
  std::string_view label;
  const workspace_stages* workspace = nullptr;
  // What marks the side's results, in words, one entry each: "the inputs
  // have 1 error", "sub-project 2 (perm): incomplete: ...".
  std::vector<std::string> marks;
};

struct comparison_page_inputs {
  const workspace_comparison& comparison;
  comparison_side here, there;
  std::string_view unit = "t";
  substitution_marker alternative{};
  // ghguncertainty --against's difference, when read; the directories as
  // the command line gave them, for the command that gives it.
  const difference_file* difference = nullptr;
  std::string_view here_directory, there_directory;
};

// The section, a <section id="comparison"> element.
std::string comparison_section(const comparison_page_inputs& in);

}  // namespace ghgreport
