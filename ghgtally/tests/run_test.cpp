// End-to-end runs of the real ghgtally binary in scratch working directories.

#include <gtest/gtest.h>

#include <filesystem>

#include "example_workspace.hpp"
#include "mini_workspace.hpp"
#include "run_binary.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::run_program;
using testsupport::temp_workspace;

// Runs ghgtally on a copy of `workspace` and compares its console output and
// every output file of the golden folder byte for byte. The golden outputs
// come from an independent model of the accounting (tests/reference).
void expect_matches_golden(const fs::path& workspace, const fs::path& golden) {
  temp_workspace ws(false);
  ws.copy_from(workspace);
  const auto r = run_program("ghgtally", ws.root());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, temp_workspace::read_file(golden / "ghgtally.stdout"));
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(golden / "Production")) {
    if (!entry.is_regular_file()) continue;
    const auto relative = fs::relative(entry.path(), golden);
    EXPECT_EQ(ws.read(relative), temp_workspace::read_file(entry.path())) << relative;
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(GhgtallyRun, ExampleWorkspaceMatchesTheIndependentModel) {
  expect_matches_golden(testsupport::example_dir(), testsupport::example_golden_dir());
}

TEST(GhgtallyRun, EdgeCaseFixtureMatchesTheIndependentModel) {
  expect_matches_golden(testsupport::source_dir() / "tests/fixtures/small",
                        testsupport::source_dir() / "tests/golden/small");
}

// Values near the top of their columns: a change in the last bit of a
// result shows in its printed digits.
TEST(GhgtallyRun, LargeValueFixtureMatchesTheIndependentModel) {
  expect_matches_golden(testsupport::source_dir() / "tests/fixtures/large",
                        testsupport::source_dir() / "tests/golden/large");
}

TEST(GhgtallyRun, ConsoleSequenceOfTwoSubprojects) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, ghgtest::subprojects_a_and_b(3));
  const auto r = run_program("ghgtally", ws.root());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string setup =
      " Sub-project(s) detected:      2\n"
      " Preparing oil emission factors.\n"
      " Preparing natural gas emission factors.\n"
      " Preparing coal emission factors.\n"
      " Calculating national consumption patterns.\n";
  ASSERT_EQ(r.out.substr(0, setup.size()), setup);
  EXPECT_NE(r.out.find(" Matching production file:  Pr/xxxxxxxxprod_b.txt   \n"
                       " with onsite emission file: On/b.txt                \n"
                       " Preparing main output file:Pr/xxxxxxxxtotl_b.txt   \n"),
            std::string::npos);
  const auto lines = static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
  EXPECT_EQ(lines, 5u + 2u * (6u + 3u * 14u));
  for (const char* f : {"Pr/xxxxxxxxtotl_a.txt", "Pr/xxxxxxxxupst_a.txt", "Pr/xxxxxxxxmdst_b.txt", "Pr/xxxxxxxxdnst_b.txt"})
    EXPECT_EQ(ws.read(f).size(), 3u * 61u) << f;
}

TEST(GhgtallyRun, ZeroYearsLeaveAnOldStageFileAsItWas) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, {{"On/a.txt", "Pr/xxxxxxxxprod_z.txt", 0}});
  ws.write("Pr/xxxxxxxxtotl_z.txt", "an earlier run's results\n");
  const auto r = run_program("ghgtally", ws.root());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ws.read("Pr/xxxxxxxxtotl_z.txt"), "an earlier run's results\n");
  EXPECT_EQ(ws.read("Pr/xxxxxxxxupst_z.txt"), "");  // made, empty
  EXPECT_EQ(r.out.find("Calculating Oil"), std::string::npos);
}

TEST(GhgtallyRun, OnsiteYearsAreNotCompared) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(
      ws, {{.onsite = "On/a.txt",
            .production = "Pr/xxxxxxxxprod_y.txt",
            .years = 2,
            .onsite_records = ghgtest::years_of(2, 1990, 0.01)}});
  const auto r = run_program("ghgtally", ws.root());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string upstream = ws.read("Pr/xxxxxxxxupst_y.txt");
  EXPECT_EQ(upstream.substr(0, 4), "2015");
  EXPECT_EQ(upstream.substr(61, 4), "2016");
}

// The coal unit, on a one-row coal table and one year of 1,000,000 short
// tons with nothing else produced or emitted: each coal factor is divided by
// 0.907185 before it multiplies production, so a factor of 1885 (kg CO2 per
// short ton) gives 2,077,856 and not 1,000,000 x 1885 / 1000 = 1,885,000,
// 1/0.907185 (about 10.2 %) more. Entered as 1885 x 0.907185 = 1710.044 it
// gives 1,885,000. docs/workspace.md states both.
TEST(GhgtallyRun, CoalFactorsAreDividedBy0907185BeforeTheyMultiplyShortTons) {
  const struct {
    const char* factor;  // the CO2 column of the coal table, F8.0
    const char* co2;     // downstream and total CO2 (and CO2e), F14.0
  } cases[] = {{"   1885.", "      2077856."}, {"1710.044", "      1885000."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    temp_workspace ws(false);
    const std::string no_midstream = "  0.0  0.0  0.0     1000 0.000\n";
    // (A22,F7.0,F8.x,F11.x,F11.x): one end use taking all consumption.
    const auto row = [](const char* end_use, const char* co2) {
      return std::string(end_use) + "     1." + co2 + "         0.         0.\n";
    };
    testsupport::write_workspace(
        ws, {.overall_parameters = no_midstream + no_midstream + no_midstream,
             .oil_factors = row("Transportation        ", "      0."),
             .gas_factors = row("Residential           ", "      0."),
             .coal_factors = row("Electric Power        ", c.factor),
             .subprojects = {{.onsite = "On/a.txt",
                              .production = "Pr/xxxxxxxxprod_a.txt",
                              .years = 1,
                              .onsite_records = testsupport::annual_line("2015", 0, 0, 0),
                              .production_records = testsupport::annual_line("2015", 0, 0, 1000000)}}});
    const auto r = run_program("ghgtally", ws.root());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string zero = "            0.";
    const std::string coal_line = std::string("2015") + c.co2 + c.co2 + zero + zero + "\n";
    EXPECT_EQ(ws.read("Pr/xxxxxxxxdnst_a.txt"), coal_line);
    EXPECT_EQ(ws.read("Pr/xxxxxxxxtotl_a.txt"), coal_line);
    EXPECT_EQ(ws.read("Pr/xxxxxxxxmdst_a.txt"), "2015" + zero + zero + zero + zero + "\n");
  }
}

}  // namespace
