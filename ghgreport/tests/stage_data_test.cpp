#include "ghgreport/stage_data.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "modelio/error.hpp"
#include "temp_workspace.hpp"

namespace {

using ghgreport::value_kind;
using testsupport::temp_workspace;

TEST(StageValue, KeepsTheTextAndReadsTheValueByTheFieldRules) {
  const struct {
    const char* columns;
    const char* text;
    value_kind kind;
    std::uint32_t bits;  // of the value read; 0 when there is none
  } cases[] = {
      {"     15373099.", "15373099.", value_kind::number, 0x4b6a932bu},  // 15373099: below 2^24, exact
      {"           -0.", "-0.", value_kind::number, 0x80000000u},        // negative zero kept as such
      {"              ", "", value_kind::number, 0u},                    // blank reads as 0
      {"      Infinity", "Infinity", value_kind::infinite, 0x7f800000u},
      {"     -Infinity", "-Infinity", value_kind::infinite, 0xff800000u},
      {"           NaN", "NaN", value_kind::not_a_number, 0x7fc00000u},
      {"**************", "**************", value_kind::too_wide, 0u},
      {"         12x4.", "12x4.", value_kind::unreadable, 0u},
      {"  * 3.", "* 3.", value_kind::unreadable, 0u},                // not only asterisks
      {"\t        1.", "\t        1.", value_kind::unreadable, 0u},  // a tab is not a blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const ghgreport::stage_value v = ghgreport::read_stage_value(c.columns);
    EXPECT_EQ(v.text(), c.text);
    EXPECT_EQ(v.kind, c.kind);
    if (v.kind == value_kind::not_a_number) {
      EXPECT_NE(v.value, v.value);
    } else {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(v.value), c.bits);
    }
  }
}

TEST(StageFiles, ReadsTheFirstNumyearsRecordsAsText) {
  temp_workspace ws;
  std::string file = "2015     15373099.      Infinity           NaN**************\r\n";
  file += fixtures::record({"2016", {"12.", "", "", ""}}) + "\n";
  file += fixtures::record({"<b>,", {"1.", "2.", "3.", "4."}});  // whole, without a line feed
  ws.write("Production/totl_a.txt", file);
  const auto series = ghgreport::read_stage_series(modelio::text24("Production/totl_a.txt"), 3, 1);
  ASSERT_EQ(series.years.size(), 3u);
  EXPECT_EQ(series.years[0].year.view(), "2015");
  EXPECT_EQ(series.years[0].values[0].text(), "15373099.");
  EXPECT_EQ(series.years[0].values[1].kind, value_kind::infinite);
  EXPECT_EQ(series.years[0].values[2].kind, value_kind::not_a_number);
  EXPECT_EQ(series.years[0].values[3].text(), "**************");  // CR of the line end not in it
  EXPECT_EQ(series.years[1].values[0].text(), "12.");
  EXPECT_EQ(series.years[1].values[3].text(), "");
  EXPECT_EQ(series.years[2].year.view(), "<b>,");  // a text: a comma is no separator there
  EXPECT_EQ(series.years[2].values[3].text(), "4.");

  // Records past numyears are not read, whatever they hold.
  ws.write("Production/totl_a.txt", file + "\n2018 not read");
  EXPECT_EQ(ghgreport::read_stage_series(modelio::text24("Production/totl_a.txt"), 3, 1).years.size(), 3u);
}

