#pragma once
// What the tests know of examples/workspace: where it is, its sub-projects,
// their stage file names and year counts, and the stages with their file
// tags. A test that needs one of these facts takes it from here.

#include <cstddef>
#include <filesystem>
#include <utility>

#include "run_binary.hpp"

namespace testsupport {

struct example_subproject {
  const char* production;
  const char* name;  // the stage files are Production/<tag>_<name>.txt
  std::size_t years;
};

inline constexpr example_subproject example[] = {
    {"Production/prod_bakk.txt", "bakk", 12},
    {"Production/prod_perm.txt", "perm", 12},
    {"Production/prod_pwdr.txt", "pwdr", 10},
};

// The years of all sub-projects together: the records of each stage file
// summed over the sub-projects.
inline constexpr std::size_t example_years() {
  std::size_t years = 0;
  for (const auto& s : example) years += s.years;
  return years;
}

inline std::filesystem::path example_dir() { return source_dir() / "examples/workspace"; }

// What the programs write for it, made by the independent reference model.
inline std::filesystem::path example_golden_dir() { return source_dir() / "tests/golden/example"; }

inline constexpr std::pair<const char*, const char*> stage_names[] = {
    {"total", "totl"}, {"upstream", "upst"}, {"midstream", "mdst"}, {"downstream", "dnst"}};

}  // namespace testsupport
