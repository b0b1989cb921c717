// ghguncertainty run as a program: exact draws when nothing varies (against
// a real ghgtally run), the stated distributions recovered, the same bytes
// for any number of threads, and the failures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <utility>
#include <string>
#include <vector>

#include "file_size_limit.hpp"
#include "lock_holder.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/run.hpp"
#include "modelio/error.hpp"
#include "modelio/fields.hpp"
#include "example_workspace.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

using csv_row = std::vector<std::string>;

// The files hold no quoted fields in these workspaces.
std::vector<csv_row> read_csv(const std::string& text) {
  std::vector<csv_row> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a row without CRLF";
    if (end == std::string::npos) break;
    csv_row row;
    std::size_t field = start;
    for (;;) {
      const std::size_t comma = text.find(',', field);
      if (comma == std::string::npos || comma > end) {
        row.push_back(text.substr(field, end - field));
        break;
      }
      row.push_back(text.substr(field, comma - field));
      field = comma + 1;
    }
    rows.push_back(std::move(row));
    start = end + 2;
  }
  return rows;
}

double number(const std::string& text) { return std::stod(text); }

const char* const header = "subproject,production_file,stage,year,draws,mean,p2.5,p50,p97.5,deterministic";
const char* const drivers_header = "subproject,production_file,group,rank_correlation,variance_share";

using testsupport::example;
using testsupport::stage_names;

// Every kind of group, every range zero.
const char* const zero_ranges =
    "production oil normal 0\n"
    "production gas 2 lognormal 0\n"
    "production coal Production/prod_pwdr.txt lognormal -0 +0\n"
    "onsite ch4 uniform 0\n"
    "onsite n2o 3 triangular 0\n"
    "factor coal co2 triangular 0\n"
    "factor oil n2o 1 normal 0%\n"
    "consumption gas 2 normal 0\n"
    "midstream oil output lognormal 0\n"
    "midstream gas ch4 normal 0\n"
    "excluded oil uniform 0\n";

class ExampleWorkspace : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_.copy_from(testsupport::source_dir() / "examples/workspace");
    fs::remove_all(ws_.root() / "Report");
  }
  testsupport::run_result uncertainty(const std::vector<std::string>& args = {}) const {
    return testsupport::run_program("ghguncertainty", ws_.root(), args);
  }
  temp_workspace ws_{false};
};

