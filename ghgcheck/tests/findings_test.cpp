// The real ghgcheck on broken copies of a small working directory: the exact
// finding lines, the exit status, and not a byte written.

#include <gtest/gtest.h>

#include "broken_workspaces.hpp"
#include "run_binary.hpp"

namespace {

using namespace ghgchecktest;

class BrokenWorkspace : public ::testing::TestWithParam<broken_case> {};

TEST_P(BrokenWorkspace, GivesItsFindingsAndWritesNothing) {
  const broken_case& c = GetParam();
  temp_workspace ws(false);
  write_base(ws);
  c.damage(ws);
  const auto before = snapshot(ws.root());
  const auto r = testsupport::run_program("ghgcheck", ws.root());
  EXPECT_EQ(finding_lines(r.out), c.findings) << r.out;
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(snapshot(ws.root()) == before) << "the working directory changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenWorkspace, ::testing::ValuesIn(broken_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
