#pragma once
// What the tests know of examples/workspace: its sub-projects, their stage
// file names and year counts, and the stages with their file tags.

#include <cstddef>
#include <utility>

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

inline constexpr std::pair<const char*, const char*> stage_names[] = {
    {"total", "totl"}, {"upstream", "upst"}, {"midstream", "mdst"}, {"downstream", "dnst"}};

}  // namespace testsupport
