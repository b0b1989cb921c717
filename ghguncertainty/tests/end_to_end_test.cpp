// ghguncertainty run as a program: exact draws when nothing varies (against
// a real ghgtally run), the stated distributions recovered, the same bytes
// for any number of threads, and the failures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <future>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "file_size_limit.hpp"
#include "lock_holder.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/run.hpp"
#include "modelio/error.hpp"
#include "modelio/fields.hpp"
#include "modelio/run_manifest.hpp"
#include "modelio/sha256.hpp"
#include "modelio/workspace_files.hpp"
#include "example_workspace.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"
#include "workspace_builder.hpp"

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

const char* const header =
    "subproject,tag,production_file,all_subprojects,stage,gas,year,all_years,draws,non_finite,mean,mean_se,p2.5,p2.5_low,"
    "p2.5_high,p50,p50_low,p50_high,p97.5,p97.5_low,p97.5_high,deterministic";
const char* const drivers_header =
    "subproject,tag,production_file,all_subprojects,stage,gas,group,line,rank_correlation,src,variance_share,within_noise,"
    "srrc,r2,rank_r2";

// A file's rows below its header, their fields found by the header's names.
struct csv_table {
  csv_row header;
  std::vector<csv_row> rows;
  std::size_t at(std::string_view name) const {
    const auto i = std::find(header.begin(), header.end(), name);
    EXPECT_NE(i, header.end()) << name;
    return static_cast<std::size_t>(i - header.begin());
  }
  const std::string& get(std::size_t row, std::string_view name) const { return rows.at(row).at(at(name)); }
  double value(std::size_t row, std::string_view name) const { return number(get(row, name)); }
};

csv_table read_table(const std::string& text) {
  std::vector<csv_row> rows = read_csv(text);
  csv_table t;
  if (rows.empty()) return t;
  t.header = rows.front();
  t.rows.assign(rows.begin() + 1, rows.end());
  return t;
}

// The rows of one gas, in file order.
csv_table rows_of_gas(const csv_table& t, std::string_view gas) {
  csv_table out{t.header, {}};
  for (std::size_t i = 0; i < t.rows.size(); ++i)
    if (t.get(i, "gas") == gas) out.rows.push_back(t.rows[i]);
  return out;
}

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
    ws_.copy_from(testsupport::example_dir());
    fs::remove_all(ws_.root() / "Report");
  }
  testsupport::run_result uncertainty(const std::vector<std::string>& args = {}) const {
    return testsupport::run_program("ghguncertainty", ws_.root(), args);
  }
  temp_workspace ws_{false};
};

// The run manifest: the settings that decide the results, the digest of
// every file read, and those of the three files, which tie them to the run;
// the recorded settings at other threads give the same bytes.
TEST_F(ExampleWorkspace, TheManifestRecordsTheRunAndTiesItsFiles) {
  ASSERT_EQ(uncertainty({"--draws", "300", "--seed", "7", "--sampling", "lhs", "--threads", "3"}).status, 0);
  const std::string first = ws_.read("Report/uncertainty-manifest.txt");
  const auto reading = modelio::parse_manifest(first);
  ASSERT_TRUE(reading.manifest) << reading.problem;
  const modelio::run_manifest& m = *reading.manifest;
  EXPECT_EQ(m.program, "ghguncertainty");
  EXPECT_TRUE(m.complete);
  EXPECT_EQ(m.settings, (std::vector<std::pair<std::string, std::string>>{
                            {"draws", "300"}, {"seed", "7"}, {"sampling", "lhs"}, {"base_year", ""}}));
  // ghgtally's inputs for the three sub-projects (7 + 2 x 3), then the groups.
  ASSERT_EQ(m.inputs.size(), 14u);
  EXPECT_EQ(m.inputs.front().path, "Processing/fuel_parameters.txt");
  EXPECT_EQ(m.inputs[7].path, "Production/prod_bakk.txt");
  EXPECT_EQ(m.inputs.back().path, "Processing/uncertainty.txt");
  for (const modelio::recorded_file& f : m.inputs) EXPECT_EQ(f.digest, modelio::sha256_hex(ws_.read(f.path))) << f.path;
  ASSERT_EQ(m.outputs.size(), 4u);
  for (const modelio::recorded_file& f : m.outputs) EXPECT_EQ(f.digest, modelio::sha256_hex(ws_.read(f.path))) << f.path;
  EXPECT_EQ(m.outputs[2].path, "Report/uncertainty-trend.csv");
  EXPECT_EQ(m.outputs[3].path, "Report/uncertainty-inventory.csv");
  // Again with the settings recorded, on one thread: the same manifest.
  ASSERT_EQ(uncertainty({"--draws", "300", "--seed", "7", "--sampling", "lhs", "--threads", "1"}).status, 0);
  EXPECT_EQ(ws_.read("Report/uncertainty-manifest.txt"), first);
  // Another seed: other results, other digests.
  ASSERT_EQ(uncertainty({"--draws", "300", "--seed", "8", "--sampling", "lhs"}).status, 0);
  const auto other = modelio::parse_manifest(ws_.read("Report/uncertainty-manifest.txt"));
  ASSERT_TRUE(other.manifest);
  EXPECT_NE(other.manifest->outputs[0].digest, m.outputs[0].digest);
  EXPECT_EQ(other.manifest->inputs.back().digest, m.inputs.back().digest);
}

// Without spread every asked percentile, in every row of both files, is the
// deterministic value.
TEST_F(ExampleWorkspace, WithEveryRangeZeroEveryAskedPercentileIsWhatGhgtallyWrites) {
  ws_.write("Processing/uncertainty.txt", zero_ranges);
  const auto r = uncertainty({"--draws", "64", "--threads", "3", "--percentiles", "1,33.3,99,60"});
  ASSERT_EQ(r.status, 0) << r.err;
  const csv_table t = read_table(ws_.read("Report/uncertainty.csv"));
  ASSERT_GT(t.rows.size(), 20u);
  for (std::size_t row = 0; row < t.rows.size(); ++row)
    for (const char* c : {"p1", "p33.3", "p33.3_low", "p33.3_high", "p99", "p60", "p60_low", "p60_high"})
      EXPECT_EQ(t.get(row, c), t.get(row, "deterministic")) << "row " << row << " column " << c;
  const csv_table trend = read_table(ws_.read("Report/uncertainty-trend.csv"));
  ASSERT_GT(trend.rows.size(), 5u);
  for (std::size_t row = 0; row < trend.rows.size(); ++row)
    for (const char* c : {"p1", "p33.3", "p99", "p60_low"}) {
      EXPECT_EQ(trend.get(row, std::string("change_") + c), trend.get(row, "change_deterministic")) << row << c;
      EXPECT_EQ(trend.get(row, std::string("percent_") + c), trend.get(row, "percent_deterministic")) << row << c;
    }
}

// --draws-out's array: a .npy of float64 (cells, draws), its index beside
// it; each sub-project cell's percentiles those of the summary, the rows of
// all the sum of the sub-projects' CO2e in each draw; the same bytes at any
// thread count; never written over a file the run reads.
TEST_F(ExampleWorkspace, TheDrawsOutAreTheDrawsTheSummariesAreOf) {
  const auto run = [&](const char* threads) {
    const auto r = uncertainty({"--draws", "300", "--threads", threads, "--draws-out", "kept/draws.npy"});
    EXPECT_EQ(r.status, 2);  // no folder kept/
    ws_.make_dir("kept");
    const auto again = uncertainty({"--draws", "300", "--threads", threads, "--draws-out", "kept/draws.npy"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(again.out.ends_with(" Wrote kept/draws.npy\n Wrote kept/draws.npy.csv\n")) << again.out;
    return std::pair{ws_.read("kept/draws.npy"), ws_.read("kept/draws.npy.csv")};
  };
  const std::pair<std::string, std::string> files = run("3");
  const std::string& array = files.first;
  const std::string& index_text = files.second;
  fs::remove_all(ws_.root() / "kept");
  EXPECT_EQ(run("1"), files);
  ASSERT_GT(array.size(), 128u);
  ASSERT_EQ(array.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
  const std::size_t header_size =
      static_cast<unsigned char>(array[8]) + 256 * static_cast<std::size_t>(static_cast<unsigned char>(array[9]));
  EXPECT_EQ((10 + header_size) % 64, 0u);
  const csv_table index = read_table(index_text);
  const std::size_t cells = index.rows.size();
  const std::string header_text = array.substr(10, header_size);
  EXPECT_EQ(header_text.back(), '\n');
  EXPECT_EQ(header_text.substr(0, header_text.find('}') + 1),
            "{'descr': '<f8', 'fortran_order': False, 'shape': (" + std::to_string(cells) + ", 300), }");
  ASSERT_EQ(array.size(), 10 + header_size + 8 * cells * 300);
  const auto draw = [&](std::size_t cell, std::size_t d) {
    double v = 0;
    std::memcpy(&v, array.data() + 10 + header_size + 8 * (cell * 300 + d), 8);
    return v;
  };
  const csv_table t = read_table(ws_.read("Report/uncertainty.csv"));
  std::size_t matched = 0;
  std::size_t all_rows = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    EXPECT_EQ(index.get(c, "row"), std::to_string(c));
    EXPECT_EQ(index.get(c, "stage"), "total");
    if (index.get(c, "all_subprojects") == "true") {
      ++all_rows;
      for (std::size_t d = 0; d < 300; d += 37) {
        double sum = 0;
        for (std::size_t e = 0; e < cells; ++e)
          if (index.get(e, "all_subprojects") == "false" && index.get(e, "gas") == "co2e" &&
              index.get(e, "year") == index.get(c, "year"))
            sum += draw(e, d);
        EXPECT_EQ(draw(c, d), sum) << c << " " << d;
      }
      continue;
    }
    std::vector<double> sorted(300);
    for (std::size_t d = 0; d < 300; ++d) sorted[d] = draw(c, d);
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t row = 0; row < t.rows.size(); ++row) {
      if (t.get(row, "subproject") != index.get(c, "subproject") || t.get(row, "stage") != "total" ||
          t.get(row, "gas") != index.get(c, "gas") || t.get(row, "year") != index.get(c, "year") ||
          t.get(row, "all_years") != "false")
        continue;
      ++matched;
      for (const auto& [column, p] : {std::pair{"p2.5", 0.025}, std::pair{"p50", 0.5}, std::pair{"p97.5", 0.975}}) {
        const double h = 299 * p;
        const auto j = static_cast<std::size_t>(std::floor(h));
        const double f = h - std::floor(h);
        const double expected = f > 0 ? sorted[j] + f * (sorted[j + 1] - sorted[j]) : sorted[j];
        EXPECT_EQ(t.value(row, column), expected) << c << " " << column;
      }
    }
  }
  EXPECT_EQ(matched + all_rows, cells);
  EXPECT_GT(all_rows, 5u);
  // Over an input: refused before any draw, the input kept.
  const std::string groups = ws_.read("Processing/uncertainty.txt");
  const auto clash = uncertainty({"--draws", "10", "--draws-out", "Processing/uncertainty.txt"});
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.err.find("the draws file of --draws-out is also the uncertainty group file"), std::string::npos)
      << clash.err;
  EXPECT_EQ(ws_.read("Processing/uncertainty.txt"), groups);
}

