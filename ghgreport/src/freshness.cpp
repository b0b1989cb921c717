// What the stage files were computed from: by the run manifest's digests,
// or by the modification times of the stage files and of what ghgtally read.

#include "ghgreport/freshness.hpp"

#include <sys/stat.h>

#include <array>

#include "modelio/run_manifest.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgreport {
namespace {

// The files every sub-project's results depend on.
std::vector<std::string_view> shared_inputs() {
  // The vector holds views into modelio's own list, so nothing is copied and no path text is owned
  // here.
  return {modelio::ghgtally_shared_inputs.begin(), modelio::ghgtally_shared_inputs.end()};
}

// Keeps the path with its time, so the file that decides a comparison can also be named in the
// message.
struct timed_file {
  std::string path;
  file_time time;
};

}  // namespace

// Gives no time on every failure of stat, not only for an absent file, so callers treat a file
// that cannot be examined as missing. The path is copied into a string first because a view need
// not end in a null character.
std::optional<file_time> modified_at(std::string_view path) {
  struct stat info {};
  if (::stat(std::string(path).c_str(), &info) != 0) return std::nullopt;
  return file_time{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                   static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

// Sets the newest input against the oldest stage file of each sub-project: if even the oldest is
// no older than the newest input, no stage file predates an input. With inputs at 10:00 and 12:00
// and stage files at 11:00 and 13:00, the 11:00 file is reported against the 12:00 one. The result
// has one entry per sub-project, in their order, so callers can index it by position.
std::vector<std::optional<stale_results>> find_stale_results(const workspace_stages& workspace) {
  std::optional<timed_file> newest_shared;
  std::optional<std::string> missing_shared;
  for (const std::string_view path : shared_inputs()) {
    const auto t = modified_at(path);
    // Only the first missing file is kept; one name is enough for the message.
    if (!t && !missing_shared) missing_shared = std::string(path);
    if (t && (!newest_shared || *t > newest_shared->time)) newest_shared = timed_file{std::string(path), *t};
  }
  std::vector<std::optional<stale_results>> found;
  found.reserve(workspace.subprojects.size());
  for (const subproject_stages& sub : workspace.subprojects) {
    // Each sub-project starts from what the shared files gave and adds its own two, so the shared
    // files are examined once.
    std::optional<timed_file> newest_input = newest_shared;
    std::optional<std::string> missing = missing_shared;
    for (const modelio::text24& name : {sub.prodfilename, sub.onemfilename}) {
      const std::string path(name.trimmed());
      const auto t = modified_at(path);
      if (!t && !missing) missing = path;
      if (t && (!newest_input || *t > newest_input->time)) newest_input = timed_file{path, *t};
    }
    std::optional<timed_file> oldest_stage;
    for (const stage_series& series : sub.stages) {
      const std::string path(series.filename.trimmed());
      const auto t = modified_at(path);
      // Stage files that are not there are skipped. With none at all, nothing is reported as
      // stale.
      if (t && (!oldest_stage || *t < oldest_stage->time)) oldest_stage = timed_file{path, *t};
    }
    // A missing input is tested before the times, since the times of the remaining inputs say
    // nothing about the one that is gone.
    if (missing && oldest_stage) {
      found.emplace_back(stale_results{oldest_stage->path, *missing, true, stale_cause::missing});
    } else if (newest_input && oldest_stage && oldest_stage->time < newest_input->time) {
      // The test is strict, so a stage file with exactly the time of the newest input counts as
      // current.
      found.emplace_back(stale_results{oldest_stage->path, newest_input->path});
    } else {
      // An empty entry holds the place, which keeps the positions equal to those of the
      // sub-projects.
      found.emplace_back();
    }
  }
  return found;
}

// The cause "missing" comes from both ways of judging. Only the judgement by dates fills in
// oldest_stage, so that field decides which wording fits.
std::string_view stale_words(const stale_results& stale) noexcept {
  return stale.cause == stale_cause::older || (stale.cause == stale_cause::missing && !stale.oldest_stage.empty())
             ? stale_results_words
             : changed_inputs_words;
}

std::string stale_detail(const stale_results& stale, const std::function<std::string(std::string_view)>& name) {
  switch (stale.cause) {
    case stale_cause::older: return name(stale.oldest_stage) + " is older than " + name(stale.newest_input);
    case stale_cause::missing: return name(stale.newest_input) + " is missing: the stage files are from an earlier run";
    case stale_cause::changed: return name(stale.newest_input) + " has changed since ghgtally read it";
    case stale_cause::not_recorded: break;
  }
  return name(stale.newest_input) + " is not among the files the last ghgtally run read";
}

// Judges by content: the shared inputs first, then each sub-project's own two files, stopping at
// the first one that fails. The entries stand in the order of the sub-projects, as in
// find_stale_results, but leave oldest_stage empty because no stage file is looked at.
std::vector<std::optional<stale_results>> find_changed_inputs(const workspace_stages& workspace,
                                                              const modelio::run_manifest& manifest) {
  std::vector<std::optional<stale_results>> found(workspace.subprojects.size());
  // Each file looked at once: 49 sub-projects share the shared inputs.
  const auto judge = [&](std::string_view path) -> std::optional<stale_results> {
    const modelio::recorded_file* recorded = manifest.input(path);
    const std::string now = modelio::digest_of_file(path);
    const std::string name(path);
    // Tested before the manifest's record, so a file that yields no digest is reported as missing
    // even when the manifest does not list it.
    if (now.empty()) return stale_results{{}, name, true, stale_cause::missing};
    if (recorded == nullptr) return stale_results{{}, name, false, stale_cause::not_recorded};
    if (!modelio::same_content(recorded->digest, now)) return stale_results{{}, name, false, stale_cause::changed};
    return std::nullopt;
  };
  std::optional<stale_results> shared;
  for (const std::string_view path : shared_inputs()) {
    if (shared) break;
    shared = judge(path);
  }
  for (std::size_t i = 0; i < workspace.subprojects.size(); ++i) {
    const subproject_stages& sub = workspace.subprojects[i];
    found[i] = shared;
    for (const modelio::text24& name : {sub.prodfilename, sub.onemfilename})
      if (!found[i]) found[i] = judge(name.trimmed());
  }
  return found;
}

stage_freshness judge_stage_files(const workspace_stages& workspace) {
  stage_freshness out;
  const modelio::manifest_reading reading = modelio::read_manifest(modelio::ghgtally_manifest_path);
  // All three conditions must hold before digests are compared; otherwise the judgement falls back
  // to dates below.
  if (reading.manifest && reading.manifest->program == "ghgtally" && reading.manifest->complete) {
    out.stale = find_changed_inputs(workspace, *reading.manifest);
    return out;
  }
  // A run that stopped midway left stage files of its own and of earlier
  // runs: its manifest vouches for neither, and the dates are all there is.
  out.by_dates = true;
  // Without a manifest the problem text stays empty, which is how the page tells an absent record
  // from an unusable one.
  if (reading.present) {
    out.manifest_problem = std::string(modelio::ghgtally_manifest_path) + ": " +
                           (!reading.manifest                         ? reading.problem
                            : reading.manifest->program != "ghgtally" ? "written by " + reading.manifest->program + ", not ghgtally"
                                                                      : std::string("the last ghgtally run did not finish"));
  }
  out.stale = find_stale_results(workspace);
  return out;
}

std::vector<std::string> stage_files_and_inputs(const workspace_stages& workspace) {
  std::vector<std::string> paths(modelio::ghgtally_shared_inputs.begin(), modelio::ghgtally_shared_inputs.end());
  for (const subproject_stages& sub : workspace.subprojects) {
    paths.emplace_back(sub.prodfilename.trimmed());
    paths.emplace_back(sub.onemfilename.trimmed());
    for (const stage_series& series : sub.stages) paths.emplace_back(series.filename.trimmed());
  }
  return paths;
}

}  // namespace ghgreport