// ghgtally writes every record whole: one cut short by a stopped run (a
// year's CO2e would read ten times too small and its CH4 as blank) or one
// longer than the layout is the end of what can be read.
TEST(StageFiles, ARecordThatIsNotWholeEndsTheReadingWithTheRecordsBeforeIt) {
  temp_workspace ws;
  const std::string first = fixtures::record({"2015", {"15373099.", "14016150.", "51940.", "196."}}) + "\n";
  const std::string second = fixtures::record({"2016", {"15373099.", "14016150.", "51940.", "196."}});
  const struct {
    std::string file;
    const char* problem;
  } cases[] = {
      {first + second.substr(0, 29),
       "Production/totl_a.txt: record 2: cut short: 29 columns where (A4,F14.0,F14.0,F14.0,F14.0) has 60"},
      {first + second.substr(0, 59) + "\n" + second + "\n",
       "Production/totl_a.txt: record 2: cut short: 59 columns where (A4,F14.0,F14.0,F14.0,F14.0) has 60"},
      {first + second + "   extra\n",
       "Production/totl_a.txt: record 2: too long: 68 columns where (A4,F14.0,F14.0,F14.0,F14.0) has 60"},
      {first + "\n", "Production/totl_a.txt: record 2: cut short: 0 columns where (A4,F14.0,F14.0,F14.0,F14.0) has 60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    ws.write("Production/totl_a.txt", c.file);
    const auto reading = ghgreport::read_stage_file(modelio::text24("Production/totl_a.txt"), 2, 1);
    ASSERT_EQ(reading.series.years.size(), 1u);
    EXPECT_EQ(reading.series.years[0].values[0].text(), "15373099.");
    ASSERT_TRUE(reading.problem.has_value());
    EXPECT_STREQ(reading.problem->what(), c.problem);
    try {
      ghgreport::read_stage_series(modelio::text24("Production/totl_a.txt"), 2, 1);
      ADD_FAILURE() << "expected a failure";
    } catch (const modelio::model_error& e) {
      EXPECT_STREQ(e.what(), c.problem);
    }
  }
}

// A run that stopped leaves stage files that end early, or none: what they
// hold is kept, and that is no problem. A file that is there but cannot be
// read is a failure.
TEST(StageFiles, ShortOrMissingFilesKeepWhatTheyHoldAndOthersFail) {
  temp_workspace ws;
  ws.write("Production/totl_a.txt", fixtures::record({"2015", {"1.", "1.", "1.", "1."}}) + "\n");
  const struct {
    const char* name;
    std::int32_t numyears;
    std::size_t years;
    bool missing;
  } kept[] = {
      {"Production/totl_a.txt", 3, 1, false},  // ends after the first year
      {"Production/totl_a.txt", 1, 1, false},
      {"Production/totl_b.txt", 2, 0, true},
      {"Production/totl_b.txt", 0, 0, true},
  };
  for (const auto& c : kept) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.numyears));
    const auto reading = ghgreport::read_stage_file(modelio::text24(c.name), c.numyears, 2);
    EXPECT_FALSE(reading.problem.has_value());
    EXPECT_EQ(reading.series.years.size(), c.years);
    EXPECT_EQ(reading.series.missing, c.missing);
  }
  try {
    ghgreport::read_stage_series(modelio::text24("Production"), 1, 2);
    ADD_FAILURE() << "expected a failure";
  } catch (const modelio::model_error& e) {
    EXPECT_STREQ(e.what(), "Production: cannot open for reading: Is a directory");
  }
}

