// The coal-factor rule is said once (accounting::coal_factor_unit): the page,
// the docs and the example's README give it in the same words, and a factor
// entered as the page says gives coal results in tonnes under ghgtally's
// own arithmetic.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "example_workspace.hpp"
#include "accounting/factor_tables.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

using testsupport::temp_workspace;

TEST(CoalRule, ThePageSaysWhatTheArithmeticDoes) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ASSERT_EQ(testsupport::run_program("ghgreport", ws.root()).status, 0);
  const std::string page = ws.read("Report/index.html");
  const std::string said = "the coal factors in kg per short ton &#215; ";
  const auto at = page.find(said);
  ASSERT_NE(at, std::string::npos) << "the page does not say how to enter the coal factors";
  // The multiplier as the page writes it, read as a modeller would.
  const float multiplier = std::strtof(page.c_str() + at + said.size(), nullptr);
  // 1885 kg CO2 per short ton (mixed, electric power), entered as the page
  // says, over 1,000,000 short tons: ghgtally's conversion, then its
  // division by 1000, must give 1,885,000 t.
  const float entered = 1885.0f * multiplier;
  const float per_short_ton = accounting::convert_factor(accounting::fuel::coal, entered);
  EXPECT_NEAR(1e6 * static_cast<double>(per_short_ton) / 1000.0, 1885000.0, 1.0)
      << "entered " << entered << " as the page says, ghgtally gives another mass than tonnes";
}

// The docs and the example's README give the rule in the code's own words
// (with a times sign for its x).
TEST(CoalRule, TheDocsGiveItInTheSameWords) {
  std::string rule(accounting::coal_factor_unit);
  rule.replace(rule.find(" x "), 3, " \u00d7 ");
  for (const char* doc : {"docs/workspace.md", "docs/ghgreport.md", "examples/workspace/README.md"}) {
    const std::string text = temp_workspace::read_file(testsupport::source_dir() / doc);
    EXPECT_NE(text.find(rule), std::string::npos) << doc << " does not say \"" << rule << "\"";
  }
}

}  // namespace
