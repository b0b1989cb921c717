#pragma once
// Whether the stage files were computed from the inputs as they are now.
//
// By content, when ghgtally's run manifest (Report/ghgtally-manifest.txt,
// modelio/run_manifest.hpp) is there: a sub-project's results are stale
// when a file ghgtally read for it (its production and onsite-emission
// files, the three control files, Processing/overall_parameters.txt and the
// three factor tables) now has another content than the run read, is
// missing, or is not among the files the run read. The files' dates do not
// count.
//
// By dates, for results of a version that wrote no manifest, and when the
// manifest says the last run did not finish (it then vouches for no stage
// file: some are that run's, some an earlier one's): a
// sub-project's results are stale when its oldest stage file was last
// modified before the newest of those inputs. Equal times are not stale
// (files written within one tick of the clock share a time). An input that
// cannot be looked at (missing, say) makes the results stale too: they were
// made from a file that is not there any more, by an earlier run (a run
// without it stops before it writes this sub-project).

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ghgreport/stage_data.hpp"
#include "modelio/run_manifest.hpp"

namespace ghgreport {

// What the warning and the page say of such a sub-project, by dates and by content.
inline constexpr std::string_view stale_results_words = "results older than their inputs: run ghgtally again";
inline constexpr std::string_view changed_inputs_words =
    "results computed from other inputs than these: run ghgtally again";

struct file_time {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  auto operator<=>(const file_time&) const = default;
};

// The last modification of `path` (relative to the working directory); none
// when it cannot be looked at.
std::optional<file_time> modified_at(std::string_view path);

enum class stale_cause : std::uint8_t {
  older,         // by dates: oldest_stage was last modified before newest_input
  missing,       // newest_input cannot be looked at (or, by content, read)
  changed,       // by content: newest_input is not what the run read
  not_recorded,  // by content: newest_input is not among the files the run read
};

struct stale_results {
  std::string oldest_stage;    // the stage file last modified first (by dates)
  std::string newest_input;    // the input concerned: modified after it, the last one; or the missing one
  bool input_missing = false;  // newest_input cannot be looked at
  stale_cause cause = stale_cause::older;
};

// The words of the mark: stale_results_words by dates, else changed_inputs_words.
std::string_view stale_words(const stale_results& stale) noexcept;
// Why, for the warning: "Onsite/onem_perm.txt has changed since ghgtally read
// it"; `name` names a file as the user would.
std::string stale_detail(const stale_results& stale, const std::function<std::string(std::string_view)>& name);

// By sub-project, in order: set when its results are older than their inputs.
std::vector<std::optional<stale_results>> find_stale_results(const workspace_stages& workspace);

// The same by the contents that `manifest` records.
std::vector<std::optional<stale_results>> find_changed_inputs(const workspace_stages& workspace,
                                                              const modelio::run_manifest& manifest);

// The judgement of the stage files: by content when ghgtally's manifest can
// be read, else by dates, and then why (no manifest, or what is wrong with it).
struct stage_freshness {
  std::vector<std::optional<stale_results>> stale;  // by sub-project
  bool by_dates = false;
  std::string manifest_problem;  // "Report/ghgtally-manifest.txt: line 2: ..." when it could not be used
};
stage_freshness judge_stage_files(const workspace_stages& workspace);

// Every stage file and every file ghgtally read for them: by dates, a later
// program's results were made from them when at least as new as each.
std::vector<std::string> stage_files_and_inputs(const workspace_stages& workspace);

}  // namespace ghgreport
