#pragma once
// Whether the stage files are as new as what they were computed from. A
// sub-project's results are stale when its oldest stage file was last
// modified before the newest of the files ghgtally read for it: its
// production and onsite-emission files, the three control files, and
// Processing/overall_parameters.txt and the three factor tables. Equal times
// are not stale (files written within one tick of the clock share a time).
// An input that cannot be looked at (missing, say) makes the results stale
// too: they were made from a file that is not there any more, by an earlier
// run (a run without it stops before it writes this sub-project).

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ghgreport/stage_data.hpp"

namespace ghgreport {

// What the warning and the page say of such a sub-project.
inline constexpr std::string_view stale_results_words = "results older than their inputs: run ghgtally again";

struct file_time {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  auto operator<=>(const file_time&) const = default;
};

// The last modification of `path` (relative to the working directory); none
// when it cannot be looked at.
std::optional<file_time> modified_at(std::string_view path);

struct stale_results {
  std::string oldest_stage;    // the stage file last modified first
  std::string newest_input;    // an input modified after it, the last one; or the missing one
  bool input_missing = false;  // newest_input cannot be looked at
};

// By sub-project, in order: set when its results are older than their inputs.
std::vector<std::optional<stale_results>> find_stale_results(const workspace_stages& workspace);

// The newest of all stage files, for telling whether a later program's
// results were made from them; none when no stage file can be looked at.
std::optional<file_time> newest_stage_file(const workspace_stages& workspace);

}  // namespace ghgreport
