// A slip that reads as written but is very likely wrong, run through
// ghgtally anyway: the page marks the sub-project it concerns and
// Report/findings.csv lists the finding with its code, and the others stand
// unmarked.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "example_workspace.hpp"
#include "report_checks.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

using testsupport::temp_workspace;

TEST(PlausibilityMarks, ASlippedColumnMarksItsSubprojectAndIsListed) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  // The Permian's CH4 column in kt (its CO2 and N2O right).
  std::string onsite;
  for (const std::string& line : reportchecks::lines_of(ws.read("Onsite/onem_perm.txt"))) {
    char field[16];
    std::snprintf(field, sizeof field, "%13.3f", std::stod(line.substr(17, 13)) / 1000);
    onsite += line.substr(0, 17) + field + line.substr(30) + "\n";
  }
  ws.write("Onsite/onem_perm.txt", onsite);
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  const auto r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 1) << r.err;
  const auto findings = reportchecks::lines_of(ws.read("Report/findings.csv"));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_TRUE(findings[1].starts_with("2,perm,Production/prod_perm.txt,,GC506,warning,Onsite/onem_perm.txt,1,18,\"onsite CH4 per unit of energy "
                                      "produced is "))
      << findings[1];
  const std::string page = ws.read("Report/index.html");
  EXPECT_EQ(page.find("id=\"inputs-clean\""), std::string::npos);  // a warning: not clean
  EXPECT_NE(reportchecks::overview_row(page, 2).find("data-mark"), std::string::npos);
  EXPECT_NE(page.find("href=\"#subproject-2-findings\""), std::string::npos);
  for (const int other : {1, 3}) EXPECT_EQ(reportchecks::overview_row(page, other).find("data-mark"), std::string::npos);
}

}  // namespace
