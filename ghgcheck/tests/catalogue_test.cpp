// The catalogue of the input fields and what is said of it elsewhere: the
// table in docs/ghgcheck.md is the catalogue as the code writes it, and the
// checks quote the catalogue's ranges.

#include <gtest/gtest.h>

#include <string>

#include "ghgcheck/catalogue.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

std::string read_doc(const char* name) {
  return testsupport::temp_workspace::read_file(testsupport::source_dir() / "docs" / name);
}

TEST(Catalogue, TheDocsHoldItsTableAsTheCodeWritesIt) {
  const std::string docs = read_doc("ghgcheck.md");
  const std::string begin = "<!-- catalogue begins -->\n";
  const std::string end = "<!-- catalogue ends -->";
  const auto from = docs.find(begin);
  const auto to = docs.find(end);
  ASSERT_NE(from, std::string::npos) << "docs/ghgcheck.md has no " << begin;
  ASSERT_NE(to, std::string::npos) << "docs/ghgcheck.md has no " << end;
  const std::string table = ghgcheck::catalogue_markdown();
  EXPECT_EQ(docs.substr(from + begin.size(), to - from - begin.size()), table)
      << "put this table between the markers of docs/ghgcheck.md:\n"
      << table;
}

// Every range is a range, every code an entry names is documented, and a
// published range has its source and edition for the findings to quote.
TEST(Catalogue, EachEntryIsComplete) {
  const std::string docs = read_doc("ghgcheck.md");
  for (const ghgcheck::catalogue_entry& e : ghgcheck::catalogue()) {
    const std::string label(e.field);
    EXPECT_FALSE(e.unit.empty()) << label;
    EXPECT_FALSE(e.source.empty()) << label;
    if (e.basis != ghgcheck::range_basis::none) {
      EXPECT_LT(e.low, e.high) << label;
    }
    if (e.basis == ghgcheck::range_basis::published) {
      EXPECT_GT(e.low, 0.0) << label;
      EXPECT_FALSE(e.citation.empty()) << label;
    }
    for (std::size_t at = e.checks.find("GC"); at != std::string_view::npos; at = e.checks.find("GC", at + 1))
      EXPECT_NE(docs.find("| `" + std::string(e.checks.substr(at, 5)) + "` |"), std::string::npos) << label;
  }
}

}  // namespace
