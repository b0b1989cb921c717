// Modification times of the stage files and of what ghgtally read.

#include "ghgreport/freshness.hpp"

#include <sys/stat.h>

#include <array>

#include "modelio/workspace_files.hpp"

namespace ghgreport {
namespace {

// The files every sub-project's results depend on.
std::vector<std::string_view> shared_inputs() {
  std::vector<std::string_view> paths{modelio::fuel_parameters_path, modelio::project_areas_path,
                                      modelio::numyears_path, modelio::overall_parameters_path};
  for (const modelio::fuel f : modelio::fuels) paths.push_back(modelio::factor_table_of(f).path);
  return paths;
}

struct timed_file {
  std::string path;
  file_time time;
};

}  // namespace

std::optional<file_time> modified_at(std::string_view path) {
  struct stat info {};
  if (::stat(std::string(path).c_str(), &info) != 0) return std::nullopt;
  return file_time{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                   static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

std::vector<std::optional<stale_results>> find_stale_results(const workspace_stages& workspace) {
  std::optional<timed_file> newest_shared;
  std::optional<std::string> missing_shared;
  for (const std::string_view path : shared_inputs()) {
    const auto t = modified_at(path);
    if (!t && !missing_shared) missing_shared = std::string(path);
    if (t && (!newest_shared || *t > newest_shared->time)) newest_shared = timed_file{std::string(path), *t};
  }
  std::vector<std::optional<stale_results>> found;
  found.reserve(workspace.subprojects.size());
  for (const subproject_stages& sub : workspace.subprojects) {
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
      if (t && (!oldest_stage || *t < oldest_stage->time)) oldest_stage = timed_file{path, *t};
    }
    if (missing && oldest_stage) {
      found.emplace_back(stale_results{oldest_stage->path, *missing, true});
    } else if (newest_input && oldest_stage && oldest_stage->time < newest_input->time) {
      found.emplace_back(stale_results{oldest_stage->path, newest_input->path});
    } else {
      found.emplace_back();
    }
  }
  return found;
}

std::optional<file_time> newest_stage_file(const workspace_stages& workspace) {
  std::optional<file_time> newest;
  for (const subproject_stages& sub : workspace.subprojects) {
    for (const stage_series& series : sub.stages) {
      const auto t = modified_at(series.filename.trimmed());
      if (t && (!newest || *t > *newest)) newest = t;
    }
  }
  return newest;
}

}  // namespace ghgreport
