/*
 * Checks how the uncertainty CSV files are read and how the table made from them looks, on small
 * files built in memory. A workspace says which sub-projects, production files and years are due;
 * parse_uncertainty holds the file's rows against it and returns results, which parse_drivers and
 * parse_trend then add to, so they are called after it. append_uncertainty_table turns the
 * workspace and those results into HTML. Broken inputs are mostly a good file with one spot
 * edited, so that the reported line and the whole cause can be compared exactly.
 */
#include "ghgreport/uncertainty.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "fixtures.hpp"
#include "ghgreport/csv.hpp"
#include "ghgreport/uncertainty_table.hpp"

namespace {

// A sub-project's rows of `years`, the same numbers in each.
std::vector<fixtures::row> rows(const std::vector<std::string_view>& years) {
  std::vector<fixtures::row> r;
  r.reserve(years.size());
  for (const auto y : years) r.push_back({y, {"1.", "1.", "0.", "0."}});
  return r;
}

// Two sub-projects: three years and one.
ghgreport::workspace_stages two_subprojects() {
  // The two lists of years differ in length and share no year, so a reader taking one list for
  // both would fail. They also fix the size of the uncertainty file: four stages times (3 years +
  // 1 row of all years) is 16 rows, four times (1 + 1) is 8, and all sub-projects together have 4,
  // which with the header makes 29 lines.
  ghgreport::workspace_stages ws;
  ws.subprojects.push_back(fixtures::same_in_every_stage(1, "Production/prod_a.txt", rows({"2015", "2016", "2017"})));
  ws.subprojects.push_back(fixtures::same_in_every_stage(2, "Production/prod_b.txt", rows({"2030"})));
  return ws;
}

std::string good_file() {
  // Names, years and their order must match two_subprojects(), since the reader checks row by row
  // against the workspace. The tests below also search this text for exact digits to replace, so
  // they depend on the fixture's numbers.
  return fixtures::uncertainty_csv(
      {{"Production/prod_a.txt", {"2015", "2016", "2017"}}, {"Production/prod_b.txt", {"2030"}}});
}

// A file's lines without their ends, and back.
std::vector<std::string> lines(const std::string& text) {
  // Needs CR LF after each line, the last one too: end + 2 is the start of the next line only when
  // the search found one. An empty text gives no lines.
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

std::string joined(const std::vector<std::string>& rows) {
  // Puts CR LF after the last line as well, so that joined(lines(text)) gives such a text back
  // unchanged and the edit made in between is the sole difference from the good file.
  std::string text;
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

TEST(CsvReading, QuotedFieldsLineEndsAndWhatIsRefused) {
  // Three records: a and b,"c", where the comma and the doubled quotes belong to the field; a
  // field holding a line break, followed by an empty one; and last, which has no line end after
  // it. CR LF and a bare LF both end a record.
  const auto ok = ghgreport::parse_csv("a,\"b,\"\"c\"\"\"\r\n\"x\ny\",\nlast");
  ASSERT_EQ(ok.problem, "");
  ASSERT_EQ(ok.records.size(), 3u);
  EXPECT_EQ(ok.records[0].fields, (std::vector<std::string>{"a", "b,\"c\""}));
  EXPECT_EQ(ok.records[1].fields, (std::vector<std::string>{"x\ny", ""}));
  EXPECT_EQ(ok.records[2].line, 4u);  // after a line break inside a field
  // An unclosed quote is reported at the line where it opens, here 2, although the reader has to
  // reach the end of the text to know that it is never closed.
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
  // The message after an assertion is evaluated only when it fails, so problem is dereferenced
  // here only when it holds something.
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
  edge.replace(edge.find(",1000,0,200,100,200,300,"), 24, ",1000,0,200,100,200,3.4028235677973362e38,");
  edge.replace(edge.find(",total,,true,1000,0,2000,"), 25, ",total,,true,1000,0,1e300,");  // the mean over the years
  const auto big = ghgreport::parse_uncertainty(edge, ws);
  ASSERT_FALSE(big.problem.has_value()) << big.problem->line << ": " << big.problem->cause;
  EXPECT_EQ(big.results.subprojects[0].total_by_year[0].p97_5, 3.4028235677973362e38);
}

// Each broken file: the line and the cause. Line 2 is sub-project 1's
// total in 2015, line 3 2016, line 29 the last row.
TEST(UncertaintyFile, ABrokenFileNamesItsLine) {
  const std::string good = good_file();
  // Changes the first match alone, and the expected line numbers rest on that. A text that is not
  // found is named by the EXPECT_NE before std::string::replace throws for the position npos.
  const auto replace = [&](std::string_view from, std::string_view to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const std::string without_last = good.substr(0, good.rfind("0,all,,true,downstream"));
  const struct {
    const char* what;
    std::string text;
    std::size_t line;
    std::string cause;
  } cases[] = {
      {"a column missing", replace("p97.5", "p97"), 1, "the header has no column p97.5"},
      {"empty", "", 1, "the file is empty"},
      {"another year", replace("total,2016", "total,2099"), 3,
       "year \"2099\" where the stage files give \"2016\""},
      {"another production file",
       replace("1,a,Production/prod_a.txt,false,total,2015", "1,a,Production/prod_z.txt,false,total,2015"), 2,
       "production file \"Production/prod_z.txt\" where the stage files give \"Production/prod_a.txt\""},
      {"the row of all years not marked",
       replace("1,a,Production/prod_a.txt,false,total,,true,", "1,a,Production/prod_a.txt,false,total,,false,"), 5,
       "all_years \"false\" where the stage files give \"true\""},
      {"the row of all years named as a year", replace("false,total,,true,", "false,total,all,true,"), 5,
       "year \"all\" where the stage files give \"\""},
      {"the row of all sub-projects not marked", replace("0,all,,true,total,", "0,all,,false,total,"), 26,
       "all_subprojects \"false\" where the stage files give \"true\""},
      {"a value that is not a number", replace(",1000,0,200,100,", ",1000,0,200,abc,"), 2,
       "p2.5 \"abc\" is not a number"},
      {"no draws", replace("total,2015,false,1000,", "total,2015,false,0,"), 2,
       "draws \"0\" is not a whole number of 1 or more"},
      {"percentiles the wrong way round", replace(",1000,0,200,100,200,300,", ",1000,0,200,400,200,300,"), 2,
       "p2.5 is above p97.5"},
      // A year's values are of single-precision totals: one that no float can
      // hold would stretch the chart's axis to infinity.
      {"a p97.5 beyond any float", replace(",1000,0,200,100,200,300,", ",1000,0,200,100,200,1.7e308,"), 2,
       "p97.5 \"1.7e308\" is beyond the range of a single-precision value"},
      {"a p2.5 beyond any float", replace(",1000,0,200,100,200,300,", ",1000,0,200,-1.7e308,200,300,"), 2,
       "p2.5 \"-1.7e308\" is beyond the range of a single-precision value"},
      {"just past the largest float",
       replace(",1000,0,200,100,200,300,", ",1000,0,200,100,200,3.4028235677973366e38,"), 2,
       "p97.5 \"3.4028235677973366e38\" is beyond the range of a single-precision value"},
      {"a field short", replace(",1000,0,200,100,200,300,200\r\n", ",1000,0,200,100,200,300\r\n"), 2,
       "13 fields where the header has 14"},
      {"cut short", without_last, 29, "the file ends before the row of all sub-projects, downstream"},
      {"cut short in a sub-project", good.substr(0, good.find("1,a,Production/prod_a.txt,false,upstream,,true")), 9,
       "the file ends before the row of sub-project 1, upstream, all years"},
      {"a row too many", good + "0,all,,true,total,,true,1,0,1,1,1,1,1\r\n", 30,
       "a row after the last one the stage files call for"},
      {"an unclosed quote",
       replace("1,a,Production/prod_a.txt,false,total,2016", "1,a,\"Production/prod_a.txt,false,total,2016"), 3,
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

// Columns the reader does not know, anywhere, are passed over.
TEST(UncertaintyFile, MoreColumnsStillRead) {
  std::string wider;
  const std::string good = good_file();
  std::size_t start = 0;
  bool header = true;
  while (start < good.size()) {
    const std::size_t end = good.find("\r\n", start);
    const std::string line = good.substr(start, end - start);
    const std::size_t comma = line.find(',');
    // Puts one column after the first and another at the end: "1,a,...,200" becomes
    // "1,x,a,...,200,9". The fields after the first move by one place, so the values checked below
    // come out right only if columns are found by their names in the header.
    wider += line.substr(0, comma) + (header ? ",first_extra" : ",x") + line.substr(comma) +
             (header ? ",last_extra" : ",9") + "\r\n";
    header = false;
    start = end + 2;
  }
  const auto r = ghgreport::parse_uncertainty(wider, two_subprojects());
  ASSERT_FALSE(r.problem.has_value()) << r.problem->line << ": " << r.problem->cause;
  EXPECT_EQ(r.results.subprojects[0].total_by_year[2].p97_5, 302.0);
  EXPECT_EQ(r.results.total_of_all.p2_5, 7000.0);
}

TEST(DriversFile, RowsBySubprojectInFileOrderAndBrokenOnes) {
  const auto ws = two_subprojects();
  // Not const, because parse_drivers adds to results that parse_uncertainty has filled. It returns
  // a problem when it refuses the file and nothing when it accepts it.
  auto results = ghgreport::parse_uncertainty(good_file(), ws).results;
  const std::string header =
      "subproject,production_file,all_subprojects,stage,group,line,rank_correlation,variance_share\r\n";
  // Every sub-project and then all, each stage, the two groups largest share first.
  const std::string good = fixtures::drivers_csv({"Production/prod_a.txt", "Production/prod_b.txt"},
                                                 {{0.84, 0.7, -0.3, 0.1}, {}, {0.5, 0.4, 0.2, 0.05}});
  ASSERT_FALSE(ghgreport::parse_drivers(good, ws, results).has_value());
  EXPECT_TRUE(results.has_drivers);
  ASSERT_EQ(results.subprojects[0].drivers.size(), 2u);  // the total's only
  // The four numbers given per owner are correlation and share of the first group, then of the
  // second: 0.84 with 0.7, and -0.3 with 0.1. The order goes by the share; the correlation keeps
  // its sign.
  EXPECT_EQ(results.subprojects[0].drivers[1].group, "onsite CH4 lognormal 50");
  EXPECT_EQ(results.subprojects[0].drivers[1].rank_correlation, -0.3);
  EXPECT_EQ(results.subprojects[1].drivers.size(), 2u);
  ASSERT_EQ(results.drivers_of_all.size(), 2u);

  // Rows out of order, twice or missing: the file is not one run's.
  const std::vector<std::string> rows = lines(good);  // header, then 3 x 4 x 2 rows
  const struct {
    const char* what;
    std::function<void(std::vector<std::string>&)> edit;
    std::size_t line;
    std::string cause;
  } unordered[] = {
      {"a block's two rows swapped (the smaller share first)", [](auto& r) { std::swap(r[1], r[2]); }, 3,
       "variance_share \"0.7\" above the row before's for sub-project 1, total: the rows are out of order "
       "(largest first)"},
      {"a row twice", [](auto& r) { r[2] = r[1]; }, 3,
       "group \"production oil normal 10\" a second time for sub-project 1, total"},
      {"every row reversed", [](auto& r) { std::reverse(r.begin() + 1, r.end()); }, 2,
       "a row of all sub-projects, downstream where the rows of sub-project 1, total come first: the rows are out "
       "of order"},
      {"the rows of all sub-projects missing", [](auto& r) { r.resize(1 + 2 * 4 * 2); }, 18,
       "the file ends before the rows of all sub-projects, total: rows are missing"},
      {"a block of one row", [](auto& r) { r.erase(r.begin() + 4); }, 5,
       "a row of sub-project 1, midstream after 1 rows of sub-project 1, upstream where each block has 2: rows "
       "are missing"},
      {"a block skipped", [](auto& r) { r.erase(r.begin() + 3, r.begin() + 5); }, 4,
       "a row of sub-project 1, midstream where the rows of sub-project 1, upstream come next: the rows are out "
       "of order"},
  };
  // The doubled row has the same share as the one before it, which the largest-first rule allows;
  // the repeated group is what gives it away. Each case edits its own copy and fills freshly
  // parsed results, so nothing carries over to the next.
  for (const auto& c : unordered) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> edited = rows;
    c.edit(edited);
    auto fresh = ghgreport::parse_uncertainty(good_file(), ws).results;
    const auto p = ghgreport::parse_drivers(joined(edited), ws, fresh);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->line, c.line);
    EXPECT_EQ(p->cause, c.cause);
  }

  const struct {
    std::string row;
    std::string cause;
  } bad[] = {
      {"3,Production/prod_c.txt,false,total,x,1,0.1,0.1", "sub-project \"3\" is not one of the stage files' 2"},
      {"2,Production/prod_a.txt,false,total,x,1,0.1,0.1",
       "production file \"Production/prod_a.txt\" where the stage files give \"Production/prod_b.txt\""},
      {"1,Production/prod_a.txt,false,total,x,1,high,0.1", "rank_correlation \"high\" is not a number"},
      {"1,Production/prod_a.txt,false,total,,1,0.1,0.1", "no group named"},
      {",Production/prod_a.txt,true,total,x,1,0.1,0.1", "a production file on a row for all sub-projects"},
      {"all,,true,total,x,1,0.1,0.1", "a sub-project on a row for all sub-projects"},
      {"1,Production/prod_a.txt,maybe,total,x,1,0.1,0.1", "all_subprojects \"maybe\" is not true or false"},
      {"1,Production/prod_a.txt,false,onsite,x,1,0.1,0.1",
       "stage \"onsite\" is not total, upstream, midstream or downstream"},
      {"1,Production/prod_a.txt,false,total,x,1,0.1", "7 fields where the header has 8"},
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

// In the current layout the tag must be the sub-project's, and the rows of
// all sub-projects carry 0 and "all".
TEST(DriversAndTrendFiles, TheKeyColumnsOfTheCurrentLayout) {
  const auto ws = two_subprojects();
  // In the layout without a tag column, rows of all sub-projects leave the sub-project empty. With
  // the tag column that same empty field is refused, so what a row may hold depends on the header
  // above it.
  const std::string drivers =
      "subproject,tag,production_file,all_subprojects,stage,group,line,rank_correlation,variance_share\r\n";
  const std::string trend =
      "subproject,tag,production_file,all_subprojects,base_year,year,draws,change_non_finite,change_deterministic,"
      "change_mean,change_p2.5,change_p50,change_p97.5,percent_non_finite,percent_deterministic,percent_mean,"
      "percent_p2.5,percent_p50,percent_p97.5\r\n";
  const struct {
    // Picks both the header and the reader. The two readers word the same mistake differently: an
    // empty sub-project beside "true" is a sub-project on the wrong kind of row in the drivers
    // file, and an all_subprojects that does not fit in the trend file.
    bool is_trend;
    std::string row;
    std::string cause;
  } bad[] = {
      {false, "1,b,Production/prod_a.txt,false,total,x,1,0.1,0.1", "tag \"b\" where the stage files give \"a\""},
      {false, "0,a,,true,total,x,1,0.1,0.1", "tag \"a\" where the stage files give \"all\""},
      {false, ",all,,true,total,x,1,0.1,0.1", "a sub-project on a row for all sub-projects"},
      {true, "1,prod_a,Production/prod_a.txt,false,2015,2016,1,0,1,1,0,1,2,0,1,1,0,1,2",
       "tag \"prod_a\" where the stage files give \"a\""},
      {true, ",all,,true,2015,2016,1,0,1,1,0,1,2,0,1,1,0,1,2", "all_subprojects \"true\" with sub-project \"\""},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.row);
    auto fresh = ghgreport::parse_uncertainty(good_file(), ws).results;
    const auto p = c.is_trend ? ghgreport::parse_trend(trend + c.row + "\r\n", ws, fresh)
                              : ghgreport::parse_drivers(drivers + c.row + "\r\n", ws, fresh);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->line, 2u);
    EXPECT_EQ(p->cause, c.cause);
  }
}

const std::string trend_header =
    "subproject,production_file,all_subprojects,base_year,year,draws,change_non_finite,change_deterministic,"
    "change_mean,change_p2.5,change_p50,change_p97.5,percent_non_finite,percent_deterministic,percent_mean,"
    "percent_p2.5,percent_p50,percent_p97.5\r\n";

// Sub-project 1's 2016 and 2017 against 2015, then all's 2016, 2017 and 2030.
std::string good_trend() {
  // The first year is the base: sub-project 1 compares 2016 and 2017 with 2015, while sub-project
  // 2 has 2030 alone, so nothing to compare and no rows. All sub-projects go by the years of both
  // together, hence 2030 against 2015. The 27.26 has two decimals so that the table's rounding to
  // one, +27.3 %, can be seen.
  return trend_header +
         "1,Production/prod_a.txt,false,2015,2016,1000,0,1,1,0,1,2,0,10,10,5,10,15\r\n"
         "1,Production/prod_a.txt,false,2015,2017,1000,0,2,2,1,2,3,0,20,20,12.5,20,27.26\r\n"
         ",,true,2015,2016,1000,0,1,1,0,1,2,0,1,1,0.5,1,1.5\r\n"
         ",,true,2015,2017,1000,0,2,2,1,2,3,0,2,2,1,2,3\r\n"
         ",,true,2015,2030,1000,0,9,9,8,9,10,0,90,90,80,90,100\r\n";
}

TEST(TrendFile, RowsBySubprojectAndOfAllAndBrokenOnes) {
  const auto ws = two_subprojects();
  auto results = ghgreport::parse_uncertainty(good_file(), ws).results;
  ASSERT_FALSE(ghgreport::parse_trend(good_trend(), ws, results).has_value());
  EXPECT_TRUE(results.has_trend);
  ASSERT_EQ(results.subprojects[0].trend.size(), 2u);
  EXPECT_EQ(results.subprojects[0].trend[1].year, "2017");
  EXPECT_EQ(results.subprojects[0].trend[1].percent_p97_5, 27.26);
  EXPECT_EQ(results.subprojects[0].trend[1].change_p2_5, 1.0);
  EXPECT_TRUE(results.subprojects[1].trend.empty());
  ASSERT_EQ(results.trend_of_all.size(), 3u);
  const struct {
    std::string row;
    std::string cause;
  } bad[] = {
      {"2,Production/prod_a.txt,false,2015,2016,1,0,1,1,0,1,2,0,1,1,0,1,2",
       "production file \"Production/prod_a.txt\" where the stage files give \"Production/prod_b.txt\""},
      {"1,Production/prod_a.txt,false,2015,2016,1,0,1,1,0,1,2,0,1,1,x,1,2", "percent_p2.5 \"x\" is not a number"},
      {"1,,true,2015,2016,1,0,1,1,0,1,2,0,1,1,0,1,2", "all_subprojects \"true\" with sub-project \"1\""},
      {"1,Production/prod_a.txt,false,2015", "4 fields where the header has 18"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.row);
    auto fresh = ghgreport::parse_uncertainty(good_file(), ws).results;
    const auto p = ghgreport::parse_trend(trend_header + c.row + "\r\n", ws, fresh);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->line, 2u);
    EXPECT_EQ(p->cause, c.cause);
  }
  // Rows out of order, twice or missing, against the rows the stage files
  // call for: they would put another change under a year's name.
  const std::string rows = good_trend().substr(trend_header.size());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < rows.size();) {
    const std::size_t end = rows.find("\r\n", at);
    lines.push_back(rows.substr(at, end - at + 2));
    at = end + 2;
  }
  const struct {
    const char* what;
    std::vector<std::size_t> order;  // of the good rows
    std::size_t line;
    std::string cause;
  } unordered[] = {
      {"the sub-project's rows reversed", {1, 0, 2, 3, 4}, 2, "a row of sub-project 1, \"2015\" to \"2017\" where the stage files call for sub-project 1, \"2015\" to "
                                                              "\"2016\": rows are out of order, twice or missing"},
      {"a row twice", {0, 0, 1, 2, 3, 4}, 3, "a row of sub-project 1, \"2015\" to \"2016\" where the stage files call for sub-project 1, \"2015\" to "
                                             "\"2017\": rows are out of order, twice or missing"},
      {"without the rows of all sub-projects", {0, 1}, 4, "the file ends before the row of all sub-projects, \"2015\" to \"2016\": rows are missing"},
      {"a row after the last", {0, 1, 2, 3, 4, 4}, 7, "a row of all sub-projects, \"2015\" to \"2030\" after the last one the stage files call for"},
  };
  for (const auto& c : unordered) {
    SCOPED_TRACE(c.what);
    std::string text = trend_header;
    for (const std::size_t i : c.order) text += lines[i];
    auto fresh = ghgreport::parse_uncertainty(good_file(), ws).results;
    const auto p = ghgreport::parse_trend(text, ws, fresh);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->line, c.line);
    EXPECT_EQ(p->cause, c.cause);
  }
}

// Both sub-projects with years after 2015: 2015-2017 and 2015-2016.
ghgreport::workspace_stages two_with_trends() {
  // Both start in 2015 and share 2016, so each owner has at least one trend row; all sub-projects
  // have rows for 2016 and 2017, the later years found in either.
  ghgreport::workspace_stages ws;
  ws.subprojects.push_back(fixtures::same_in_every_stage(1, "Production/prod_a.txt", rows({"2015", "2016", "2017"})));
  ws.subprojects.push_back(fixtures::same_in_every_stage(2, "Production/prod_b.txt", rows({"2015", "2016"})));
  return ws;
}

// Each owner's years after 2015 gas by gas; every gas's numbers its own, so
// that a row of another gas kept in CO2e's place shows.
const std::string trend_with_gas =
    "subproject,tag,production_file,all_subprojects,gas,base_year,year,draws,change_non_finite,"
    "change_deterministic,change_mean,change_p2.5,change_p50,change_p97.5,percent_non_finite,"
    "percent_deterministic,percent_mean,percent_p2.5,percent_p50,percent_p97.5\r\n"
    "1,a,Production/prod_a.txt,false,co2e,2015,2016,1000,0,1,1,0,1,2,0,10,10,5,10,15\r\n"
    "1,a,Production/prod_a.txt,false,co2e,2015,2017,1000,0,2,2,1,2,3,0,20,20,12.5,20,27.5\r\n"
    "1,a,Production/prod_a.txt,false,co2,2015,2016,1000,0,3,3,2,3,4,0,30,30,25,30,35\r\n"
    "1,a,Production/prod_a.txt,false,co2,2015,2017,1000,0,4,4,3,4,5,0,40,40,35,40,45\r\n"
    "1,a,Production/prod_a.txt,false,ch4,2015,2016,1000,0,5,5,4,5,6,0,50,50,45,50,55\r\n"
    "1,a,Production/prod_a.txt,false,ch4,2015,2017,1000,0,6,6,5,6,7,0,60,60,55,60,65\r\n"
    "1,a,Production/prod_a.txt,false,n2o,2015,2016,1000,0,7,7,6,7,8,0,70,70,65,70,75\r\n"
    "1,a,Production/prod_a.txt,false,n2o,2015,2017,1000,0,8,8,7,8,9,0,80,80,75,80,85\r\n"
    "2,b,Production/prod_b.txt,false,co2e,2015,2016,1000,0,-1,-1,-2,-1,0,0,-10,-10,-20,-10,0\r\n"
    "2,b,Production/prod_b.txt,false,co2,2015,2016,1000,0,-3,-3,-4,-3,-2,0,-30,-30,-40,-30,-20\r\n"
    "2,b,Production/prod_b.txt,false,ch4,2015,2016,1000,0,-5,-5,-6,-5,-4,0,-50,-50,-60,-50,-40\r\n"
    "2,b,Production/prod_b.txt,false,n2o,2015,2016,1000,0,-7,-7,-8,-7,-6,0,-70,-70,-80,-70,-60\r\n"
    "0,all,,true,co2e,2015,2016,1000,0,0,0,-1,0,1,0,1,1,-2,1,4\r\n"
    "0,all,,true,co2e,2015,2017,1000,0,2,2,1,2,3,0,2,2,1,2,3\r\n"
    "0,all,,true,co2,2015,2016,1000,0,9,9,8,9,10,0,90,90,85,90,95\r\n"
    "0,all,,true,co2,2015,2017,1000,0,9,9,8,9,10,0,90,90,85,90,95\r\n"
    "0,all,,true,ch4,2015,2016,1000,0,9,9,8,9,10,0,90,90,85,90,95\r\n"
    "0,all,,true,ch4,2015,2017,1000,0,9,9,8,9,10,0,90,90,85,90,95\r\n"
    "0,all,,true,n2o,2015,2016,1000,0,9,9,8,9,10,0,90,90,85,90,95\r\n"
    "0,all,,true,n2o,2015,2017,1000,0,9,9,8,9,10,0,90,90,85,90,95\r\n";

// The same file as an earlier version writes it: no gas column, CO2e only.
std::string without_gas(const std::string& text) {
  // Keeps the header and the co2e rows, six of the 21 lines of trend_with_gas, and skips the rows
  // of the other gases.
  std::string out;
  for (std::string line : lines(text)) {
    // The commas on both sides make the match a whole field; one of them is put back to part its
    // neighbours.
    if (line.find(",gas,") != std::string::npos) line.replace(line.find(",gas,"), 5, ",");
    else if (line.find(",co2e,") != std::string::npos) line.replace(line.find(",co2e,"), 6, ",");
    else continue;
    out += line + "\r\n";
  }
  return out;
}

// Every value of a trend, to compare two readings whole.
std::string described(const std::vector<ghgreport::spread_trend>& trend) {
  // The six decimals of std::to_string are enough here, as the numbers in these files have one at
  // most. The years go with each value, so a row that is missing or stands in another place
  // changes the text too.
  std::string out;
  for (const auto& t : trend)
    for (const double v : {t.change_deterministic, t.change_p2_5, t.change_p97_5, t.percent_deterministic,
                           t.percent_p2_5, t.percent_p97_5})
      out += t.base_year + "-" + t.year + ":" + std::to_string(v) + " ";
  return out;
}

TEST(TrendFile, WithTheGasColumnThePageKeepsCO2eAndEveryGasMustBeInPlace) {
  const auto ws = two_with_trends();
  const std::string uncertainty = fixtures::uncertainty_csv(
      {{"Production/prod_a.txt", {"2015", "2016", "2017"}}, {"Production/prod_b.txt", {"2015", "2016"}}});
  // Both texts go through the same steps on the same uncertainty file and must be accepted, so a
  // difference between the two results can come only from the trend text.
  const auto read = [&](const std::string& trend) {
    auto u = ghgreport::parse_uncertainty(uncertainty, ws).results;
    const auto p = ghgreport::parse_trend(trend, ws, u);
    EXPECT_FALSE(p.has_value()) << p->line << ": " << p->cause;
    return u;
  };
  const auto with = read(trend_with_gas);
  const auto before = read(without_gas(trend_with_gas));
  // The file has eight rows for sub-project 1, four for sub-project 2 and eight for all; the
  // counts 2, 1 and 2 show that one gas was kept. That it is co2e shows in the value: 27.5, where
  // the n2o row of the same year has 85.
  ASSERT_EQ(with.subprojects[0].trend.size(), 2u);
  EXPECT_EQ(with.subprojects[0].trend[1].percent_p97_5, 27.5);
  EXPECT_EQ(with.subprojects[1].trend.size(), 1u);
  EXPECT_EQ(with.trend_of_all.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_EQ(described(with.subprojects[k].trend), described(before.subprojects[k].trend)) << k;
  EXPECT_EQ(described(with.trend_of_all), described(before.trend_of_all));
  // described() covers chosen fields of a trend; the pages are compared as well, to show that the
  // gas column changes nothing in what is printed.
  std::string page_with, page_before;
  ghgreport::append_uncertainty_table(page_with, ws, with, "kt");
  ghgreport::append_uncertainty_table(page_before, ws, before, "kt");
  EXPECT_EQ(page_with, page_before);

  const std::vector<std::string> rows = lines(trend_with_gas);  // rows[i] is line i + 1
  // Callers pass the gas with its commas, so that ",co2," cannot match inside ",co2e,".
  const auto gas_to = [](std::string& row, std::string_view from, std::string_view to) {
    row.replace(row.find(from), from.size(), to);
  };
  const struct {
    const char* what;
    std::function<void(std::vector<std::string>&)> edit;
    std::size_t line;
    std::string cause;
  } bad[] = {
      {"sub-project 2's ch4 block missing", [](auto& r) { r.erase(r.begin() + 11); }, 12,
       "a row of sub-project 2, \"2015\" to \"2016\", n2o where the stage files call for sub-project 2, \"2015\" "
       "to \"2016\", ch4: rows are out of order, twice or missing"},
      {"sub-project 1's co2 block before its co2e",
       [](auto& r) { std::rotate(r.begin() + 1, r.begin() + 3, r.begin() + 5); }, 2,
       "a row of sub-project 1, \"2015\" to \"2016\", co2 where the stage files call for sub-project 1, \"2015\" "
       "to \"2016\", co2e: rows are out of order, twice or missing"},
      {"a ch4 row where a co2 row is due", [&](auto& r) { gas_to(r[3], ",co2,", ",ch4,"); }, 4,
       "a row of sub-project 1, \"2015\" to \"2016\", ch4 where the stage files call for sub-project 1, \"2015\" "
       "to \"2016\", co2: rows are out of order, twice or missing"},
      {"a gas word of another spelling", [&](auto& r) { gas_to(r[5], ",ch4,", ",CH4,"); }, 6,
       "gas \"CH4\" is not co2e, co2, ch4 or n2o"},
      {"the file ends inside the n2o block", [](auto& r) { r.pop_back(); }, 21,
       "the file ends before the row of all sub-projects, \"2015\" to \"2017\", n2o: rows are missing"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> edited = rows;
    c.edit(edited);
    auto fresh = ghgreport::parse_uncertainty(uncertainty, ws).results;
    const auto p = ghgreport::parse_trend(joined(edited), ws, fresh);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->line, c.line);
    EXPECT_EQ(p->cause, c.cause);
  }
}

// The ends' confidence intervals are read when the file has them.
TEST(UncertaintyFile, TheRangesConfidenceIntervalsWhenGiven) {
  const auto ws = two_subprojects();
  // Without the interval columns the field is NaN, which keeps "not given" apart from an interval
  // of zero width.
  EXPECT_TRUE(std::isnan(ghgreport::parse_uncertainty(good_file(), ws).results.total_of_all.p97_5_low));
  // A file with the intervals of every row: p2.5 +/- 10, p97.5 +/- 50.
  std::string with;
  const std::string good = good_file();
  std::size_t start = 0;
  bool header = true;
  while (start < good.size()) {
    const std::size_t end = good.find("\r\n", start);
    const std::string line = good.substr(start, end - start);
    if (header) {
      // The four columns are named in a mixed order, so they too must be found by name; the rows
      // below fill them in this same order.
      with += line + ",p97.5_high,p2.5_low,p2.5_high,p97.5_low\r\n";
    } else {
      std::vector<std::string> f;
      // The last field has no comma after it: comma is then npos, substr takes what is left, and
      // the loop ends after storing it. Splitting at each comma relies on the file having no
      // quoted field with a comma inside.
      for (std::size_t at = 0;;) {
        const std::size_t comma = line.find(',', at);
        f.push_back(line.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      // Counted from 0, field 10 is p2.5 and field 12 is p97.5, with p50 between them. For all
      // sub-projects 7000 and 9000 give the intervals 6990 to 7010 and 8950 to 9050.
      const double low = std::stod(f[10]);
      const double high = std::stod(f[12]);
      with += line + "," + std::to_string(high + 50) + "," + std::to_string(low - 10) + "," +
              std::to_string(low + 10) + "," + std::to_string(high - 50) + "\r\n";
    }
    header = false;
    start = end + 2;
  }
  const auto r = ghgreport::parse_uncertainty(with, ws);
  ASSERT_FALSE(r.problem.has_value()) << r.problem->line << ": " << r.problem->cause;
  const ghgreport::spread& all = r.results.total_of_all;  // 7000 to 9000
  EXPECT_EQ(all.p2_5_low, 6990.0);
  EXPECT_EQ(all.p97_5_high, 9050.0);
  EXPECT_EQ(all.p97_5_low, 8950.0);
  // Half-range 1000: an interval of 100 is a tenth, still stable; of 101 not.
  EXPECT_TRUE(ghgreport::range_is_stable(all));
  // Only one end of one interval moves. The p2.5 interval stays 20 wide, so a single end that is
  // too uncertain is enough to make the whole range unstable.
  ghgreport::spread wide = all;
  wide.p97_5_high = 9051;
  EXPECT_FALSE(ghgreport::range_is_stable(wide));
  wide.p97_5_high = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ghgreport::range_is_stable(wide));
}

TEST(UncertaintyTable, TheEstimateItsRangeInPerCentAndTheTrend) {
  const auto ws = two_subprojects();
  auto u = ghgreport::parse_uncertainty(good_file(), ws).results;
  ASSERT_FALSE(ghgreport::parse_trend(good_trend(), ws, u).has_value());
  // Sub-project 1: estimate 2000, range 1000 to 3000; all: 8000, 7000 to 9000.
  u.total_of_all.p97_5_low = 8000;  // an interval half as wide as the half-range: not stable
  // 8000 to 8500 is 500 wide against a half-range of 1000, while the p2.5 interval is only 20
  // wide, so the note expected below is due to p97.5 alone. The ends are set by hand because
  // good_file() gives no intervals.
  u.total_of_all.p97_5_high = 8500;
  u.total_of_all.p2_5_low = 6990;
  u.total_of_all.p2_5_high = 7010;
  std::string page;
  ghgreport::append_uncertainty_table(page, ws, u, "kt");
  // The unit passed in is kt and the cells show millions of it, so the heading says Gt: 2,000 kt
  // is 0.00200 Gt, with the full number kept in the title.
  EXPECT_NE(page.find("<th class=\"num\">Total CO2e (Gt)</th>"), std::string::npos);
  // The per cents set the range's ends against the estimate: (1000 - 2000) / 2000 is -50 %. The
  // trend shown is that of the last year, 2017, and not of 2016: 20 % in a range of 12.5 to 27.26,
  // the latter rounded to +27.3 %.
  EXPECT_NE(page.find("<td>1</td><td><code>Production/prod_a.txt</code></td><td class=\"num\"><span title=\"2,000 kt\">0.00200</span></td><td "
                      "class=\"num\">-50.0 %</td><td class=\"num\">+50.0 %</td><td>2015 to 2017: +20.0 %</td><td "
                      "class=\"num\">+12.5 % to +27.3 %</td></tr>"),
            std::string::npos)
      << page;
  // Sub-project 2 has no trend. All's rows reach 2016, 2017 and 2030, none
  // of which both sub-projects have (2015-2017 and 2030): no trend for all.
  EXPECT_NE(page.find("<td>2</td><td><code>Production/prod_b.txt</code></td><td class=\"num\"><span title=\"4,000 kt\">0.00400</span></td><td "
                      "class=\"num\">-50.0 %</td><td class=\"num\">+50.0 %</td><td>&#8212;</td>"),
            std::string::npos)
      << page;
  // 7000 and 9000 each lie 1000 from the estimate of 8000, which is 12.5 %.
  EXPECT_NE(page.find("<td>All</td><td></td><td class=\"num\"><span title=\"8,000 kt\">0.00800</span></td><td class=\"num\">-12.5 %</td><td "
                      "class=\"num\">+12.5 %</td><td>&#8212;</td>"),
            std::string::npos)
      << page;
  // The two sub-projects have no intervals at this point and are not named: a range is called
  // unstable only where its intervals are known.
  EXPECT_NE(page.find("The 95 % ranges are not yet stable at 1000 draws for all sub-projects together: the "
                      "confidence interval"),
            std::string::npos)
      << page;
  // The p97.5 interval is 1 wide, so the infinite lower end at p2.5 has to bring sub-project 2
  // into the note by itself. All sub-projects stay in it, with the intervals set above, and
  // sub-project 1, still without any, stays out.
  u.subprojects[1].total_over_years.p2_5_low = -std::numeric_limits<double>::infinity();
  u.subprojects[1].total_over_years.p2_5_high = 3000;
  u.subprojects[1].total_over_years.p97_5_low = 5000;
  u.subprojects[1].total_over_years.p97_5_high = 5001;
  // The table is appended to the string, so the earlier page has to go first or the search would
  // run over both.
  page.clear();
  ghgreport::append_uncertainty_table(page, ws, u, "kt");
  EXPECT_NE(page.find("not yet stable at 1000 draws for sub-project 2 and for all together: "), std::string::npos)
      << page;
  // No share of 0 can be given, so a dash stands in its place. In the next case the divisor is the
  // size, 100, which keeps the sign of the part: -5 / -100 would come out as +5 %.
  EXPECT_EQ(ghgreport::percent_of(5, 0), "&#8212;");
  EXPECT_EQ(ghgreport::percent_of(-5, -100), "-5.0 %");  // of the estimate's size
}

}  // namespace