TEST_F(ExampleWorkspace, WithEveryRangeZeroEveryFigureIsWhatGhgtallyWrites) {
  ws_.write("Processing/uncertainty.txt", zero_ranges);
  const auto tally = testsupport::run_program("ghgtally", ws_.root());
  ASSERT_EQ(tally.status, 0) << tally.err;
  const auto r = uncertainty({"--draws", "64", "--threads", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Wrote Report/uncertainty.csv\n Wrote Report/uncertainty-drivers.csv\n Wrote "
                   "Report/uncertainty-trend.csv\n Wrote Report/uncertainty-inventory.csv\n Wrote Report/uncertainty-manifest.txt\n");
  EXPECT_EQ(r.err, "");

  const std::string text = ws_.read("Report/uncertainty.csv");
  ASSERT_TRUE(text.starts_with(std::string(header) + "\r\n"));
  const csv_table t = read_table(text);
  std::size_t at = 0;
  // The rows of each sub-project: each stage's CO2e, then the total's CO2,
  // CH4 and N2O, from the stage file's columns 5-18, then 19-32, 33-46, 47-60.
  struct cell_row {
    std::size_t stage;
    const char* gas;
    std::size_t column;
  };
  const std::vector<cell_row> rows{{0, "co2e", 4}, {1, "co2e", 4}, {2, "co2e", 4}, {3, "co2e", 4}, {0, "co2", 18}, {0, "ch4", 32}, {0, "n2o", 46}};
  std::vector<double> every_stage(rows.size(), 0.0);  // one running sum over all sub-projects and years
  const auto same_in_every_column = [&](std::size_t row) {
    EXPECT_EQ(t.get(row, "draws"), "64");
    EXPECT_EQ(t.get(row, "non_finite"), "0");
    for (const char* c : {"mean", "p2.5", "p2.5_high", "p50", "p50_low", "p50_high", "p97.5", "p97.5_low"})
      EXPECT_EQ(t.get(row, c), t.get(row, "deterministic")) << "row " << row << " column " << c;
    EXPECT_EQ(t.get(row, "mean_se"), "0");
    // 64 draws cannot bound the tails' outer sides: 0.975^64 > 0.025.
    EXPECT_EQ(t.get(row, "p2.5_low"), "-Infinity");
    EXPECT_EQ(t.get(row, "p97.5_high"), "Infinity");
  };
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      const std::size_t s = rows[row].stage;
      const std::string stage_file =
          ws_.read(std::string("Production/") + stage_names[s].second + "_" + example[k].name + ".txt");
      double over_years = 0.0;
      for (std::size_t y = 0; y <= example[k].years; ++y, ++at) {
        ASSERT_LT(at, t.rows.size());
        ASSERT_EQ(t.rows[at].size(), t.header.size());
        const bool sum_row = y == example[k].years;
        EXPECT_EQ(t.get(at, "subproject"), std::to_string(k + 1));
        EXPECT_EQ(t.get(at, "tag"), example[k].name);
        EXPECT_EQ(t.get(at, "production_file"), example[k].production);
        EXPECT_EQ(t.get(at, "all_subprojects"), "false");
        EXPECT_EQ(t.get(at, "stage"), stage_names[s].first);
        EXPECT_EQ(t.get(at, "gas"), rows[row].gas);
        same_in_every_column(at);
        const double value = t.value(at, "deterministic");
        if (sum_row) {
          EXPECT_EQ(t.get(at, "year"), "");
          EXPECT_EQ(t.get(at, "all_years"), "true");
          EXPECT_EQ(value, over_years) << example[k].production << " " << stage_names[s].first;
          continue;
        }
        // The stage record of the year: year, then CO2e, CO2, CH4, N2O.
        const std::string record = stage_file.substr(y * 61, 60);
        EXPECT_EQ(t.get(at, "year"), record.substr(0, 4));
        EXPECT_EQ(t.get(at, "all_years"), "false");
        const auto single = static_cast<float>(value);
        EXPECT_EQ(static_cast<double>(single), value) << "a single-precision value";
        std::string printed;
        modelio::write_real_field(printed, 14, 0, single);
        EXPECT_EQ(printed, record.substr(rows[row].column, 14))
            << example[k].production << " " << stage_names[s].first << " " << rows[row].gas << " " << y;
        over_years += value;
        every_stage[row] += value;
      }
    }
  }
  for (std::size_t row = 0; row < rows.size(); ++row, ++at) {
    const std::size_t s = rows[row].stage;
    ASSERT_LT(at, t.rows.size());
    EXPECT_EQ(t.get(at, "gas"), rows[row].gas);
    EXPECT_EQ(t.get(at, "subproject"), "0");
    EXPECT_EQ(t.get(at, "tag"), "all");
    EXPECT_EQ(t.get(at, "production_file"), "");
    EXPECT_EQ(t.get(at, "all_subprojects"), "true");
    EXPECT_EQ(t.get(at, "stage"), stage_names[s].first);
    EXPECT_EQ(t.get(at, "year"), "");
    EXPECT_EQ(t.get(at, "all_years"), "true");
    same_in_every_column(at);
    // The running sum adds each year in turn, not each sub-project's sum.
    EXPECT_EQ(t.value(at, "deterministic"), every_stage[row]);
  }
  EXPECT_EQ(at, t.rows.size());

  // Nothing varies, so nothing drives: every measure is 0, every group within the noise.
  const std::string drivers_text = ws_.read("Report/uncertainty-drivers.csv");
  ASSERT_TRUE(drivers_text.starts_with(std::string(drivers_header) + "\r\n"));
  const csv_table drivers = read_table(drivers_text);
  // 3 sub-projects and all, 4 stages and the total's 3 gases, 11 groups
  ASSERT_EQ(drivers.rows.size(), 4u * 7u * 11u);
  for (std::size_t i = 0; i < drivers.rows.size(); ++i) {
    for (const char* c : {"rank_correlation", "src", "variance_share", "srrc", "r2", "rank_r2"})
      EXPECT_EQ(drivers.get(i, c), "0") << c;
    EXPECT_EQ(drivers.get(i, "within_noise"), "true");
    EXPECT_EQ(drivers.get(i, "stage"), stage_names[rows[i / 11 % 7].stage].first);
    EXPECT_EQ(drivers.get(i, "gas"), rows[i / 11 % 7].gas);
    EXPECT_EQ(drivers.get(i, "all_subprojects"), i < std::size_t{3} * 77 ? "false" : "true");
    EXPECT_EQ(drivers.get(i, "subproject"), std::to_string((i / 77 + 1) % 4));
    EXPECT_EQ(drivers.get(i, "tag"), i < std::size_t{3} * 77 ? example[i / 77].name : "all");
  }
  // Ties keep the file's order; the text is the line with its blanks folded.
  EXPECT_EQ(drivers.get(0, "group"), "production oil normal 0");
  EXPECT_EQ(drivers.get(0, "line"), "1");
  EXPECT_EQ(drivers.get(2, "group"), "production coal Production/prod_pwdr.txt lognormal -0 +0");
  EXPECT_EQ(drivers.get(2, "line"), "3");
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

  // Correlated groups are reordered over all draws at once: still the same bytes.
  ws_.write("Processing/uncertainty.txt", ws_.read("Processing/uncertainty.txt") +
                                              "correlate 9 15 0.6\ncorrelate 16 32 0.5\ncorrelate 10 32 -0.3\n");
  ASSERT_EQ(uncertainty({"--draws", "300", "--threads", "1"}).status, 0);
  const std::string correlated = ws_.read("Report/uncertainty.csv");
  EXPECT_NE(correlated, table);
  for (const char* threads : {"3", "8"}) {
    ASSERT_EQ(uncertainty({"--draws", "300", "--threads", threads}).status, 0);
    EXPECT_EQ(ws_.read("Report/uncertainty.csv"), correlated) << threads << " threads";
  }
}

