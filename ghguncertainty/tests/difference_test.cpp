// ghguncertainty DIR --against OTHER, the real program on copies of the
// example: common random numbers, the cells left out, the groups held alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "example_workspace.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::run_program;
using testsupport::temp_workspace;

// The rows of a CSV file (CRLF line ends), each split at its commas (the
// files here quote nothing), keyed by their first `key` fields joined.
std::map<std::string, std::vector<std::string>> rows_of(const fs::path& file, std::size_t key) {
  std::map<std::string, std::vector<std::string>> out;
  std::istringstream in(temp_workspace::read_file(file));
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, ',');) fields.push_back(field);
    std::string k;
    for (std::size_t i = 0; i < key; ++i) k += fields.at(i) + ",";
    out[k] = fields;
  }
  return out;
}

struct two_sides {
  temp_workspace ws{false};
  two_sides() {
    for (const char* side : {"a", "b"}) {
      fs::create_directory(ws.root() / side);
      fs::copy(testsupport::example_dir(), ws.root() / side, fs::copy_options::recursive);
    }
  }
  testsupport::run_result run(const std::string& dir, std::vector<std::string> more = {}) const {
    std::vector<std::string> args{dir, "--draws", "400", "--seed", "3", "--threads", "2"};
    args.insert(args.end(), more.begin(), more.end());
    return run_program("ghguncertainty", ws.root(), args);
  }
  fs::path report(const std::string& side, const char* file) const { return ws.root() / side / "Report" / file; }
  // The Bakken's 2016 oil 10 % lower in b.
  void lower_bakken_2016() const {
    const fs::path production = ws.root() / "b/Production/prod_bakk.txt";
    std::string text = temp_workspace::read_file(production);
    const std::size_t at = text.find("\n2016") + 1;
    text.replace(at, 17, "2016    24615000.");
    ws.write("b/Production/prod_bakk.txt", text);
  }
};

// A file's lines without their CRLF.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(text.substr(at, end - at));
  return out;
}

// Header, then columns: subproject,tag,production_file,all_subprojects,stage,year,all_years,draws,
// non_finite,mean,mean_se,p2.5,p50,p97.5,deterministic.
constexpr std::size_t mean = 9, p2_5 = 11, p50 = 12, p97_5 = 13, deterministic = 14;

TEST(UncertaintyDifference, IdenticalDirectoriesGiveARangeOfExactlyZero) {
  two_sides s;
  const testsupport::run_result r = s.run("a", {"--against", "b"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" Wrote a/Report/uncertainty-difference.csv\n"), std::string::npos) << r.out;
  const std::string text = temp_workspace::read_file(s.report("a", "uncertainty-difference.csv"));
  EXPECT_TRUE(text.starts_with("subproject,tag,production_file,all_subprojects,stage,year,all_years,draws,non_finite,"
                               "mean,mean_se,p2.5,p50,p97.5,deterministic\r\n"));
  const auto rows = rows_of(s.report("a", "uncertainty-difference.csv"), 6);
  // Every sub-project, stage and year, each stage over the years, and all.
  EXPECT_EQ(rows.size(), 4 * (testsupport::example_years() + 3) + 4);
  for (const auto& [key, f] : rows) {
    SCOPED_TRACE(key);
    EXPECT_EQ(f[7], "400");
    for (const std::size_t c : {mean, p2_5, p50, p97_5, deterministic}) EXPECT_EQ(f[c], "0");
  }
  // The run's own files are those of a run without --against, and the
  // manifest names the difference's file among the outputs.
  const std::string own = temp_workspace::read_file(s.report("a", "uncertainty.csv"));
  ASSERT_EQ(s.run("b").status, 0);
  EXPECT_EQ(own, temp_workspace::read_file(s.report("b", "uncertainty.csv")));
  EXPECT_NE(temp_workspace::read_file(s.report("a", "uncertainty-manifest.txt")).find("Report/uncertainty-difference.csv"),
            std::string::npos);
}

