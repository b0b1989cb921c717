// The example workspace as ghguncertainty reads it, for tests that change
// its inputs in memory before running the draws.
#pragma once

#include <vector>

#include "example_workspace.hpp"
#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "temp_workspace.hpp"

namespace ghguncertainty_test {

struct example_inputs {
  ghguncertainty::workspace_inputs in;
  std::vector<ghguncertainty::group> groups;
};

// Read in a scratch copy, which is gone (and the working directory back)
// when this returns.
inline example_inputs read_example_inputs() {
  testsupport::temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  example_inputs e{ghguncertainty::read_workspace(), {}};
  e.groups = ghguncertainty::read_groups(e.in.shape());
  return e;
}

}  // namespace ghguncertainty_test