// Tidy for a data frame: one header, and in each column one kind of value:
// whole numbers, numbers (NaN and the infinities among them), true/false,
// or text. Only the sub-project, production file and year may be empty (on
// the rows of all sub-projects and of all years), never a marker or a number.
TEST_F(ExampleWorkspace, EveryColumnHoldsOneKindOfValue) {
  ws_.write("Processing/uncertainty.txt", ws_.read("Processing/uncertainty.txt") + "correlate 9 15 0.4\n");
  ASSERT_EQ(uncertainty({"--draws", "200"}).status, 0);
  const auto kind = [](const std::string& f) -> std::string {
    if (f.empty()) return "empty";
    if (f == "true" || f == "false") return "bool";
    if (f.find_first_not_of("0123456789") == std::string::npos) return "whole";
    if (f == "NaN" || f == "Infinity" || f == "-Infinity") return "number";
    char* end = nullptr;
    std::strtod(f.c_str(), &end);
    return *end == '\0' ? "number" : "text";
  };
  const std::vector<std::string> may_be_empty{"subproject", "production_file", "year"};
  for (const char* file : {"Report/uncertainty.csv", "Report/uncertainty-drivers.csv", "Report/uncertainty-trend.csv"}) {
    const csv_table t = read_table(ws_.read(file));
    ASSERT_FALSE(t.rows.empty()) << file;
    for (std::size_t c = 0; c < t.header.size(); ++c) {
      std::string seen;
      for (const csv_row& row : t.rows) {
        ASSERT_EQ(row.size(), t.header.size()) << file;
        std::string k = kind(row[c]);
        if (k == "empty") {
          EXPECT_NE(std::find(may_be_empty.begin(), may_be_empty.end(), t.header[c]), may_be_empty.end())
              << file << " " << t.header[c];
          continue;
        }
        if (k == "whole" && seen == "number") k = "number";  // a number that happens to be whole
        if (k == "number" && seen == "whole") seen = "number";
        if (t.header[c] == "year" || t.header[c] == "base_year") k = "year";  // texts, digits as they stand
        if (seen.empty()) seen = k;
        EXPECT_EQ(k, seen) << file << " column " << t.header[c] << ": " << row[c];
      }
    }
  }
}

// At this seed draw 0 takes the stream's largest state; no figure may be NaN.
TEST_F(ExampleWorkspace, NoDrawIsNotANumber) {
  ws_.write("Processing/uncertainty.txt", "production oil normal 10\n");
  const auto r = uncertainty({"--draws", "1000", "--seed", "18040053735831764430"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"Report/uncertainty.csv", "Report/uncertainty-drivers.csv"}) {
    const std::string text = ws_.read(file);
    EXPECT_EQ(text.find("NaN"), std::string::npos) << file;
    EXPECT_EQ(text.find("Infinity"), std::string::npos) << file;
  }
}

// More draws than one piece of any part of the work (the multipliers are
// drawn 1024 draws to a piece), so that every part runs on several threads:
// numbers drawn per thread instead of per draw give other bytes.
TEST_F(ExampleWorkspace, TheSameBytesForAnyNumberOfThreadsWhenEveryPartIsShared) {
  const auto one = uncertainty({"--draws", "2600", "--threads", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string table = ws_.read("Report/uncertainty.csv");
  const std::string drivers = ws_.read("Report/uncertainty-drivers.csv");
  const auto many = uncertainty({"--draws", "2600", "--threads", "4"});
  ASSERT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(ws_.read("Report/uncertainty.csv"), table);
  EXPECT_EQ(ws_.read("Report/uncertainty-drivers.csv"), drivers);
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
    EXPECT_TRUE(r.out.ends_with(" Wrote Report/uncertainty.csv\n Wrote Report/uncertainty-drivers.csv\n Wrote "
                                "Report/uncertainty-trend.csv\n Wrote Report/uncertainty-inventory.csv\n Wrote Report/uncertainty-manifest.txt\n"))
        << r.out;
  }
  const std::pair<std::string, std::string> left{ws_.read("Report/uncertainty.csv"),
                                                 ws_.read("Report/uncertainty-drivers.csv")};
  EXPECT_TRUE(left == alone[0] || left == alone[1]);
}

// A run killed outright left temporaries beside the result files: the next
// run removes those of its own files, and says so.
TEST_F(ExampleWorkspace, WhatAKilledRunLeftBesideTheResultsIsRemoved) {
  const std::string gone = std::to_string(testsupport::ended_process());
  const std::string table = ".uncertainty.csv.ghguncertainty-" + gone + "-0123456789abcdef.new";
  const std::string drivers = ".uncertainty-drivers.csv.ghguncertainty-" + gone + "-00000000ffffffff.old";
  const std::string page = ".index.html.ghgreport-" + gone + "-0123456789abcdef.new";
  ws_.write("Report/" + table, "half a table");
  ws_.write("Report/" + drivers, "old drivers");
  ws_.write("Report/" + page, "ghgreport's");
  ws_.write("Report/.uncertainty.csv.backup", "a user's");
  ws_.write("Report/.uncertainty.csv.Ab12Cd", "a user's too");
  const auto r = uncertainty({"--draws", "20"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Removed 2 files left in Report by a run that was stopped: " + table + ", " + drivers +
                       "\n Wrote Report/uncertainty.csv\n Wrote Report/uncertainty-drivers.csv\n Wrote "
                       "Report/uncertainty-trend.csv\n Wrote Report/uncertainty-inventory.csv\n Wrote Report/uncertainty-manifest.txt\n");
  EXPECT_EQ(testsupport::names_in(ws_.root() / "Report"),
            (std::vector<std::string>{page, ".lock", ".uncertainty.csv.Ab12Cd", ".uncertainty.csv.backup",
                                      "uncertainty-drivers.csv", "uncertainty-inventory.csv", "uncertainty-manifest.txt", "uncertainty-trend.csv", "uncertainty.csv"}));
}

TEST_F(ExampleWorkspace, TheTemplateIsAWorkingFile) {
  const auto t = uncertainty({"--template"});
  ASSERT_EQ(t.status, 0) << t.err;
  ws_.write("Processing/uncertainty.txt", t.out);
  const auto r = uncertainty({"--draws", "20"});
  EXPECT_EQ(r.status, 0) << r.err;
}

using testsupport::annual_text;

// Sub-projects with no factor rows and nothing left out of midstream: each
// one's upstream CO2e is its onsite emissions' alone.
void write_onsite_only_workspace(const temp_workspace& ws, std::vector<testsupport::subproject_files> subs) {
  const std::string no_midstream = "  0.0  0.0  0.0     1000 0.000\n";
  testsupport::write_workspace(ws, {.table_rows = {0, 0, 0},
                                    .overall_parameters = no_midstream + no_midstream + no_midstream,
                                    .oil_factors = "",
                                    .gas_factors = "",
                                    .coal_factors = "",
                                    .subprojects = std::move(subs)});
}

// Years of nothing produced.
std::string nothing_produced(std::initializer_list<const char*> years) {
  std::string records;
  for (const char* year : years) records += annual_text(year, "0.", "0.", "0.");
  return records;
}

// 1000 of onsite CO2 in 2020, no CH4 or N2O.
const std::string thousand_of_co2_in_2020 = annual_text("2020", "1000.", "0.", "0.");

// One sub-project whose upstream CO2e is its onsite CO2 (no CH4, N2O,
// production or factor rows): each draw's value is 1000 x the multiplier,
// so the percentiles are those of the distribution.
void write_one_input_workspace(const temp_workspace& ws, const std::string& group_line) {
  write_onsite_only_workspace(ws, {{"Onsite/onem_a.txt", "Production/prod_a.txt", 1, thousand_of_co2_in_2020,
                                    nothing_produced({"2020"})}});
  ws.write("Processing/uncertainty.txt", group_line + "\n");
}

// Two such sub-projects of 2020 alike, both with Onsite/onem_a.txt.
void write_two_alike_workspace(const temp_workspace& ws) {
  write_onsite_only_workspace(ws, {{"Onsite/onem_a.txt", "Production/prod_a.txt", 1, thousand_of_co2_in_2020,
                                    nothing_produced({"2020"})},
                                   {"Onsite/onem_a.txt", "Production/prod_b.txt", 1, thousand_of_co2_in_2020,
                                    nothing_produced({"2020"})}});
}

TEST(OneInput, PercentilesAreTheDistributions) {
  struct the_case {
    const char* line;
    double low, median, high, mean;
    double tolerance = 0.01;
  };
  const double mu = (std::log(0.8) + std::log(1.3)) / 2;
  const double sigma = (std::log(1.3) - std::log(0.8)) / (2 * 1.959963984540054);
  const double wide = std::log(4.0) / (2 * 1.959963984540054);
  const double shift = std::exp(-wide * wide / 2);
  const the_case cases[] = {
      {"onsite co2 normal 10", 900, 1000, 1100, 1000},
      {"onsite co2 uniform 10", 900, 1000, 1100, 1000},
      {"onsite co2 triangular 10", 900, 1000, 1100, 1000},
      {"onsite co2 lognormal -20 +30", 800, 1000 * std::exp(mu), 1300, 1000 * std::exp(mu + sigma * sigma / 2)},
      // The mean at the value; the range's width kept.
      // Wide: 3 % holds for its tails (the 2.5 % point varies by 1.5 %), and
      // tells it from a median at 1, whose mean is 6.5 % higher.
      {"onsite co2 lognormal -50 +100 mean", 500 * shift, 1000 * shift, 2000 * shift, 1000, 0.03},
      // Feet at 0.8 and 1.4, peak at 1: the quantiles of F(x) = (x - 0.8)^2 / 0.12 and its upper side.
      {"onsite co2 triangular -20 0 +40", 800 + 1000 * std::sqrt(0.025 * 0.12), 1400 - 1000 * std::sqrt(0.5 * 0.24),
       1400 - 1000 * std::sqrt(0.025 * 0.24), 3200.0 / 3},
      // 0.9 + 0.4 Beta(2, 4): its quantiles by bisection of 1 - (1 - x)^5 - 5 x (1 - x)^4.
      {"onsite co2 pert -10 0 +30", 921.0979802105268, 1025.524068182279, 1186.5671744472357, 3100.0 / 3},
  };
  // At 4000 draws the sampling error of a 2.5 % point is under 0.3 % of the
  // value for the narrow spreads: a 1 % tolerance holds for any seed, and
  // still tells 10 % from a range read as a standard deviation or a
  // half-width.
  for (const the_case& c : cases) {
    const double tolerance = c.tolerance;
    temp_workspace ws(false);
    write_one_input_workspace(ws, c.line);
    const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "4000", "--seed", "2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    const csv_table t = read_table(ws.read("Report/uncertainty.csv"));
    ASSERT_EQ(t.rows.size(), 7u * 2u + 7u);                          // 7 rows of 2020 and all years, then 7 of all sub-projects
    for (const std::size_t at : {std::size_t{2}, std::size_t{0}}) {  // upstream 2020; total 2020
      EXPECT_EQ(t.get(at, "year"), "2020");
      EXPECT_NEAR(t.value(at, "mean"), c.mean, tolerance * c.mean) << c.line << " mean";
      EXPECT_NEAR(t.value(at, "p2.5"), c.low, tolerance * c.low) << c.line << " p2.5";
      EXPECT_NEAR(t.value(at, "p50"), c.median, tolerance * c.median) << c.line << " p50";
      EXPECT_NEAR(t.value(at, "p97.5"), c.high, tolerance * c.high) << c.line << " p97.5";
      EXPECT_EQ(t.get(at, "deterministic"), "1000");
    }
    // The total and the upstream stage, of the sub-project and of all.
    const csv_table drivers = read_table(ws.read("Report/uncertainty-drivers.csv"));
    std::size_t moved = 0;
    for (std::size_t i = 0; i < drivers.rows.size(); ++i) {
      const std::string& stage = drivers.get(i, "stage");
      if ((stage != "total" && stage != "upstream") || drivers.get(i, "gas") != "co2e") continue;
      ++moved;
      EXPECT_GT(drivers.value(i, "rank_correlation"), 0.999) << c.line;
      // The result is 1000 x the multiplier: all of its variance, but for single-precision rounding.
      EXPECT_NEAR(drivers.value(i, "variance_share"), 1.0, 1e-9) << c.line;
      EXPECT_NEAR(drivers.value(i, "r2"), 1.0, 1e-9) << c.line;
      EXPECT_EQ(drivers.get(i, "within_noise"), "false") << c.line;
    }
    EXPECT_EQ(moved, 4u);
  }
}

// Asked percentiles: columns after the others, which keep their bytes; the
// analytic normal quantiles at many draws; the same figures as the default
// columns where they coincide; recorded in the manifest only when asked.
TEST(OneInput, AskedPercentilesAreTheDistributionsAndLeaveTheOtherColumnsAlone) {
  temp_workspace ws(false);
  write_one_input_workspace(ws, "onsite co2 normal 10");
  const std::vector<std::string> base{"--draws", "20000", "--seed", "5"};
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), base).status, 0);
  const std::string plain_cells = ws.read("Report/uncertainty.csv");
  const std::string plain_trend = ws.read("Report/uncertainty-trend.csv");
  const auto plain_manifest = modelio::parse_manifest(ws.read("Report/uncertainty-manifest.txt"));
  ASSERT_TRUE(plain_manifest.manifest);
  EXPECT_EQ(plain_manifest.manifest->setting("percentiles"), nullptr);

  std::vector<std::string> asked = base;
  for (const char* a : {"--percentiles", "5,95,50,0.5,99.5,12.25,97.5"}) asked.emplace_back(a);
  const auto r = testsupport::run_program("ghguncertainty", ws.root(), asked);
  ASSERT_EQ(r.status, 0) << r.err;
  // 50 and 97.5 are there already: not repeated.
  const std::vector<std::string> names{"5", "95", "0.5", "99.5", "12.25"};
  // Each line is the plain one with the asked columns after it.
  const auto without_last = [](const std::string& text, std::size_t columns) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find("\r\n", at);
      std::string line = text.substr(at, end - at);
      for (std::size_t c = 0; c < columns; ++c) line.erase(line.rfind(','));
      out += line + "\r\n";
      at = end + 2;
    }
    return out;
  };
  const std::string cells = ws.read("Report/uncertainty.csv");
  EXPECT_EQ(without_last(cells, 3 * names.size()), plain_cells);
  EXPECT_EQ(without_last(ws.read("Report/uncertainty-trend.csv"), 6 * names.size()), plain_trend);
  const csv_table t = read_table(cells);
  ASSERT_EQ(t.header.size(), 22u + 3 * names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(t.header[22 + 3 * i], "p" + names[i]);
    EXPECT_EQ(t.header[23 + 3 * i], "p" + names[i] + "_low");
    EXPECT_EQ(t.header[24 + 3 * i], "p" + names[i] + "_high");
  }
  // 1000 x a normal multiplier of sd 0.1 / 1.96: z(0.95) = 1.6449, z(0.995) = 2.5758, z(0.1225) = -1.1627.
  const double sd = 100 / 1.959963984540054;
  const std::size_t at = 0;  // total 2020
  EXPECT_NEAR(t.value(at, "p5"), 1000 - 1.6448536269514722 * sd, 2.0);
  EXPECT_NEAR(t.value(at, "p95"), 1000 + 1.6448536269514722 * sd, 2.0);
  EXPECT_NEAR(t.value(at, "p0.5"), 1000 - 2.5758293035489004 * sd, 4.0);
  EXPECT_NEAR(t.value(at, "p99.5"), 1000 + 2.5758293035489004 * sd, 4.0);
  EXPECT_NEAR(t.value(at, "p12.25"), 1000 - 1.1627 * sd, 2.0);
  std::size_t spread = 0;
  for (std::size_t row = 0; row < t.rows.size(); ++row) {
    if (!(t.value(row, "deterministic") > 0)) continue;  // the gases that are not there
    ++spread;
    EXPECT_LT(t.value(row, "p5_low"), t.value(row, "p5")) << row;
    EXPECT_GT(t.value(row, "p5_high"), t.value(row, "p5")) << row;
    EXPECT_LT(t.value(row, "p0.5"), t.value(row, "p2.5")) << row;
    EXPECT_GT(t.value(row, "p99.5"), t.value(row, "p97.5")) << row;
  }
  EXPECT_GE(spread, 8u);
  const auto m = modelio::parse_manifest(ws.read("Report/uncertainty-manifest.txt"));
  ASSERT_TRUE(m.manifest);
  ASSERT_NE(m.manifest->setting("percentiles"), nullptr);
  EXPECT_EQ(*m.manifest->setting("percentiles"), "5,95,50,0.5,99.5,12.25,97.5");
}