TEST_F(ExampleWorkspace, WithEveryRangeZeroEveryFigureIsWhatGhgtallyWrites) {
  ws_.write("Processing/uncertainty.txt", zero_ranges);
  const auto tally = testsupport::run_program("ghgtally", ws_.root());
  ASSERT_EQ(tally.status, 0) << tally.err;
  const auto r = uncertainty({"--draws", "64", "--threads", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Wrote Report/uncertainty.csv\n Wrote Report/uncertainty-drivers.csv\n");
  EXPECT_EQ(r.err, "");

  const auto rows = read_csv(ws_.read("Report/uncertainty.csv"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], read_csv(std::string(header) + "\r\n")[0]);
  std::size_t at = 1;
  std::vector<double> every_stage(4, 0.0);  // one running sum over all sub-projects and years
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t s = 0; s < 4; ++s) {
      const std::string stage_file =
          ws_.read(std::string("Production/") + stage_names[s].second + "_" + example[k].name + ".txt");
      double over_years = 0.0;
      for (std::size_t y = 0; y <= example[k].years; ++y, ++at) {
        ASSERT_LT(at, rows.size());
        const csv_row& row = rows[at];
        ASSERT_EQ(row.size(), 10u);
        const bool sum_row = y == example[k].years;
        EXPECT_EQ(row[0], std::to_string(k + 1));
        EXPECT_EQ(row[1], example[k].production);
        EXPECT_EQ(row[2], stage_names[s].first);
        EXPECT_EQ(row[4], "64");
        for (std::size_t c = 5; c < 9; ++c) EXPECT_EQ(row[c], row[9]) << "row " << at << " column " << c;
        const double value = number(row[9]);
        if (sum_row) {
          EXPECT_EQ(row[3], "all");
          EXPECT_EQ(value, over_years) << row[1] << " " << row[2];
          continue;
        }
        // The stage record of the year: year, then CO2e in columns 5-18.
        const std::string record = stage_file.substr(y * 61, 60);
        EXPECT_EQ(row[3], record.substr(0, 4));
        const auto single = static_cast<float>(value);
        EXPECT_EQ(static_cast<double>(single), value) << "a single-precision value";
        std::string printed;
        modelio::write_real_field(printed, 14, 0, single);
        EXPECT_EQ(printed, record.substr(4, 14)) << row[1] << " " << row[2] << " " << row[3];
        over_years += value;
        every_stage[s] += value;
      }
    }
  }
  for (std::size_t s = 0; s < 4; ++s, ++at) {
    ASSERT_LT(at, rows.size());
    const csv_row& row = rows[at];
    EXPECT_EQ(row[0], "all");
    EXPECT_EQ(row[1], "");
    EXPECT_EQ(row[2], stage_names[s].first);
    EXPECT_EQ(row[3], "all");
    for (std::size_t c = 5; c < 9; ++c) EXPECT_EQ(row[c], row[9]);
  }
  EXPECT_EQ(at, rows.size());

  // The running sum adds each year in turn, not each sub-project's sum.
  for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(number(rows[rows.size() - 4 + s][9]), every_stage[s]);

  // Nothing varies, so nothing drives: every rho and share is 0.
  const auto drivers = read_csv(ws_.read("Report/uncertainty-drivers.csv"));
  ASSERT_EQ(drivers.size(), 1u + 4u * 11u);
  EXPECT_EQ(drivers[0], read_csv(std::string(drivers_header) + "\r\n")[0]);
  for (std::size_t i = 1; i < drivers.size(); ++i) {
    EXPECT_EQ(drivers[i][3], "0");
    EXPECT_EQ(drivers[i][4], "0");
  }
  // Ties keep the file's order; the text is the line with its blanks folded.
  EXPECT_EQ(drivers[1][2], "production oil normal 0");
  EXPECT_EQ(drivers[3][2], "production coal Production/prod_pwdr.txt lognormal -0 +0");
}

TEST_F(ExampleWorkspace, TheSameBytesForAnyNumberOfThreads) {
  // The shipped file: every kind of group, sub-project groups among them.
  const auto one = uncertainty({"--draws", "300", "--threads", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string table = ws_.read("Report/uncertainty.csv");
  const std::string drivers = ws_.read("Report/uncertainty-drivers.csv");
  for (const char* threads : {"2", "7"}) {
    const auto many = uncertainty({"--draws", "300", "--threads", threads});
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(ws_.read("Report/uncertainty.csv"), table) << threads << " threads";
    EXPECT_EQ(ws_.read("Report/uncertainty-drivers.csv"), drivers) << threads << " threads";
  }
  // The seed does matter.
  ASSERT_EQ(uncertainty({"--draws", "300", "--seed", "15"}).status, 0);
  EXPECT_NE(ws_.read("Report/uncertainty.csv"), table);
}

// Two runs at once, with other seeds, while a third process holds Report/:
// both wait and say so, then each replaces the pair in turn, so that the
// pair left is one run's, never one file of each.
TEST_F(ExampleWorkspace, TwoRunsAtOnceLeaveTheFilesOfOneOfThem) {
  std::vector<std::pair<std::string, std::string>> alone;
  for (const char* seed : {"1", "2"}) {
    ASSERT_EQ(uncertainty({"--draws", "200", "--seed", seed}).status, 0);
    alone.emplace_back(ws_.read("Report/uncertainty.csv"), ws_.read("Report/uncertainty-drivers.csv"));
  }
  ASSERT_NE(alone[0].first, alone[1].first);
  ASSERT_NE(alone[0].second, alone[1].second);

  testsupport::lock_holder other(ws_.root() / "Report/.lock");
  auto first = std::async(std::launch::async, [&] { return uncertainty({"--draws", "200", "--seed", "1"}); });
  auto second = std::async(std::launch::async, [&] { return uncertainty({"--draws", "200", "--seed", "2"}); });
  // Both are waiting for the holder: neither has ended.
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(1500)), std::future_status::timeout);
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  other.release();
  const std::string waiting = " Waiting for another run (process ";
  for (auto* run : {&first, &second}) {
    const auto r = run->get();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(waiting)) << r.out;
    EXPECT_TRUE(r.out.ends_with(" Wrote Report/uncertainty.csv\n Wrote Report/uncertainty-drivers.csv\n")) << r.out;
  }
  const std::pair<std::string, std::string> left{ws_.read("Report/uncertainty.csv"),
                                                 ws_.read("Report/uncertainty-drivers.csv")};
  EXPECT_TRUE(left == alone[0] || left == alone[1]);
}