TEST(UncertaintyDifference, OneValueChangedIsNarrowerThanTheTwoRangesAsIfIndependent) {
  two_sides s;
  s.lower_bakken_2016();
  ASSERT_EQ(s.run("a", {"--against", "b"}).status, 0);
  ASSERT_EQ(s.run("b").status, 0);
  const auto diff = rows_of(s.report("a", "uncertainty-difference.csv"), 6);
  const auto own_a = rows_of(s.report("a", "uncertainty.csv"), 8);
  const auto own_b = rows_of(s.report("b", "uncertainty.csv"), 8);
  // uncertainty.csv: p2.5 in column 12, p97.5 in 18, deterministic 21.
  const auto width = [](const std::vector<std::string>& f, std::size_t low, std::size_t high) {
    return std::stod(f.at(high)) - std::stod(f.at(low));
  };
  for (const char* stage : {"total", "downstream"}) {
    SCOPED_TRACE(stage);
    const std::string cell = std::string("1,bakk,Production/prod_bakk.txt,false,") + stage + ",2016,";
    const std::string own_cell = std::string("1,bakk,Production/prod_bakk.txt,false,") + stage + ",co2e,2016,false,";
    const double a = width(own_a.at(own_cell), 12, 18), b = width(own_b.at(own_cell), 12, 18);
    const double d = width(diff.at(cell), p2_5, p97_5);
    EXPECT_GT(d, 0.0);
    EXPECT_LT(d, std::sqrt(a * a + b * b) / 4) << d << " against " << a << " and " << b;
    EXPECT_EQ(std::stod(diff.at(cell)[deterministic]),
              std::stod(own_a.at(own_cell)[21]) - std::stod(own_b.at(own_cell)[21]));
    // The other years: no difference in any draw.
    const auto& other_year = diff.at(std::string("1,bakk,Production/prod_bakk.txt,false,") + stage + ",2017,");
    for (const std::size_t c : {mean, p2_5, p97_5, deterministic}) EXPECT_EQ(other_year[c], "0");
  }
}