// Upstream CO2e = 1000 m1 + X m2 (onsite CO2 and the CO2e X of 6 t of CH4):
// linear in two independent groups of different shapes, whose exact
// variance shares are a_i^2 Var(m_i) / sum: Var(normal 10) = (0.1 / 1.96)^2,
// Var(lognormal -50 +100) = (e^(s^2) - 1) e^(s^2) with s = ln 4 / 3.92. The
// shares of rho^2 are not these (0.47 where the exact one is 0.43):
// Spearman's rho of a sum of a normal and a skewed lognormal is not its
// Pearson correlation.
TEST(OneInput, ALinearResultGivesTheExactVarianceShares) {
  temp_workspace ws(false);
  write_one_input_workspace(ws, "a: onsite co2 normal 10\nb: onsite ch4 lognormal -50 +100\nproduction oil normal 10");
  ws.write("Onsite/onem_a.txt", "2020        1000.           6.           0.\n");
  const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "20000"});
  ASSERT_EQ(r.status, 0) << r.err;
  const csv_table t = read_table(ws.read("Report/uncertainty.csv"));
  const double x = t.value(0, "deterministic") - 1000;
  ASSERT_GT(x, 100);
  const double v1 = 1000 * 1000 * std::pow(0.1 / 1.959963984540054, 2);
  const double s2 = std::pow(std::log(4.0) / (2 * 1.959963984540054), 2);
  const double v2 = x * x * (std::exp(s2) - 1) * std::exp(s2);
  const double exact = v1 / (v1 + v2);
  const csv_table d = read_table(ws.read("Report/uncertainty-drivers.csv"));
  ASSERT_EQ(d.get(0, "stage"), "total");
  const std::size_t a = d.get(0, "group") == "a: onsite co2 normal 10" ? 0 : 1;
  const std::size_t b = 1 - a;
  ASSERT_EQ(d.get(b, "group"), "b: onsite ch4 lognormal -50 +100");
  // At 20000 draws a share varies by some 0.005 (the lognormal's variance is itself uncertain).
  EXPECT_NEAR(d.value(a, "variance_share"), exact, 0.015);
  EXPECT_NEAR(d.value(b, "variance_share"), 1 - exact, 0.015);
  EXPECT_NEAR(d.value(0, "r2"), 1.0, 1e-9);
  const double rho1 = d.value(a, "rank_correlation");
  const double rho2 = d.value(b, "rank_correlation");
  EXPECT_GT(std::fabs(rho1 * rho1 / (rho1 * rho1 + rho2 * rho2) - exact), 0.02) << "the fixture tells the two apart";
  // Oil production of a sub-project without oil: nothing to drive.
  EXPECT_EQ(d.get(2, "group"), "production oil normal 10");
  EXPECT_EQ(d.get(2, "within_noise"), "true");
  EXPECT_EQ(d.get(0, "within_noise"), "false");
  EXPECT_EQ(d.get(1, "within_noise"), "false");
}

