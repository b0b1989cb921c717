#include "ghgreport/uncertainty.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "ghgreport/csv.hpp"

namespace {

// Two sub-projects: three years and one.
ghgreport::workspace_stages two_subprojects() {
  ghgreport::workspace_stages ws;
  const auto rows = [](std::vector<std::string_view> years) {
    std::vector<fixtures::row> r;
    for (const auto y : years) r.push_back({y, {"1.", "1.", "0.", "0."}});
    return r;
  };
  ws.subprojects.push_back(fixtures::same_in_every_stage(1, "Production/prod_a.txt", rows({"2015", "2016", "2017"})));
  ws.subprojects.push_back(fixtures::same_in_every_stage(2, "Production/prod_b.txt", rows({"2030"})));
  return ws;
}

std::string good_file() {
  return fixtures::uncertainty_csv(
      {{"Production/prod_a.txt", {"2015", "2016", "2017"}}, {"Production/prod_b.txt", {"2030"}}});
}

TEST(CsvReading, QuotedFieldsLineEndsAndWhatIsRefused) {
  const auto ok = ghgreport::parse_csv("a,\"b,\"\"c\"\"\"\r\n\"x\ny\",\nlast");
  ASSERT_EQ(ok.problem, "");
  ASSERT_EQ(ok.records.size(), 3u);
  EXPECT_EQ(ok.records[0].fields, (std::vector<std::string>{"a", "b,\"c\""}));
  EXPECT_EQ(ok.records[1].fields, (std::vector<std::string>{"x\ny", ""}));
  EXPECT_EQ(ok.records[2].line, 4u);  // after a line break inside a field
  const struct {
    const char* text;
    std::size_t line;
    const char* problem;
  } bad[] = {
      {"a\nb\"c\n", 2, "a quote inside a field that is not quoted"},
      {"a\n\"bc\n", 2, "a quoted field is never closed"},
      {"\"a\"b\n", 1, "text after the closing quote of a field"},
      {"a\rb\n", 1, "a carriage return without a line feed"},
  };
  for (const auto& c : bad) {
    const auto r = ghgreport::parse_csv(c.text);
    EXPECT_EQ(r.problem_line, c.line) << c.text;
    EXPECT_EQ(r.problem, c.problem) << c.text;
  }
}

TEST(UncertaintyFile, TheTotalsRangesByYearOverTheYearsAndOfAll) {
  const auto ws = two_subprojects();
  const auto r = ghgreport::parse_uncertainty(good_file(), ws);
  ASSERT_FALSE(r.problem.has_value()) << r.problem->line << ": " << r.problem->cause;
  ASSERT_EQ(r.results.subprojects.size(), 2u);
  const auto& a = r.results.subprojects[0];
  ASSERT_EQ(a.total_by_year.size(), 3u);
  EXPECT_EQ(a.total_by_year[2].p2_5, 102.0);
  EXPECT_EQ(a.total_by_year[2].p97_5, 302.0);
  EXPECT_EQ(a.total_by_year[2].draws, 1000u);
  EXPECT_EQ(a.total_over_years.p97_5, 3000.0);
  EXPECT_EQ(r.results.subprojects[1].total_by_year[0].p50, 400.0);
  EXPECT_EQ(r.results.total_of_all.p2_5, 7000.0);
  EXPECT_FALSE(r.results.has_drivers);

  // The largest float, and a double a little above it that still rounds to
  // it, are values a year can have; a sum over the years can go far beyond.
  std::string edge = good_file();
  edge.replace(edge.find(",1000,200,100,200,300,"), 22, ",1000,200,100,200,3.4028235677973362e38,");
  edge.replace(edge.find(",total,all,1000,2000,"), 21, ",total,all,1000,1e300,");  // the mean over the years
  const auto big = ghgreport::parse_uncertainty(edge, ws);
  ASSERT_FALSE(big.problem.has_value()) << big.problem->line << ": " << big.problem->cause;
  EXPECT_EQ(big.results.subprojects[0].total_by_year[0].p97_5, 3.4028235677973362e38);
}

// Each broken file: the line and the cause. Line 2 is sub-project 1's
// total in 2015, line 3 2016, line 29 the last row.
TEST(UncertaintyFile, ABrokenFileNamesItsLine) {
  const std::string good = good_file();
  const auto replace = [&](std::string_view from, std::string_view to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const std::string without_last = good.substr(0, good.rfind("all,,downstream"));
  const struct {
    const char* what;
    std::string text;
    std::size_t line;
    std::string cause;
  } cases[] = {
      {"another header", replace("p97.5", "p97"), 1,
       "the header is not subproject,production_file,stage,year,draws,mean,p2.5,p50,p97.5,deterministic"},
      {"empty", "", 1, "the file is empty"},
      {"another year", replace("total,2016", "total,2099"), 3,
       "year \"2099\" where the stage files give \"2016\""},
      {"another production file", replace("1,Production/prod_a.txt,total,2015", "1,Production/prod_z.txt,total,2015"),
       2, "production file \"Production/prod_z.txt\" where the stage files give \"Production/prod_a.txt\""},
      {"a value that is not a number", replace(",1000,200,100,", ",1000,200,abc,"), 2, "p2.5 \"abc\" is not a number"},
      {"no draws", replace("total,2015,1000,", "total,2015,0,"), 2, "draws \"0\" is not a whole number of 1 or more"},
      {"percentiles the wrong way round", replace(",1000,200,100,200,300,", ",1000,200,400,200,300,"), 2,
       "p2.5 is above p97.5"},
      // A year's values are of single-precision totals: one that no float can
      // hold would stretch the chart's axis to infinity.
      {"a p97.5 beyond any float", replace(",1000,200,100,200,300,", ",1000,200,100,200,1.7e308,"), 2,
       "p97.5 \"1.7e308\" is beyond the range of a single-precision value"},
      {"a p2.5 beyond any float", replace(",1000,200,100,200,300,", ",1000,200,-1.7e308,200,300,"), 2,
       "p2.5 \"-1.7e308\" is beyond the range of a single-precision value"},
      {"just past the largest float", replace(",1000,200,100,200,300,", ",1000,200,100,200,3.4028235677973366e38,"),
       2, "p97.5 \"3.4028235677973366e38\" is beyond the range of a single-precision value"},
      {"a field short", replace(",1000,200,100,200,300,200\r\n", ",1000,200,100,200,300\r\n"), 2,
       "9 fields where the header has 10"},
      {"cut short", without_last, 29, "the file ends before the row of sub-project all, downstream, \"all\""},
      {"a row too many", good + "all,,total,all,1,1,1,1,1,1\r\n", 30, "a row after the last one the stage files call for"},
      {"an unclosed quote", replace("1,Production/prod_a.txt,total,2016", "1,\"Production/prod_a.txt,total,2016"), 3,
       "a quoted field is never closed"},
  };
  const auto ws = two_subprojects();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ghgreport::parse_uncertainty(c.text, ws);
    ASSERT_TRUE(r.problem.has_value());
    EXPECT_EQ(r.problem->line, c.line);
    EXPECT_EQ(r.problem->cause, c.cause);
  }
}

TEST(DriversFile, RowsBySubprojectInFileOrderAndBrokenOnes) {
  const auto ws = two_subprojects();
  auto results = ghgreport::parse_uncertainty(good_file(), ws).results;
  const std::string header = "subproject,production_file,group,rank_correlation,variance_share\r\n";
  const std::string good = header +
                           "1,Production/prod_a.txt,production oil normal 10,0.84,0.7\r\n"
                           "1,Production/prod_a.txt,onsite CH4 lognormal 50,-0.3,0.1\r\n"
                           "all,,production oil normal 10,0.5,0.4\r\n";
  ASSERT_FALSE(ghgreport::parse_drivers(good, ws, results).has_value());
  EXPECT_TRUE(results.has_drivers);
  ASSERT_EQ(results.subprojects[0].drivers.size(), 2u);
  EXPECT_EQ(results.subprojects[0].drivers[1].group, "onsite CH4 lognormal 50");
  EXPECT_EQ(results.subprojects[0].drivers[1].rank_correlation, -0.3);
  EXPECT_TRUE(results.subprojects[1].drivers.empty());
  ASSERT_EQ(results.drivers_of_all.size(), 1u);

  const struct {
    std::string row;
    std::string cause;
  } bad[] = {
      {"3,Production/prod_c.txt,x,0.1,0.1", "sub-project \"3\" is not one of the stage files' 2"},
      {"2,Production/prod_a.txt,x,0.1,0.1",
       "production file \"Production/prod_a.txt\" where the stage files give \"Production/prod_b.txt\""},
      {"1,Production/prod_a.txt,x,high,0.1", "rank_correlation \"high\" is not a number"},
      {"1,Production/prod_a.txt,,0.1,0.1", "no group named"},
      {"all,Production/prod_a.txt,x,0.1,0.1", "a production file on a row for all sub-projects"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.row);
    auto fresh = ghgreport::parse_uncertainty(good_file(), ws).results;
    const auto p = ghgreport::parse_drivers(header + c.row + "\r\n", ws, fresh);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->line, 2u);
    EXPECT_EQ(p->cause, c.cause);
  }
}

}  // namespace