// --percentiles: each asked percentile and its interval's ends after the
// other columns, in the order asked, as in uncertainty.csv. Without spread
// every one is the deterministic difference (b's 2016 lower, so that some
// of them are not 0).
TEST(UncertaintyDifference, WithEveryRangeZeroEveryAskedPercentileIsTheDeterministicDifference) {
  two_sides s;
  s.lower_bakken_2016();
  for (const char* side : {"a", "b"})
    s.ws.write(std::string(side) + "/Processing/uncertainty.txt",
               "production oil normal 0\nonsite ch4 uniform 0\nfactor coal co2 triangular 0\n");
  const testsupport::run_result r = s.run("a", {"--against", "b", "--percentiles", "10,33.3,90"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::size_t not_zero = 0;
  for (const auto& [key, f] : rows_of(s.report("a", "uncertainty-difference.csv"), 6)) {
    ASSERT_EQ(f.size(), deterministic + 1 + std::size_t{3} * 3) << key;
    for (std::size_t c = deterministic + 1; c < f.size(); ++c) EXPECT_EQ(f[c], f[deterministic]) << key << c;
    not_zero += f[deterministic] != "0";
  }
  EXPECT_GT(not_zero, 0u);
}

// With spread: the other columns are the bytes of a run that asks none;
// each asked percentile lies within its interval, and all of them in their
// order among the three of every run.
TEST(UncertaintyDifference, AskedPercentilesEndTheRowsInTheOrderAsked) {
  two_sides s;
  s.lower_bakken_2016();
  ASSERT_EQ(s.run("a", {"--against", "b"}).status, 0);
  const std::vector<std::string> plain = lines_of(temp_workspace::read_file(s.report("a", "uncertainty-difference.csv")));
  ASSERT_EQ(s.run("a", {"--against", "b", "--percentiles", "95,5,25"}).status, 0);
  const std::vector<std::string> asked = lines_of(temp_workspace::read_file(s.report("a", "uncertainty-difference.csv")));
  ASSERT_EQ(asked.size(), plain.size());
  EXPECT_EQ(asked[0], "subproject,tag,production_file,all_subprojects,stage,year,all_years,draws,non_finite,mean,"
                      "mean_se,p2.5,p50,p97.5,deterministic,p95,p95_low,p95_high,p5,p5_low,p5_high,p25,p25_low,"
                      "p25_high");
  for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_TRUE(asked[i].starts_with(plain[i] + ",")) << asked[i];

  const auto rows = rows_of(s.report("a", "uncertainty-difference.csv"), 6);
  constexpr std::size_t p95 = deterministic + 1, p5 = p95 + 3, p25 = p5 + 3;
  for (const auto& [key, fields] : rows) {
    SCOPED_TRACE(key);
    ASSERT_EQ(fields.size(), p25 + 3);
    const auto& f = fields;  // clang 14 cannot capture a structured binding
    const auto v = [&](std::size_t c) { return std::stod(f.at(c)); };
    EXPECT_LE(v(p2_5), v(p5));
    EXPECT_LE(v(p5), v(p25));
    EXPECT_LE(v(p25), v(p50));
    EXPECT_LE(v(p50), v(p95));
    EXPECT_LE(v(p95), v(p97_5));
    for (const std::size_t c : {p95, p5, p25}) {
      EXPECT_LE(v(c + 1), v(c));
      EXPECT_LE(v(c), v(c + 2));
    }
  }
  // Where there is spread, each figure is its own: none stands in for another.
  const auto& moved = rows.at("1,bakk,Production/prod_bakk.txt,false,total,2016,");
  std::vector<double> order;
  for (const std::size_t c : {p2_5, p5, p25, p50, p95, p97_5}) order.push_back(std::stod(moved.at(c)));
  EXPECT_TRUE(std::adjacent_find(order.begin(), order.end(), std::greater_equal<>()) == order.end())
      << moved[p2_5] << " " << moved[p5] << " " << moved[p25] << " " << moved[p50] << " " << moved[p95] << " "
      << moved[p97_5];
  for (const std::size_t c : {p95, p5, p25}) EXPECT_LT(std::stod(moved.at(c + 1)), std::stod(moved.at(c + 2))) << c;
}

TEST(UncertaintyDifference, CellsOfOneSideAloneAreLeftOutAndSaidSo) {
  two_sides s;
  // b without the Permian (its list and counts rewritten) and without the Powder River's last year.
  s.ws.write("b/Processing/fuel_parameters.txt", " 5\n 5\n 4\n 4\n");
  s.ws.write("b/Processing/project_areas.txt",
             "Onsite/onem_bakk.txt\nOnsite/onem_pwdr.txt\nProduction/prod_bakk.txt\nProduction/prod_pwdr.txt\n");
  s.ws.write("b/Processing/numyears.txt", " 12\n  9\n");
  // Its groups name the Permian's file, which b has not: the line goes.
  std::string groups = temp_workspace::read_file(s.ws.root() / "a/Processing/uncertainty.txt");
  const std::size_t perm = groups.find("production gas Production/prod_perm.txt");
  groups.erase(perm, groups.find('\n', perm) + 1 - perm);
  s.ws.write("a/Processing/uncertainty.txt", groups);
  s.ws.write("b/Processing/uncertainty.txt", groups);
  const testsupport::run_result r = s.run("a", {"--against", "b"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" Left out of the difference: sub-project 2 (perm) of a has no match in b\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" Left out of the difference: year 2024 of sub-project 3 (pwdr) is in a alone\n"),
            std::string::npos);
  const auto rows = rows_of(s.report("a", "uncertainty-difference.csv"), 6);
  EXPECT_EQ(rows.size(), 4 * (12 + 1 + 9 + 1) + 4);
  for (const auto& [key, f] : rows) {
    EXPECT_NE(f[1], "perm");
    if (f[1] == "pwdr") {
      EXPECT_NE(f[5], "2024") << key;
    }
  }
  // Only the shared cells are summed: the Powder River over 2015-2023 is 0.
  EXPECT_EQ(rows.at("3,pwdr,Production/prod_pwdr.txt,false,total,,")[deterministic], "0");
  EXPECT_EQ(rows.at("0,all,,true,total,,")[p97_5], "0");
}

TEST(UncertaintyDifference, OtherGroupsOrAMissingDirectoryAreRefusedBeforeAnyDraw) {
  two_sides s;
  s.ws.write("b/Processing/uncertainty.txt", "production oil normal 9\n");
  testsupport::run_result r = s.run("a", {"--against", "b"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("ghguncertainty: a/Processing/uncertainty.txt: the two uncertainty files have", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(s.report("a", "uncertainty.csv")));
  r = s.run("a", {"--against", "nowhere"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("ghguncertainty: nowhere: cannot enter the working directory", 0), 0u) << r.err;
  // The same groups on both sides, but one whose error changes from year to year.
  for (const char* side : {"a", "b"}) s.ws.write(std::string(side) + "/Processing/uncertainty.txt", "production oil normal 9 years independent\n");
  r = s.run("a", {"--against", "b"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("changes from year to year: --against takes only groups whose error is the same every year"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(s.report("a", "uncertainty.csv")));
}

}  // namespace