// The mean of a linear result over 200 draws, for 20 seeds: a Latin
// hypercube spreads every group's draws evenly, so the mean varies far less
// from seed to seed than with each draw's own numbers (for one group, about
// by 1/N of it rather than 1/sqrt(N)).
TEST(OneInput, ALatinHypercubeHalvesTheSpreadOfTheMeanAcrossSeeds) {
  temp_workspace ws(false);
  write_one_input_workspace(ws, "onsite co2 normal 10\nonsite ch4 uniform 50");
  ws.write("Onsite/onem_a.txt", "2020        1000.           5.           0.\n");
  const auto spread_of_mean = [&](const char* sampling) {
    std::vector<double> means;
    for (int seed = 1; seed <= 20; ++seed) {
      const auto r = testsupport::run_program(
          "ghguncertainty", ws.root(), {"--draws", "200", "--seed", std::to_string(seed), "--sampling", sampling});
      EXPECT_EQ(r.status, 0) << r.err;
      means.push_back(read_table(ws.read("Report/uncertainty.csv")).value(0, "mean"));
    }
    double m = 0;
    for (const double v : means) m += v / 20;
    double ss = 0;
    for (const double v : means) ss += (v - m) * (v - m);
    return std::sqrt(ss / 19);
  };
  const double plain = spread_of_mean("plain");
  const double lhs = spread_of_mean("lhs");
  EXPECT_GT(plain, 1.0);  // sd 51 (CO2) and 38 (125 of CO2e x 0.53 / sqrt 3): 64 / sqrt(200) = 4.5
  EXPECT_LT(lhs, 0.5 * plain) << lhs << " against " << plain;

  // The same bytes for any threads; and not the plain draws.
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "300", "--sampling", "lhs", "--threads", "1"}).status, 0);
  const std::string one = ws.read("Report/uncertainty.csv");
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "300", "--sampling", "lhs", "--threads", "5"}).status, 0);
  EXPECT_EQ(ws.read("Report/uncertainty.csv"), one);
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "300"}).status, 0);
  EXPECT_NE(ws.read("Report/uncertainty.csv"), one);
  const auto bad = testsupport::run_program("ghguncertainty", ws.root(), {"--sampling", "sobol"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "ghguncertainty: bad --sampling \"sobol\": plain or lhs (ghguncertainty --help tells how to use it)\n");
}

// Too few draws for a stable range: a warning after the files, saying how
// many would do; enough: none.
TEST(OneInput, AWarningWhenTheRangeIsNotYetStable) {
  temp_workspace ws(false);
  write_one_input_workspace(ws, "onsite co2 normal 10");
  auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "400"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with(" Wrote Report/uncertainty-trend.csv\n Wrote Report/uncertainty-inventory.csv\n Wrote Report/uncertainty-manifest.txt\n")) << r.out;
  const std::string start =
      "ghguncertainty: warning: sub-project 1 (Production/prod_a.txt): the 95 % range of the total over the years "
      "is not yet stable at 400 draws: the confidence interval of its ";
  EXPECT_TRUE(r.err.starts_with(start)) << r.err;
  EXPECT_NE(r.err.find("ghguncertainty: warning: all sub-projects: "), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  // About 5.35 / sqrt(400) = 27 % for a normal: 400 x 2.7^2, some 2900
  // draws, and half as much again for a rerun to be stable: some 4300.
  const std::size_t about = r.err.find("; about ");
  ASSERT_NE(about, std::string::npos);
  const double needed = std::stod(r.err.substr(about + 8));
  EXPECT_GT(needed, 3000);
  EXPECT_LT(needed, 7500);
  r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "20000"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// The total's gases each have their own range: a group of onsite CH4 on
// 1000 t of CO2 and 10 t of CH4 spreads the CH4 and the CO2e, and leaves
// the CO2 (and the N2O, none) at its value in every draw; of the drivers,
// it drives all of the CH4 and nothing of the CO2.
TEST(OneInput, AGroupOnCh4MovesTheRangeOfCh4AndNotThatOfCo2) {
  temp_workspace ws(false);
  write_onsite_only_workspace(ws, {{"Onsite/onem_a.txt", "Production/prod_a.txt", 1,
                                    annual_text("2020", "1000.", "10.", "0."), nothing_produced({"2020"})}});
  ws.write("Processing/uncertainty.txt", "onsite ch4 normal 20\n");
  const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "4000", "--seed", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  const csv_table t = read_table(ws.read("Report/uncertainty.csv"));
  ASSERT_EQ(t.rows.size(), 7u * 2u + 7u);
  // Row 2 r is row r's 2020, 2 r + 1 its sum over the years, 14 + r that of all sub-projects.
  const struct {
    std::size_t row;
    const char* gas;
    double low, value, high;  // the range's ends and the deterministic value
    bool fixed;               // the same in every draw
  } cases[] = {{4, "co2", 1000, 1000, 1000, true}, {5, "ch4", 8, 10, 12, false}, {6, "n2o", 0, 0, 0, true}};
  for (const auto& c : cases) {
    for (const std::size_t at : {2 * c.row, 2 * c.row + 1, 14 + c.row}) {
      SCOPED_TRACE(std::string(c.gas) + " row " + std::to_string(at));
      EXPECT_EQ(t.get(at, "stage"), "total");
      EXPECT_EQ(t.get(at, "gas"), c.gas);
      EXPECT_EQ(t.value(at, "deterministic"), c.value);
      EXPECT_NEAR(t.value(at, "p2.5"), c.low, 0.03 * c.low);
      EXPECT_NEAR(t.value(at, "p97.5"), c.high, 0.03 * c.high);
      if (c.fixed) {
        EXPECT_EQ(t.get(at, "p2.5"), t.get(at, "deterministic"));
        EXPECT_EQ(t.get(at, "p97.5"), t.get(at, "deterministic"));
        EXPECT_EQ(t.get(at, "mean"), t.get(at, "deterministic"));
      }
    }
  }
  // The CO2e moves by the CH4's CO2e: from 1000 + 8 x to 1000 + 12 x, x the CH4's CO2e a tonne.
  const double per_tonne = (t.value(0, "deterministic") - 1000) / 10;
  ASSERT_GT(per_tonne, 1);
  EXPECT_NEAR(t.value(0, "p97.5") - t.value(0, "p2.5"), 4 * per_tonne, 0.05 * 4 * per_tonne);

  const csv_table drivers = read_table(ws.read("Report/uncertainty-drivers.csv"));
  ASSERT_EQ(drivers.rows.size(), 2u * 7u);  // the sub-project and all, 7 rows of one group
  for (std::size_t i = 0; i < drivers.rows.size(); ++i) {
    const std::string& gas = drivers.get(i, "gas");
    SCOPED_TRACE(gas + " row " + std::to_string(i));
    if (gas == "ch4" || (gas == "co2e" && drivers.get(i, "stage") == "total")) {
      EXPECT_NEAR(drivers.value(i, "variance_share"), 1.0, 1e-6);
      EXPECT_EQ(drivers.get(i, "within_noise"), "false");
    } else if (gas == "co2" || gas == "n2o") {
      EXPECT_EQ(drivers.get(i, "variance_share"), "0");
      EXPECT_EQ(drivers.get(i, "within_noise"), "true");
    }
  }
}

TEST(OneInput, AGroupOfAnotherSubprojectDrivesNothingThere) {
  temp_workspace ws(false);
  write_two_alike_workspace(ws);
  ws.write("Processing/uncertainty.txt", "onsite co2 1 normal 10\nonsite co2 2 normal 10\n");
  const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "500"});
  ASSERT_EQ(r.status, 0) << r.err;
  const csv_table drivers = read_table(ws.read("Report/uncertainty-drivers.csv"));
  // The total's rows: sub-project 1's two, 2's two, then all's two.
  std::vector<std::size_t> total;
  for (std::size_t i = 0; i < drivers.rows.size(); ++i)
    if (drivers.get(i, "stage") == "total" && drivers.get(i, "gas") == "co2e") total.push_back(i);
  ASSERT_EQ(total.size(), 6u);
  EXPECT_EQ(drivers.get(total[0], "group"), "onsite co2 1 normal 10");  // sub-project 1: its own group first
  EXPECT_EQ(drivers.get(total[1], "group"), "onsite co2 2 normal 10");
  EXPECT_EQ(drivers.get(total[1], "rank_correlation"), "0");
  EXPECT_EQ(drivers.get(total[2], "group"), "onsite co2 2 normal 10");  // sub-project 2: the other way round
  EXPECT_EQ(drivers.get(total[3], "rank_correlation"), "0");
  // Both reach the sum over all: two equal spreads share it about evenly.
  EXPECT_EQ(drivers.get(total[4], "all_subprojects"), "true");
  EXPECT_NEAR(drivers.value(total[4], "variance_share"), 0.5, 0.1);
  // The sum is linear in both: R^2 is 1; the shares add up to it but for the
  // draws' own correlation of the two (about 1 / sqrt(500)).
  EXPECT_NEAR(drivers.value(total[4], "r2"), 1.0, 1e-9);
  EXPECT_NEAR(drivers.value(total[4], "variance_share") + drivers.value(total[5], "variance_share"), 1.0, 0.1);
  EXPECT_EQ(drivers.get(total[1], "within_noise"), "true");  // cannot reach sub-project 1
  EXPECT_EQ(drivers.get(total[0], "within_noise"), "false");
}