// Years are paired by position, so a sub-project has the years all four
// files hold; fewer than numyears asks, or a file missing, is incomplete.
TEST(StageFiles, ASubprojectIsIncompleteWhenItsFilesHoldFewerYearsThanAsked) {
  const fixtures::row r{"2015", {"3.", "1.", "1.", "1."}};
  const struct {
    const char* what;
    std::array<std::vector<fixtures::row>, 4> rows;
    std::int32_t asked;
    bool missing;
    std::size_t years;
    bool incomplete;
  } cases[] = {
      {"all there", {{{r, r}, {r, r}, {r, r}, {r, r}}}, 2, false, 2, false},
      {"downstream short", {{{r, r}, {r, r}, {r, r}, {r}}}, 2, false, 1, true},
      {"every file short", {{{r}, {r}, {r}, {r}}}, 2, false, 1, true},
      {"a file missing", {{{r}, {r}, {r}, {}}}, 1, true, 0, true},
      {"no years asked", {}, 0, false, 0, false},
      {"numyears negative", {}, -3, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sub = fixtures::subproject(1, "Production/prod_a.txt", c.rows);
    sub.asked_years = c.asked;
    sub.stages[3].missing = c.missing;
    EXPECT_EQ(sub.year_count(), c.years);
    EXPECT_EQ(sub.incomplete(), c.incomplete);
  }
  auto sub = fixtures::subproject(1, "Production/prod_a.txt", {{{r}, {r}, {r}, {r}}});
  sub.asked_years = 10;
  EXPECT_EQ(ghgreport::incomplete_words(sub), "incomplete: 1 of 10 years, run ghgtally again");
}

TEST(StageFiles, SubprojectsComeFromTheControlFilesAsGhgtallyReadsThem) {
  temp_workspace ws;
  fixtures::write_control_files(ws, {"Production/prod_a.txt", "Production/prod_b.txt"}, {1, 0});
  const fixtures::row r{"2015", {"3.", "1.", "1.", "1."}};
  fixtures::write_stage_files(ws, "Production/prod_a.txt", {{{r}, {r}, {r}, {r}}});
  fixtures::write_stage_files(ws, "Production/prod_b.txt", {});
  const auto workspace = ghgreport::read_workspace_stages();
  ASSERT_EQ(workspace.subprojects.size(), 2u);
  EXPECT_FALSE(workspace.odd_count);
  EXPECT_EQ(workspace.subprojects[0].number, 1);
  EXPECT_EQ(workspace.subprojects[0].prodfilename.trimmed(), "Production/prod_a.txt");
  EXPECT_EQ(workspace.subprojects[0][modelio::stage::downstream].filename.trimmed(),
            "Production/dnst_a.txt");
  EXPECT_EQ(workspace.subprojects[0].year_count(), 1u);
  EXPECT_EQ(workspace.subprojects[1].year_count(), 0u);
  EXPECT_FALSE(workspace.subprojects[0].incomplete());
  EXPECT_FALSE(workspace.subprojects[1].incomplete());

  // The files of one sub-project not there: it is incomplete, the other is
  // as it was. None there at all: ghgtally has not been run.
  const auto remove_stage_files = [&](std::string_view production) {
    for (const modelio::stage s : modelio::stages)
      std::filesystem::remove(ws.root() / modelio::stage_file_name(modelio::text24(production), s).trimmed());
  };
  remove_stage_files("Production/prod_b.txt");
  const auto stopped = ghgreport::read_workspace_stages();
  EXPECT_FALSE(stopped.subprojects[0].incomplete());
  EXPECT_TRUE(stopped.subprojects[1].incomplete());
  remove_stage_files("Production/prod_a.txt");
  try {
    ghgreport::read_workspace_stages();
    ADD_FAILURE() << "expected the missing stage file";
  } catch (const modelio::model_error& e) {
    EXPECT_STREQ(e.what(),
                 "Production/totl_a.txt: cannot open for reading: No such file or directory (ghgtally writes this "
                 "file: run it, or see whether it stopped early; ghgcheck tells why)");
  }
  fixtures::write_stage_files(ws, "Production/prod_a.txt", {{{r}, {r}, {r}, {r}}});
  fixtures::write_stage_files(ws, "Production/prod_b.txt", {});

  // An odd count of names: like ghgtally, that many sub-projects, and the
  // production list runs past the names given here.
  ws.write("Processing/fuel_parameters.txt", " 5\n 5\n 4\n 3\n");
  try {
    ghgreport::read_workspace_stages();
    ADD_FAILURE() << "expected the end of project_areas.txt";
  } catch (const modelio::model_error& e) {
    EXPECT_STREQ(e.what(),
                 "Processing/project_areas.txt: record 5: missing: Processing/fuel_parameters.txt line 4 asks for 6 "
                 "names (its odd count is taken as the number of sub-projects); the file has 4");
  }
  ws.write("Processing/fuel_parameters.txt", " 5\n 5\n 4\n 1\n");
  ws.write("Processing/project_areas.txt", "Onsite/onem_0.txt\nProduction/prod_a.txt\n");
  const auto odd = ghgreport::read_workspace_stages();
  EXPECT_TRUE(odd.odd_count);
  ASSERT_EQ(odd.subprojects.size(), 1u);
  EXPECT_EQ(odd.subprojects[0].prodfilename.trimmed(), "Production/prod_a.txt");
}

}  // namespace
