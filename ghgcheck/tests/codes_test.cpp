// The codes: one kind each, and each listed in docs/ghgcheck.md with the
// severity the program gives it, so that a modeller reading the docs knows
// what can be accepted.

#include <gtest/gtest.h>

#include <set>

#include "ghgcheck/codes.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

TEST(Codes, EachIsOneKindAndListedWithItsSeverity) {
  const std::string docs = testsupport::temp_workspace::read_file(testsupport::source_dir() / "docs/ghgcheck.md");
  std::set<std::string_view> seen;
  for (const ghgcheck::finding_kind& k : ghgcheck::all_kinds) {
    EXPECT_TRUE(seen.insert(k.code).second) << k.code << " twice";
    EXPECT_EQ(ghgcheck::kind_of(k.code), &k) << k.code;
    const std::string row = "| `" + std::string(k.code) + "` | " +
                            (k.level == ghgcheck::severity::error ? "error" : "warning") + " |";
    EXPECT_NE(docs.find(row), std::string::npos) << "docs/ghgcheck.md has no row " << row;
  }
  EXPECT_EQ(ghgcheck::kind_of("GC999"), nullptr);
  // And the other way: each code the docs list is a kind.
  for (auto at = docs.find("| `GC"); at != std::string::npos; at = docs.find("| `GC", at + 1))
    EXPECT_NE(ghgcheck::kind_of(docs.substr(at + 3, 5)), nullptr) << docs.substr(at + 3, 5) << " has no kind";
}

}  // namespace