// Two sub-projects of 1000 onsite CO2 each, a normal 10 group on each: the
// sum over both is 1000 (m1 + m2), normal, with standard deviation
// 1000 sigma sqrt(2 + 2 r), where r, the multipliers' Pearson correlation,
// is 2 sin(pi rho / 6) for a rank correlation rho. Its 95 % range is
// 1000 (2 -/+ 1.96 sigma sqrt(2 + 2 r)); sigma = 0.1 / 1.96.
TEST(Correlations, TheSumWidensAndNarrowsAsTheCorrelationImplies) {
  temp_workspace ws(false);
  write_two_alike_workspace(ws);
  const auto run = [&](const std::string& correlate) {
    ws.write("Processing/uncertainty.txt", "a: onsite co2 1 normal 10\nb: onsite co2 2 normal 10\n" + correlate);
    const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "4000", "--seed", "7"});
    EXPECT_EQ(r.status, 0) << r.err;
    return read_table(ws.read("Report/uncertainty.csv"));
  };
  const csv_table independent = run("");
  const std::size_t sum_row = independent.rows.size() - 7;  // all sub-projects, total CO2e
  ASSERT_EQ(independent.get(sum_row, "all_subprojects"), "true");
  const struct {
    const char* line;
    double rho;
  } cases[] = {{"correlate a b -0.6\n", -0.6}, {"", 0.0}, {"correlate b a 0\n", 0.0}, {"correlate 1 2 0.6\n", 0.6}};
  for (const auto& [line, rho] : cases) {
    const csv_table t = run(line);
    const double r = 2 * std::sin(M_PI * rho / 6);
    const double half = 100 * std::sqrt(2 + 2 * r);
    // At 4000 draws a 2.5 % point of a normal varies by about 2 % of the half-range.
    EXPECT_NEAR(t.value(sum_row, "p97.5") - 2000, half, 0.05 * half) << rho;
    EXPECT_NEAR(2000 - t.value(sum_row, "p2.5"), half, 0.05 * half) << rho;
    EXPECT_NEAR(t.value(sum_row, "mean"), 2000, 2) << rho;
    // Each group keeps its own values: the sub-projects' percentiles are exactly as without.
    for (std::size_t row = 0; row < sum_row; ++row)
      for (const char* c : {"p2.5", "p50", "p97.5"}) EXPECT_EQ(t.get(row, c), independent.get(row, c)) << row << c;
  }
}

// A set whose rank correlations can hold together but whose normal scores'
// cannot (refused by earlier versions) runs, and says so on one line with
// the rank correlations it reached, each within 2 / sqrt(4000) = 0.032 of
// the one asked; with the run's other warnings after it.
TEST(Correlations, ASetTheScoresCannotHoldRunsAndSaysWhatItReached) {
  temp_workspace ws(false);
  write_one_input_workspace(ws,
                            "a: onsite co2 normal 10\nb: onsite ch4 normal 20\nc: onsite n2o lognormal -30 +40\n"
                            "correlate a b -0.5\ncorrelate a c -0.45\ncorrelate b c -0.5");
  const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "4000"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string start =
      "ghguncertainty: note: Processing/uncertainty.txt: lines 4, 5 and 6: these rank correlations can hold "
      "together, but the normal scores' correlations the method imposes, 2 sin(pi rho / 6), make no correlation "
      "matrix: the nearest one was used; reached at 4000 draws: line 4 ";
  ASSERT_TRUE(r.err.starts_with(start)) << r.err;
  EXPECT_EQ(r.err.find("warning: Processing/uncertainty.txt"), std::string::npos) << r.err;
  const std::string line = r.err.substr(0, r.err.find('\n'));
  const double asked[] = {-0.5, -0.45, -0.5};
  std::size_t at = start.size() - std::string("line 4 ").size();
  for (const double rho : asked) {
    at = line.find("line ", at);
    ASSERT_NE(at, std::string::npos) << line;
    const double reached = std::stod(line.substr(line.find(' ', at + 5) + 1));
    EXPECT_NEAR(reached, rho, 2.0 / std::sqrt(4000.0)) << line;
    at += 5;
  }
}

// One sub-project of 1000 onsite CO2 in each of ten years, `onsite co2
// normal 10`: the sum over the years is 1000 (m_1 + ... + m_10), and its
// standard deviation, in units of 1000 sigma (sigma = 0.1 / 1.96), is 10
// with one multiplier for every year, sqrt(10) with independent years, and
// sqrt(10 + 2 sum_k (10 - k) rho^k) with successive years' scores
// correlated by rho (the multiplier of a normal is linear in its score).
// The standard deviation over 4000 draws is within about 1.1 % (one
// standard error) of its own.
TEST(YearToYear, TheSpreadOfATenYearSumFollowsHowTheErrorBehavesOverTheYears) {
  temp_workspace ws(false);
  std::string onsite;
  for (int y = 2015; y < 2025; ++y) onsite += annual_text(std::to_string(y), "1000.", "0.", "0.");
  write_onsite_only_workspace(ws, {{"Onsite/onem_a.txt", "Production/prod_a.txt", 10, onsite,
                                    nothing_produced({"2015", "2016", "2017", "2018", "2019", "2020", "2021", "2022",
                                                      "2023", "2024"})}});
  const auto ar_sum = [](double rho) {
    double v = 10.0;
    for (int k = 1; k < 10; ++k) v += 2.0 * (10 - k) * std::pow(rho, k);
    return std::sqrt(v);
  };
  const struct {
    const char* words;
    const char* sampling;
    double spread;  // of the sum, in 1000 sigma
  } cases[] = {
      {"", "plain", 10.0},
      {" years same", "plain", 10.0},
      {" years independent", "plain", std::sqrt(10.0)},
      {" years independent", "lhs", std::sqrt(10.0)},
      {" years correlated 0.6", "plain", ar_sum(0.6)},
      {" years correlated 0.6", "lhs", ar_sum(0.6)},
      {" years correlated -0.3", "plain", ar_sum(-0.3)},
      {" years correlated 0", "plain", std::sqrt(10.0)},
  };
  const double sigma = 0.1 / 1.959963984540054;
  for (const auto& c : cases) {
    ws.write("Processing/uncertainty.txt", std::string("onsite co2 normal 10") + c.words + "\n");
    const auto r = testsupport::run_program("ghguncertainty", ws.root(),
                                            {"--draws", "4000", "--seed", "3", "--sampling", c.sampling});
    ASSERT_EQ(r.status, 0) << r.err;
    const csv_table t = read_table(ws.read("Report/uncertainty.csv"));
    const std::size_t sum_row = 10;  // sub-project 1, total, all years
    ASSERT_EQ(t.get(sum_row, "all_years"), "true");
    ASSERT_EQ(t.get(sum_row, "stage"), "total");
    const double spread = t.value(sum_row, "mean_se") * std::sqrt(4000.0) / (1000.0 * sigma);
    EXPECT_NEAR(spread, c.spread, 0.04 * c.spread) << c.words << " " << c.sampling;
    EXPECT_NEAR(t.value(sum_row, "mean"), 10000.0, 4.0 * 1000.0 * sigma * c.spread / std::sqrt(4000.0)) << c.words;
    // Each year alone keeps the group's own distribution: 900 to 1100.
    EXPECT_NEAR(t.value(3, "p2.5"), 900.0, 6.0) << c.words << " " << c.sampling;
    EXPECT_NEAR(t.value(3, "p97.5"), 1100.0, 6.0) << c.words << " " << c.sampling;
  }
  // The same bytes for any number of threads, also with each year its own.
  for (const char* sampling : {"plain", "lhs"}) {
    ws.write("Processing/uncertainty.txt", "onsite co2 1 normal 10 years correlated 0.6\nonsite co2 normal 5 years independent\n");
    const auto one = testsupport::run_program("ghguncertainty", ws.root(),
                                              {"--draws", "700", "--threads", "1", "--sampling", sampling});
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string cells = ws.read("Report/uncertainty.csv");
    const std::string trend = ws.read("Report/uncertainty-trend.csv");
    const auto many = testsupport::run_program("ghguncertainty", ws.root(),
                                               {"--draws", "700", "--threads", "5", "--sampling", sampling});
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(ws.read("Report/uncertainty.csv"), cells) << sampling;
    EXPECT_EQ(ws.read("Report/uncertainty-trend.csv"), trend) << sampling;
  }
}

// Two sub-projects of 1000 onsite CO2 in each of three years, a group on
// each that changes from year to year, and a rank correlation rho between
// them, imposed within each year: the sum over both and the years is
// 1000 sum_y (a_y + b_y), of standard deviation 1000 sigma sqrt(3 (2 + 2 r)),
// r = 2 sin(pi rho / 6), for independent years and for years correlated
// alike (a year's scores are correlated as their innovations are) but then
// with the years' own correlation on top; each sub-project's own sum keeps
// its spread, and the run says nothing of the correlation it reached.
TEST(YearToYear, CorrelationsBetweenGroupsHoldWithinEachYear) {
  temp_workspace ws(false);
  std::string onsite;
  for (const char* y : {"2020", "2021", "2022"}) onsite += annual_text(y, "1000.", "0.", "0.");
  write_onsite_only_workspace(ws, {{"Onsite/onem_a.txt", "Production/prod_a.txt", 3, onsite,
                                    nothing_produced({"2020", "2021", "2022"})},
                                   {"Onsite/onem_a.txt", "Production/prod_b.txt", 3, onsite,
                                    nothing_produced({"2020", "2021", "2022"})}});
  const double sigma = 0.1 / 1.959963984540054;
  // Three years correlated rho_y from one to the next: their sum's variance
  // over one year's is 3 + 2 (2 rho_y + rho_y^2).
  const struct {
    const char* words;
    double rho;
    double years;  // the variance of a sum over the years, in a year's
  } cases[] = {{"years independent", 0.6, 3.0},
               {"years independent", -0.6, 3.0},
               {"years correlated 0.5", 0.6, 3.0 + 2.0 * (2 * 0.5 + 0.25)}};
  for (const auto& c : cases) {
    ws.write("Processing/uncertainty.txt", std::string("a: onsite co2 1 normal 10 ") + c.words +
                                               "\nb: onsite co2 2 normal 10 " + c.words + "\ncorrelate a b " +
                                               std::to_string(c.rho) + "\n");
    const auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "4000", "--seed", "8"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("uncertainty.txt"), std::string::npos) << r.err;
    const csv_table t = read_table(ws.read("Report/uncertainty.csv"));
    // All sub-projects, the total stage's CO2e over the years.
    std::size_t sum_row = t.rows.size();
    for (std::size_t i = 0; i < t.rows.size(); ++i)
      if (t.get(i, "all_subprojects") == "true" && t.get(i, "stage") == "total" && t.get(i, "gas") == "co2e" &&
          t.get(i, "all_years") == "true")
        sum_row = i;
    ASSERT_LT(sum_row, t.rows.size());
    const double score_r = 2 * std::sin(M_PI * c.rho / 6);
    const double expected = 1000 * sigma * std::sqrt(c.years * (2 + 2 * score_r));
    EXPECT_NEAR(t.value(sum_row, "mean_se") * std::sqrt(4000.0), expected, 0.04 * expected) << c.words << c.rho;
    const double own = 1000 * sigma * std::sqrt(c.years);
    EXPECT_NEAR(t.value(3, "mean_se") * std::sqrt(4000.0), own, 0.04 * own) << c.words << c.rho;
  }
}