// A run killed outright left temporaries beside the result files: the next
// run removes those of its own files, and says so.
TEST_F(ExampleWorkspace, WhatAKilledRunLeftBesideTheResultsIsRemoved) {
  const std::string gone = std::to_string(testsupport::ended_process());
  ws_.write("Report/.uncertainty.csv.Ab12Cd", "half a table");
  ws_.write("Report/.uncertainty-drivers.csv.old." + gone + ".0", "old drivers");
  ws_.write("Report/.index.html.Xy12Zz", "ghgreport's");
  const auto r = uncertainty({"--draws", "20"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Removed 2 files left in Report by a run that was stopped: .uncertainty.csv.Ab12Cd, "
                   ".uncertainty-drivers.csv.old." + gone + ".0\n"
                   " Wrote Report/uncertainty.csv\n Wrote Report/uncertainty-drivers.csv\n");
  EXPECT_EQ(testsupport::names_in(ws_.root() / "Report"),
            (std::vector<std::string>{".index.html.Xy12Zz", ".lock", "uncertainty-drivers.csv", "uncertainty.csv"}));
}

TEST_F(ExampleWorkspace, TheTemplateIsAWorkingFile) {
  const auto t = uncertainty({"--template"});
  ASSERT_EQ(t.status, 0) << t.err;
  ws_.write("Processing/uncertainty.txt", t.out);
  const auto r = uncertainty({"--draws", "20"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// One sub-project whose upstream CO2e is its onsite CO2 (no CH4, N2O,
// production or factor rows): each draw's value is 1000 x the multiplier,
// so the percentiles are those of the distribution.
void write_one_input_workspace(const temp_workspace& ws, const std::string& group_line) {
  ws.write("Processing/fuel_parameters.txt", " 0\n 0\n 0\n 2\n");
  ws.write("Processing/overall_parameters.txt",
           "  0.0  0.0  0.0     1000 0.000\n  0.0  0.0  0.0     1000 0.000\n  0.0  0.0  0.0     1000 0.000\n");
  for (const char* f : {"Processing/consemis_oils.txt", "Processing/consemis_ngas.txt", "Processing/consemis_coal.txt"})
    ws.write(f, "");
  ws.write("Processing/project_areas.txt", "Onsite/onem_a.txt\nProduction/prod_a.txt\n");
  ws.write("Processing/numyears.txt", "  1\n");
  ws.write("Production/prod_a.txt", "2020           0.           0.           0.\n");
  ws.write("Onsite/onem_a.txt", "2020        1000.           0.           0.\n");
  ws.write("Processing/uncertainty.txt", group_line + "\n");
}

TEST(OneInput, PercentilesAreTheDistributions) {
  struct the_case {
    const char* line;
    double low, median, high, mean;
  };
  const double mu = (std::log(0.8) + std::log(1.3)) / 2;
  const double sigma = (std::log(1.3) - std::log(0.8)) / (2 * 1.959963984540054);
  const the_case cases[] = {
      {"onsite co2 normal 10", 900, 1000, 1100, 1000},
      {"onsite co2 uniform 10", 900, 1000, 1100, 1000},
      {"onsite co2 triangular 10", 900, 1000, 1100, 1000},
      {"onsite co2 lognormal -20 +30", 800, 1000 * std::exp(mu), 1300, 1000 * std::exp(mu + sigma * sigma / 2)},
  };
  // At 4000 draws the sampling error of a 2.5 % point is under 0.3 % of the
  // value for these spreads: a 1 % tolerance holds for any seed, and still
  // tells 10 % from a range read as a standard deviation or a half-width.
  constexpr double tolerance = 0.01;
  for (const the_case& c : cases) {
    temp_workspace ws(false);
    write_one_input_workspace(ws, c.line);
    const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "4000", "--seed", "2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = read_csv(ws.read("Report/uncertainty.csv"));
    ASSERT_EQ(rows.size(), 1u + 4u * 2u + 4u);
    for (const std::size_t at : {std::size_t{3}, std::size_t{1}}) {  // upstream 2020; total 2020
      const csv_row& row = rows[at];
      EXPECT_EQ(row[3], "2020");
      EXPECT_NEAR(number(row[5]), c.mean, tolerance * c.mean) << c.line << " mean";
      EXPECT_NEAR(number(row[6]), c.low, tolerance * c.low) << c.line << " p2.5";
      EXPECT_NEAR(number(row[7]), c.median, tolerance * c.median) << c.line << " p50";
      EXPECT_NEAR(number(row[8]), c.high, tolerance * c.high) << c.line << " p97.5";
      EXPECT_EQ(row[9], "1000");
    }
    const auto drivers = read_csv(ws.read("Report/uncertainty-drivers.csv"));
    ASSERT_EQ(drivers.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
      EXPECT_GT(number(drivers[i][3]), 0.999) << c.line;
      EXPECT_EQ(drivers[i][4], "1") << c.line;
    }
  }
}

TEST(OneInput, AGroupOfAnotherSubprojectDrivesNothingThere) {
  temp_workspace ws(false);
  write_one_input_workspace(ws, "onsite co2 1 normal 10");
  ws.write("Processing/fuel_parameters.txt", " 0\n 0\n 0\n 4\n");
  ws.write("Processing/project_areas.txt",
           "Onsite/onem_a.txt\nOnsite/onem_a.txt\nProduction/prod_a.txt\nProduction/prod_b.txt\n");
  ws.write("Processing/numyears.txt", "  1\n  1\n");
  ws.write("Production/prod_b.txt", "2020           0.           0.           0.\n");
  ws.write("Processing/uncertainty.txt", "onsite co2 1 normal 10\nonsite co2 2 normal 10\n");
  const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "500"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto drivers = read_csv(ws.read("Report/uncertainty-drivers.csv"));
  ASSERT_EQ(drivers.size(), 7u);
  EXPECT_EQ(drivers[1][2], "onsite co2 1 normal 10");  // sub-project 1: its own group first
  EXPECT_EQ(drivers[2][2], "onsite co2 2 normal 10");
  EXPECT_EQ(drivers[2][3], "0");
  EXPECT_EQ(drivers[3][2], "onsite co2 2 normal 10");  // sub-project 2: the other way round
  EXPECT_EQ(drivers[4][3], "0");
  // Both reach the sum over all: two equal spreads share it about evenly.
  EXPECT_NEAR(number(drivers[5][4]), 0.5, 0.1);
  EXPECT_NEAR(number(drivers[5][4]) + number(drivers[6][4]), 1.0, 1e-12);
}

// Draws that would not fit in memory are refused before anything large is
// allocated, naming --draws, the bytes needed and the machine's memory.
TEST_F(ExampleWorkspace, DrawsThatCannotFitInMemoryAreRefused) {
  EXPECT_EQ(ghguncertainty::memory_refusal(1000, 800, 1000), "");
  EXPECT_EQ(ghguncertainty::memory_refusal(1000, 801, 1000),
            "--draws 1000 needs about 801 bytes of memory (0.0 GiB), more than 80 % of the 1000 bytes (0.0 GiB) "
            "this machine has: ask for fewer draws");
  EXPECT_EQ(ghguncertainty::memory_refusal(5, 1u << 30, 0), "");  // the memory unknown: no refusal

  // 100 million draws of the example need some 70 GB or more, by the estimate.
  const std::uint64_t physical = ghguncertainty::physical_memory();
  if (physical >= (std::uint64_t{1} << 40)) GTEST_SKIP() << "a machine with a terabyte of memory";
  const auto r = uncertainty({"--draws", "100000000", "--threads", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.starts_with("ghguncertainty: --draws 100000000 needs about ")) << r.err;
  EXPECT_NE(r.err.find(" bytes of memory ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("of the " + std::to_string(physical) + " bytes"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(ws_.exists("Report/uncertainty.csv"));
}

struct failure_case {
  const char* name;
  std::function<void(const temp_workspace&)> damage;
  std::vector<std::string> args;  // run from the workspace's parent, naming it "ws"
  const char* message;            // the whole of standard error
};

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

class Failures : public ::testing::TestWithParam<failure_case> {};

TEST_P(Failures, StatusTwoOneLineAndNoResultFiles) {
  const failure_case& c = GetParam();
  temp_workspace parent(false);
  parent.copy_from(testsupport::source_dir() / "examples");  // parent/workspace
  fs::rename(parent.root() / "workspace", parent.root() / "ws");
  c.damage(parent);
  const auto r = testsupport::run_program("ghguncertainty", parent.root(), c.args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, c.message);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(parent.exists("ws/Report/uncertainty.csv"));
  EXPECT_FALSE(parent.exists("ws/Report/uncertainty-drivers.csv"));
}

const std::vector<std::string> in_ws{"ws"};
void nothing(const temp_workspace&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(
        failure_case{"bad_line",
                     [](const temp_workspace& p) {
                       p.write("ws/Processing/uncertainty.txt", "production oil normal 5\nproduction oill normal 5\n");
                     },
                     in_ws,
                     "ghguncertainty: ws/Processing/uncertainty.txt: line 2, column 12: unknown fuel \"oill\": oil, "
                     "gas or coal\n"},
        failure_case{"no_uncertainty_file",
                     [](const temp_workspace& p) { fs::remove(p.root() / "ws/Processing/uncertainty.txt"); }, in_ws,
                     "ghguncertainty: ws/Processing/uncertainty.txt: cannot open for reading: No such file or "
                     "directory\n"},
        // Read only when it is a regular file of sane size: a FIFO would block the run for good.
        failure_case{"uncertainty_file_is_a_fifo",
                     [](const temp_workspace& p) {
                       const fs::path path = p.root() / "ws/Processing/uncertainty.txt";
                       fs::remove(path);
                       ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
                     },
                     in_ws, "ghguncertainty: ws/Processing/uncertainty.txt: not a regular file\n"},
        failure_case{"uncertainty_file_too_large",
                     [](const temp_workspace& p) {
                       p.write("ws/Processing/uncertainty.txt", std::string((16u << 20) + 1, '#'));
                     },
                     in_ws, "ghguncertainty: ws/Processing/uncertainty.txt: larger than 16 MiB\n"},
        failure_case{"short_production_file",
                     [](const temp_workspace& p) { p.write("ws/Production/prod_perm.txt", "2015    58300000.   191500000.           0.\n");
                     },
                     in_ws,
                     "ghguncertainty: ws/Production/prod_perm.txt: record 2: missing: Processing/numyears.txt line 2 asks for 12 "
                     "years; the file has 1\n"},
        failure_case{"no_directory", nothing, {"nowhere"},
                     "ghguncertainty: nowhere: cannot enter the working directory: No such file or directory\n"},
        failure_case{"report_is_a_file",
                     [](const temp_workspace& p) { p.write("ws/Report", "not a folder"); }, in_ws,
                     "ghguncertainty: ws/Report: cannot make the report folder: something that is not a folder has its "
                     "name\n"},
        failure_case{"zero_draws", nothing, {"ws", "--draws", "0"},
                     "ghguncertainty: bad --draws \"0\": a whole number from 1 to 100000000 (ghguncertainty --help "
                     "tells how to use it)\n"},
        failure_case{"unknown_option", nothing, {"--drawz=5", "ws"},
                     "ghguncertainty: unknown option \"--drawz=5\" (ghguncertainty --help tells how to use it)\n"},
        failure_case{"two_directories", nothing, {"ws", "ws"},
                     "ghguncertainty: one working directory at a time: \"ws\", then \"ws\" (ghguncertainty --help "
                     "tells how to use it)\n"}));

TEST(Help, HelpAndVersionTouchNoWorkspace) {
  temp_workspace ws(false);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help", "--draws", "0"}, {"-h"}, {"--drawz", "--help"}}) {
    const auto r = testsupport::run_program("ghguncertainty", ws.root(), args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: ghguncertainty [DIR]")) << r.out;
  }
  const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("ghguncertainty 1.")) << r.out;
  EXPECT_TRUE(fs::is_empty(ws.root()));
}

// A write that fails part way (a full disk) leaves the old results as they
// were and no temporary beside them.
TEST(FailedWrite, LeavesTheOldFilesWhole) {
  temp_workspace ws;  // entered: the run is in this process
  ws.copy_from(testsupport::source_dir() / "examples/workspace");
  fs::remove_all(ws.root() / "Report");
  ws.write("Report/uncertainty.csv", "old table");
  ws.write("Report/uncertainty-drivers.csv", "old drivers");
  ghguncertainty::arguments a;
  a.settings.draws = 10;
  modelio::console out;
  try {
    testsupport::file_size_limit limit(4096);
    ghguncertainty::run_uncertainty(a, out, false);
    ADD_FAILURE() << "the run did not fail";
  } catch (const modelio::model_error& e) {
    EXPECT_STREQ(e.what(), "Report/uncertainty.csv: cannot write: File too large");
  }
  EXPECT_EQ(ws.read("Report/uncertainty.csv"), "old table");
  EXPECT_EQ(ws.read("Report/uncertainty-drivers.csv"), "old drivers");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(ws.root() / "Report")) ++files;
  EXPECT_EQ(files, 3u);  // with the report folder's lock, which stays
}

// The two files go in together: the drivers' place taken by a folder keeps
// the old table too.
TEST(FailedWrite, TheSecondFileFailingKeepsTheFirstOld) {
  temp_workspace ws;  // entered: the run is in this process
  ws.copy_from(testsupport::source_dir() / "examples/workspace");
  fs::remove_all(ws.root() / "Report");
  ws.write("Report/uncertainty.csv", "old table");
  ws.make_dir("Report/uncertainty-drivers.csv/inside");
  ghguncertainty::arguments a;
  a.settings.draws = 10;
  modelio::console out;
  try {
    ghguncertainty::run_uncertainty(a, out, false);
    ADD_FAILURE() << "the run did not fail";
  } catch (const modelio::model_error& e) {
    EXPECT_STREQ(e.what(), "Report/uncertainty-drivers.csv: cannot replace the file: Is a directory");
  }
  EXPECT_EQ(ws.read("Report/uncertainty.csv"), "old table");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(ws.root() / "Report")) ++files;
  EXPECT_EQ(files, 3u);  // with the report folder's lock, which stays
}

}  // namespace