// One sub-project, 1000 then 1500 of onsite CO2 and some CH4 in the first
// year only (2020, 2021, 2022: CO2 1000, 1500, 1500).
void write_trend_workspace(const temp_workspace& ws, const std::string& groups) {
  write_onsite_only_workspace(ws, {{"Onsite/onem_a.txt", "Production/prod_a.txt", 3,
                                    annual_text("2020", "1000.", "10.", "0.") +
                                        annual_text("2021", "1500.", "0.", "0.") +
                                        annual_text("2022", "1500.", "0.", "0."),
                                    nothing_produced({"2020", "2021", "2022"})}});
  ws.write("Processing/uncertainty.txt", groups + "\n");
}

TEST(Trend, ACommonFactorLeavesThePerCentChangeAloneAndABaseYearGroupMovesIt) {
  temp_workspace ws(false);
  // Every year's CO2 scaled alike: the per-cent change from 2020 to 2022 is
  // the same in every draw (but for single-precision rounding); the
  // absolute change varies with the factor. The CO2e of 2020's CH4 is fixed.
  write_trend_workspace(ws, "onsite co2 normal 10");
  auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "4000"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Wrote Report/uncertainty.csv\n Wrote Report/uncertainty-drivers.csv\n Wrote "
                   "Report/uncertainty-trend.csv\n Wrote Report/uncertainty-inventory.csv\n Wrote Report/uncertainty-manifest.txt\n");
  const csv_table all_gases = read_table(ws.read("Report/uncertainty-trend.csv"));
  ASSERT_EQ(all_gases.header, read_csv(std::string(modelio::trend_csv_header) + "\r\n")[0]);
  // 2021 and 2022 of the sub-project for each of CO2e, CO2, CH4 and N2O, then of all alike.
  ASSERT_EQ(all_gases.rows.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(all_gases.get(i, "gas"), (std::array{"co2e", "co2", "ch4", "n2o"}[i / 2 % 4])) << i;
  csv_table t = rows_of_gas(all_gases, "co2e");
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.get(0, "base_year"), "2020");
  EXPECT_EQ(t.get(1, "year"), "2022");
  EXPECT_EQ(t.get(3, "all_subprojects"), "true");
  EXPECT_EQ(t.get(3, "subproject"), "0");
  EXPECT_EQ(t.get(3, "tag"), "all");
  const double ch4 = t.value(1, "change_deterministic") - 500;  // minus the CO2e of 2020's CH4
  ASSERT_LT(ch4, -100);
  for (const std::size_t row : {std::size_t{1}, std::size_t{3}}) {
    const double percent = t.value(row, "percent_deterministic");
    EXPECT_NEAR(percent, 100 * (500 + ch4) / (1000 - ch4), 1e-9);
    // CO2 m(1500 - 1000) against 1000 m - ch4: not quite constant in per cent
    // with the CH4 there, so only the CO2 part is checked in absolute terms.
    EXPECT_NEAR(t.value(row, "change_p97.5") - ch4, 500 * 1.1, 0.01 * 550);
    EXPECT_NEAR(t.value(row, "change_p2.5") - ch4, 500 * 0.9, 0.01 * 450);
  }
  // 2021 to 2022: the same CO2, scaled alike: no change in any draw.
  r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "500", "--base-year", "2021"});
  ASSERT_EQ(r.status, 0) << r.err;
  t = rows_of_gas(read_table(ws.read("Report/uncertainty-trend.csv")), "co2e");
  ASSERT_EQ(t.rows.size(), 2u);
  for (const char* c : {"change_p2.5", "change_p97.5", "percent_p2.5", "percent_p97.5", "percent_deterministic",
                        "percent_mean_se", "percent_p50_low", "percent_p50_high", "change_p97.5_low"})
    EXPECT_EQ(t.get(0, c), "0") << c;
  EXPECT_EQ(t.get(0, "change_p97.5_high"), "0");  // 500 draws bound both sides of every percentile

  // Without CH4, a 2020 to 2022 change of 50 % whatever the factor.
  ws.write("Onsite/onem_a.txt",
           "2020        1000.           0.           0.\n2021        1500.           0.           0.\n"
           "2022        1500.           0.           0.\n");
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "500"}).status, 0);
  t = rows_of_gas(read_table(ws.read("Report/uncertainty-trend.csv")), "co2e");
  EXPECT_EQ(t.get(1, "percent_deterministic"), "50");
  EXPECT_NEAR(t.value(1, "percent_p2.5"), 50, 1e-4);  // a few single-precision roundings of each total
  EXPECT_NEAR(t.value(1, "percent_p97.5"), 50, 1e-4);
  EXPECT_GT(t.value(1, "change_p97.5") - t.value(1, "change_p2.5"), 90);  // 500 x (1.1 - 0.9)

  // A group on the base year's CH4 only: the change is -ch4 x m.
  write_trend_workspace(ws, "onsite ch4 normal 20");
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "4000"}).status, 0);
  const csv_table by_gas = read_table(ws.read("Report/uncertainty-trend.csv"));
  t = rows_of_gas(by_gas, "co2e");
  // 2 %: some five times the sampling error of a 2.5 % point at 4000 draws.
  EXPECT_NEAR(t.value(1, "change_p2.5") - 500, ch4 * 1.2, 0.02 * -ch4);
  EXPECT_NEAR(t.value(1, "change_p97.5") - 500, ch4 * 0.8, 0.02 * -ch4);
  EXPECT_NEAR(t.value(1, "change_deterministic") - 500, ch4, 1e-9);
  // Each gas in its own mass, its own draws: the CH4 of 2020 (10) gone by
  // 2022 whatever the draw, its change -10 m; the CO2 untouched by the
  // group. The sub-project's rows (0, 1), then those of all (2, 3) alike.
  const csv_table co2 = rows_of_gas(by_gas, "co2");
  const csv_table ch4_rows = rows_of_gas(by_gas, "ch4");
  for (const std::size_t row : {std::size_t{1}, std::size_t{3}}) {
    EXPECT_EQ(ch4_rows.get(row, "change_deterministic"), "-10");
    EXPECT_EQ(ch4_rows.get(row, "percent_p2.5"), "-100");
    EXPECT_EQ(ch4_rows.get(row, "percent_p97.5"), "-100");
    EXPECT_NEAR(ch4_rows.value(row, "change_p2.5"), -12, 0.2);
    EXPECT_NEAR(ch4_rows.value(row, "change_p97.5"), -8, 0.2);
    for (const char* c : {"change_deterministic", "change_p2.5", "change_p97.5"}) EXPECT_EQ(co2.get(row, c), "500") << c;
    EXPECT_EQ(co2.get(row, "percent_p2.5"), "50");
  }
  EXPECT_EQ(rows_of_gas(by_gas, "n2o").get(1, "change_p97.5"), "0");
}

// Two sub-projects of onsite CO2 alone, its range 0: a's two years and
// tonnes as given, b's 10 t in 2021 and 40 t in 2022.
struct two_years {
  const char* first_year;
  const char* first;
  const char* second_year;
  const char* second;
};
void write_two_co2_subprojects(const temp_workspace& ws, const two_years& a) {
  write_onsite_only_workspace(
      ws, {{"Onsite/onem_a.txt", "Production/prod_a.txt", 2,
            annual_text(a.first_year, a.first, "0.", "0.") + annual_text(a.second_year, a.second, "0.", "0."),
            nothing_produced({a.first_year, a.second_year})},
           {"Onsite/onem_b.txt", "Production/prod_b.txt", 2,
            annual_text("2021", "10.", "0.", "0.") + annual_text("2022", "40.", "0.", "0."),
            nothing_produced({"2021", "2022"})}});
  ws.write("Processing/uncertainty.txt", "onsite co2 normal 0\n");
}

// All sub-projects together: a year's total sums the sub-projects that have it.
TEST(Trend, AllSubprojectsByYearText) {
  temp_workspace ws(false);
  write_two_co2_subprojects(ws, {"2020", "100.", "2021", "200."});
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "5"}).status, 0);
  const csv_table by_gas = read_table(ws.read("Report/uncertainty-trend.csv"));
  csv_table t = rows_of_gas(by_gas, "co2e");
  ASSERT_EQ(t.rows.size(), 4u);
  // Only CO2: its rows are those of CO2e.
  const csv_table co2 = rows_of_gas(by_gas, "co2");
  ASSERT_EQ(co2.rows.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    for (const char* c : {"year", "change_deterministic", "change_p50", "percent_p97.5"}) EXPECT_EQ(co2.get(i, c), t.get(i, c));
  EXPECT_EQ(t.get(1, "subproject"), "2");
  EXPECT_EQ(t.get(1, "base_year"), "2021");
  EXPECT_EQ(t.get(1, "change_mean"), "30");
  EXPECT_EQ(t.get(1, "percent_mean"), "300");
  // All: 2020 100, 2021 210, 2022 40.
  EXPECT_EQ(t.get(2, "year"), "2021");
  EXPECT_EQ(t.get(2, "change_deterministic"), "110");
  EXPECT_EQ(t.get(3, "year"), "2022");
  EXPECT_EQ(t.get(3, "change_p50"), "-60");
  EXPECT_EQ(t.get(3, "percent_deterministic"), "-60");
  // A base year that one sub-project lacks is refused; another works for both.
  auto r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "5", "--base-year", "2020"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "ghguncertainty: --base-year 2020: sub-project 2 (Production/prod_b.txt) has no year 2020\n");
  r = testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "5", "--base-year", "2021"});
  ASSERT_EQ(r.status, 0) << r.err;
  t = rows_of_gas(read_table(ws.read("Report/uncertainty-trend.csv")), "co2e");
  ASSERT_EQ(t.rows.size(), 2u);  // sub-project 1 has no year after 2021
  EXPECT_EQ(t.get(0, "subproject"), "2");
  EXPECT_EQ(t.get(1, "base_year"), "2021");
  EXPECT_EQ(t.get(1, "change_deterministic"), "-170");
  r = testsupport::run_program("ghguncertainty", ws.root(), {"--base-year", "20201"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "ghguncertainty: bad --base-year \"20201\": a year as the production files give it, such as 2015 "
                   "(ghguncertainty --help tells how to use it)\n");
}

// A sub-project whose years lie apart among all sub-projects' (2021 after
// 2022 there) has each year's totals added to its own year, in every draw
// as in the deterministic run.
TEST(Trend, AllSubprojectsYearsOutOfOrder) {
  temp_workspace ws(false);
  write_two_co2_subprojects(ws, {"2020", "100.", "2022", "300."});
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "5"}).status, 0);
  const csv_table by_gas = read_table(ws.read("Report/uncertainty-trend.csv"));
  for (const char* gas : {"co2e", "co2"}) {
    const csv_table t = rows_of_gas(by_gas, gas);
    ASSERT_EQ(t.rows.size(), 4u) << gas;  // each sub-project's second year, then all's 2022 and 2021
    // All: 2020 100, 2022 340, 2021 10.
    EXPECT_EQ(t.get(2, "year"), "2022") << gas;
    EXPECT_EQ(t.get(3, "year"), "2021") << gas;
    for (const char* c : {"change_deterministic", "change_p2.5", "change_p50", "change_p97.5"}) {
      EXPECT_EQ(t.get(2, c), "240") << gas << " " << c;
      EXPECT_EQ(t.get(3, c), "-90") << gas << " " << c;
    }
  }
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

// Hidden names in Report/ but the lock: temporaries, however they are named
// (unused where the tests that need it are skipped).
[[maybe_unused]] std::vector<std::string> temporaries_in(const temp_workspace& ws) {
  std::vector<std::string> hidden;
  for (const std::string& name : testsupport::names_in(ws.root() / "Report"))
    if (name.starts_with(".") && name != ".lock") hidden.push_back(name);
  return hidden;
}

// Under an address-space limit (`ulimit -v`) a run on many threads runs out
// at one place or another: in a worker thread's first allocation, in a
// thread's stack, in the C library's memory of a thread. Each limit of the
// sweep ends the run whole or with status 2 and the one line that names the
// limit, never an abort, and leaves no temporary in Report/.
TEST_F(ExampleWorkspace, OutOfMemoryOnManyThreadsIsStatusTwoNamingTheLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the address and thread sanitizers need more address space than the limit allows";
#else
  int out_of_memory = 0;
  for (rlim_t mib = 600; mib <= 1300; mib += 25) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    testsupport::child_process run("ghguncertainty", ws_.root(), ws_.root() / "err.txt",
                                   {.args = {"--draws", "100000", "--threads", "15"}, .memory_limit = mib << 20});
    const int status = run.wait();
    const std::string err = ws_.read("err.txt");
    ASSERT_TRUE(status == 0 || status == 2) << status << ": " << err;
    EXPECT_EQ(temporaries_in(ws_), std::vector<std::string>{});
    if (status == 0) continue;
    ++out_of_memory;
    EXPECT_TRUE(err.starts_with("ghguncertainty: ")) << err;
    EXPECT_NE(err.find("ulimit -v allows " + std::to_string(mib) + " MiB"), std::string::npos) << err;
    EXPECT_TRUE(err.ends_with("; nothing is wrong with the working directory)\n")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_GT(out_of_memory, 0);
#endif
}

// What a run killed outright left in Report/ is removed by the next run
// before its draws: also when that run cannot finish either.
TEST_F(ExampleWorkspace, WhatADeadRunLeftIsRemovedAlsoByARunThatFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the address and thread sanitizers need more address space than the limit allows";
#else
  {
    testsupport::child_process run("ghguncertainty", ws_.root(), ws_.root() / "err.txt",
                                   {.args = {"--draws", "1000000", "--threads", "2"}});
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!ws_.exists("Report") || temporaries_in(ws_).empty()) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    run.send(SIGKILL);
    ASSERT_EQ(run.wait(), 128 + SIGKILL);
  }
  ASSERT_FALSE(temporaries_in(ws_).empty());
  testsupport::child_process next("ghguncertainty", ws_.root(), ws_.root() / "err.txt",
                                  {.args = {"--draws", "1000000", "--threads", "1"}, .memory_limit = rlim_t{64} << 20});
  EXPECT_EQ(next.wait(), 2);
  EXPECT_TRUE(ws_.read("err.txt").starts_with("ghguncertainty: the run ran out of memory")) << ws_.read("err.txt");
  EXPECT_EQ(temporaries_in(ws_), std::vector<std::string>{});
#endif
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
  EXPECT_FALSE(parent.exists("ws/Report/uncertainty-trend.csv"));
}

const std::vector<std::string> in_ws{"ws"};
void nothing(const temp_workspace&) {}

// clang-format off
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
        failure_case{"impossible_correlations",
                     [](const temp_workspace& p) {
                       p.write("ws/Processing/uncertainty.txt",
                               "a: production oil normal 5\nb: production gas normal 5\nc: onsite co2 normal 5\n"
                               "correlate a b 0.8\ncorrelate b c 0.8\ncorrelate a c -0.8\n");
                     },
                     in_ws,
                     "ghguncertainty: ws/Processing/uncertainty.txt: line 6, column 1: the correlations of lines 4, 5 "
                     "and 6 cannot hold together: the matrix of their rank correlations is not positive "
                     "semi-definite, so no variables have them; weaken one of them\n"},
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
        // The lock is never a file of the run's data, and one that cannot be
        // used is found before the draws (the progress bar never starts).
        failure_case{"lock_is_a_hard_link_of_an_input",
                     [](const temp_workspace& p) {
                       p.make_dir("ws/Report");
                       fs::create_hard_link(p.root() / "ws/Production/prod_bakk.txt", p.root() / "ws/Report/.lock");
                     },
                     in_ws,
                     "ghguncertainty: ws/Report/.lock: the lock file has another name (a hard link to it): it must "
                     "be a file of its own (remove it and run again); nothing has been changed\n"},
        failure_case{"input_is_a_link_to_the_lock",
                     [](const temp_workspace& p) {
                       p.write("ws/Report/.lock", "4711\n");
                       fs::remove(p.root() / "ws/Production/prod_pwdr.txt");
                       fs::create_symlink("../Report/.lock", p.root() / "ws/Production/prod_pwdr.txt");
                     },
                     in_ws,
                     "ghguncertainty: ws/Production/prod_pwdr.txt: the production file of sub-project 3 is the lock "
                     "file Report/.lock, which a run that holds it writes its process number into: nothing has been "
                     "changed\n"},
        failure_case{"file_list_names_the_lock",
                     [](const temp_workspace& p) {
                       p.write("ws/Report/.lock", "4711\n");
                       std::string list = p.read("ws/Processing/project_areas.txt");
                       const std::string from = "Production/prod_bakk.txt";
                       list.replace(list.find(from), from.size(), "Report/.lock");
                       p.write("ws/Processing/project_areas.txt", list);
                     },
                     in_ws,
                     "ghguncertainty: ws/Report/.lock: the production file of sub-project 1 is the lock file "
                     "Report/.lock, which a run that holds it writes its process number into: nothing has been "
                     "changed\n"},
        failure_case{"lock_cannot_be_opened",
                     [](const temp_workspace& p) { p.make_dir("ws/Report/.lock"); },
                     {"ws", "--draws", "2000000", "--progress"},
                     "ghguncertainty: ws/Report/.lock: cannot open the lock file: Is a directory\n"},
        failure_case{"zero_draws", nothing, {"ws", "--draws", "0"},
                     "ghguncertainty: bad --draws \"0\": a whole number from 1 to 100000000 (ghguncertainty --help "
                     "tells how to use it)\n"},
        failure_case{"percentile_of_100", nothing, {"ws", "--percentiles", "5,100"},
                     "ghguncertainty: bad --percentiles \"5,100\": percentiles such as 5,95, each above 0 and below "
                     "100 (ghguncertainty --help tells how to use it)\n"},
        failure_case{"percentile_not_a_number", nothing, {"ws", "--percentiles", "5,,95"},
                     "ghguncertainty: bad --percentiles \"5,,95\": percentiles such as 5,95, each above 0 and below "
                     "100 (ghguncertainty --help tells how to use it)\n"},
        failure_case{"percentile_twice", nothing, {"ws", "--percentiles", "5,95,5.0"},
                     "ghguncertainty: bad --percentiles \"5,95,5.0\": \"5.0\" is asked twice (ghguncertainty --help "
                     "tells how to use it)\n"},
        failure_case{"unknown_option", nothing, {"--drawz=5", "ws"},
                     "ghguncertainty: unknown option \"--drawz=5\" (ghguncertainty --help tells how to use it)\n"},
        failure_case{"two_directories", nothing, {"ws", "ws"},
                     "ghguncertainty: one working directory at a time: \"ws\", then \"ws\" (ghguncertainty --help "
                     "tells how to use it)\n"}));
// clang-format on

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
  ws.copy_from(testsupport::example_dir());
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
  ws.copy_from(testsupport::example_dir());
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
