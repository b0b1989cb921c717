// ghgreport run as a program on real working directories: the example after
// ghgtally, hand-made stage files with values that are not numbers, and
// broken inputs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <cctype>
#include <future>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "example_workspace.hpp"
#include "fixtures.hpp"
#include "ghgreport/findings.hpp"
#include "ghgreport/metrics.hpp"
#include "lock_holder.hpp"
#include "report_checks.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using reportchecks::occurrences;
using testsupport::temp_workspace;

const std::string wrote_all =
    " Wrote Report/stages.csv\n Wrote Report/metrics.csv\n Wrote Report/findings.csv\n Wrote Report/index.html\n";

using testsupport::example;
using testsupport::stage_names;

reportchecks::csv_rows read_csv_file(const temp_workspace& ws) {
  std::string problem;
  auto rows = reportchecks::read_csv(ws.read("Report/stages.csv"), problem);
  EXPECT_TRUE(rows.has_value()) << problem;
  return rows.value_or(reportchecks::csv_rows{});
}

// The example workspace with ghgtally's stage files in it.
class ExampleWorkspace : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_.copy_from(testsupport::example_dir());
    const auto r = testsupport::run_program("ghgtally", ws_.root());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  testsupport::run_result report(const std::vector<std::string>& args = {}) const {
    return testsupport::run_program("ghgreport", ws_.root(), args);
  }
  temp_workspace ws_;
};

TEST_F(ExampleWorkspace, CsvReadBackEqualsTheStageFiles) {
  const auto r = report();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, wrote_all);
  EXPECT_EQ(r.err, "");

  // Expected rows straight from the stage files' columns.
  reportchecks::csv_rows expected{
      {"subproject", "tag", "production_file", "name", "stage", "year", "co2e_t", "co2_t", "ch4_t", "n2o_t"}};
  for (std::size_t k = 0; k < std::size(example); ++k) {
    for (const auto& [stage, tag] : stage_names) {
      const std::string file = std::string("Production/") + tag + "_" + example[k].name + ".txt";
      const auto lines = reportchecks::lines_of(ws_.read(file));
      ASSERT_EQ(lines.size(), example[k].years) << file;
      for (const auto& line : lines) {
        ASSERT_EQ(line.size(), 60u) << file;
        std::vector<std::string> row{std::to_string(k + 1), example[k].name, example[k].production, "", stage,
                                     line.substr(0, 4)};
        for (std::size_t g = 0; g < 4; ++g) row.push_back(reportchecks::trimmed(line.substr(4 + 14 * g, 14)));
        expected.push_back(row);
      }
    }
  }
  EXPECT_EQ(read_csv_file(ws_), expected);
}

TEST_F(ExampleWorkspace, PageIsWellFormedSelfContainedAndChartsEverySubproject) {
  ASSERT_EQ(report().status, 0);
  const std::string page = ws_.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  for (const char* outside :
       {"<script", "http:", "https:", "//", "src=", "<link", "@import", "url(", "<iframe"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;

  for (std::size_t k = 0; k < std::size(example); ++k) {
    SCOPED_TRACE(example[k].production);
    const std::string id = std::to_string(k + 1);
    const auto section = page.find("<section class=\"subproject\" id=\"subproject-" + id + "\">");
    ASSERT_NE(section, std::string::npos);
    const auto chart = page.find("<svg class=\"chart\" data-subproject=\"" + id + "\"", section);
    ASSERT_NE(chart, std::string::npos);
    const std::string svg = page.substr(chart, page.find("</svg>", chart) - chart);
    for (const char* series : {"upstream", "midstream", "downstream"}) {
      const auto at = svg.find(std::string("data-series=\"") + series + "\"");
      ASSERT_NE(at, std::string::npos) << series;
      const std::string path = svg.substr(at, svg.find("/>", at) - at);
      EXPECT_EQ(occurrences(path, "Z"), example[k].years) << series;  // a bar for every year
    }
    EXPECT_NE(svg.find("data-series=\"total\""), std::string::npos);
    EXPECT_EQ(svg.find("data-gap"), std::string::npos);
    EXPECT_NE(svg.find(">2015</text>"), std::string::npos);
    // The summary table links to the section and names the tag and the production file.
    EXPECT_NE(page.find("<a href=\"#subproject-" + id + "\">" + id + "</a></td><td rowspan=\"4\"><span class=\"tag\">" +
                        example[k].name + "</span> <code>" + example[k].production + "</code>"),
              std::string::npos);
  }
  // Whole-number printing makes the example's totals differ from their
  // stages by a unit here and there: said, not hidden. 2019 of Bakken:
  // 19,762,102 against 3,703,970 + 1,332,827 + 14,725,303.
  EXPECT_NE(page.find("<tr><td><code>2019</code></td><td>CO2e</td><td class=\"num\">19,762,102</td>"
                      "<td class=\"num\">19,762,100</td><td class=\"num\">+2</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("sums of the printed values"), std::string::npos);

  // The example's inputs check clean: no finding, no mark anywhere.
  EXPECT_EQ(ws_.read("Report/findings.csv"), "subproject,tag,production_file,name,code,severity,file,line,column,message\r\n");
  for (const char* mark : {"class=\"alarm\"", "data-mark", "class=\"stale\"", "incomplete", "-findings\""})
    EXPECT_EQ(page.find(mark), std::string::npos) << mark;
  // The metrics: what the choice does to the sum of all first, the full table
  // folded (closed) below it.
  const auto choice = page.find("<p>The choice of metric changes the total CO2e of all sub-projects by up to ");
  ASSERT_NE(choice, std::string::npos);
  // Its figures in Mt like the tables, the whole numbers on hover.
  EXPECT_NE(page.find(": from <span title=\"", choice), std::string::npos);
  EXPECT_NE(page.find(" Mt under AR4 100-year", choice), std::string::npos);
  EXPECT_LT(choice, page.find("<details class=\"metrics-table\"><summary>Every sub-project and stage under every "
                              "metric</summary><div class=\"wide\"><table class=\"summary metrics\">"));
  // Said near the top, before the headline; and the headline names the
  // years it sums, which differ here.
  const auto clean = page.find("<p class=\"clean\" id=\"inputs-clean\">The inputs were checked (ghgcheck's checks "
                               "for ghgtally) and found clean; every sub-project's results are complete and computed "
                               "from the inputs as they are now.</p>");
  ASSERT_NE(clean, std::string::npos);
  EXPECT_LT(clean, page.find("<section id=\"glance\">"));
  EXPECT_NE(page.find(" Mt CO2e</strong> over their years, which differ (bakk 2015\u20132026, perm 2015\u20132026, "
                      "pwdr 2015\u20132024): a sum of unlike periods, "),
            std::string::npos);
  EXPECT_NE(page.find("ghgcheck's checks find nothing to remark"), std::string::npos);
}

TEST_F(ExampleWorkspace, ReplacesOnlyItsOwnThreeFilesAndChangesNothingElse) {
  ws_.write("Report/stages.csv", "old\n");
  ws_.write("Report/notes.txt", "a modeller's own file\n");
  ws_.write("elsewhere.html", "not to be written through a link\n");
  fs::create_symlink("../elsewhere.html", ws_.root() / "Report/index.html");
  const auto before = reportchecks::snapshot(ws_.root());

  ASSERT_EQ(report().status, 0);
  const auto after = reportchecks::snapshot(ws_.root());
  EXPECT_EQ(reportchecks::outside_report(after), reportchecks::outside_report(before));
  EXPECT_EQ(ws_.read("Report/notes.txt"), "a modeller's own file\n");
  EXPECT_FALSE(fs::is_symlink(ws_.root() / "Report/index.html"));  // replaced, not followed
  EXPECT_NE(ws_.read("Report/stages.csv"), "old\n");
  std::vector<std::string> in_report;
  for (const auto& e : fs::directory_iterator(ws_.root() / "Report"))
    in_report.push_back(e.path().filename());
  std::sort(in_report.begin(), in_report.end());
  EXPECT_EQ(in_report,
            (std::vector<std::string>{".lock", "findings.csv", "ghgtally-manifest.txt", "index.html", "metrics.csv",
                                      "notes.txt", "stages.csv"}));  // no temporary left

  // The same report when the directory is named from elsewhere; the lines name it as given.
  const std::string csv = ws_.read("Report/stages.csv");
  const std::string name = ws_.root().filename();
  const auto r = testsupport::run_program("ghgreport", ws_.root().parent_path(), {name});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Wrote " + name + "/Report/stages.csv\n Wrote " + name + "/Report/metrics.csv\n Wrote " + name +
                       "/Report/findings.csv\n Wrote " + name + "/Report/index.html\n");
  EXPECT_EQ(ws_.read("Report/stages.csv"), csv);
}

// Report/ is one run's at a time: a run that finds another holding it waits,
// says so, and writes once the other has ended.
TEST_F(ExampleWorkspace, ARunWaitsForAnotherThatHoldsTheReportFolder) {
  ws_.make_dir("Report");
  testsupport::lock_holder other(ws_.root() / "Report/.lock");
  auto run = std::async(std::launch::async, [&] { return report(); });
  EXPECT_EQ(run.wait_for(std::chrono::milliseconds(1000)), std::future_status::timeout);
  EXPECT_FALSE(ws_.exists("Report/index.html"));
  other.release();
  const auto r = run.get();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Waiting for another run (process " + std::to_string(::getpid()) + ") to finish with Report\n" +
                       wrote_all);
  EXPECT_TRUE(ws_.exists("Report/index.html"));
}

// A run killed outright left temporaries beside the report's files: the next
// run removes those of its own files, and says so; a user's files of like
// names, and a link named like a temporary, stay.
TEST_F(ExampleWorkspace, WhatAKilledRunLeftBesideTheReportIsRemoved) {
  const std::string gone = std::to_string(testsupport::ended_process());
  const auto temporary = [&](std::string_view leaf, std::string_view end) {
    return "." + std::string(leaf) + ".ghgreport-" + gone + "-0123456789abcdef" + std::string(end);
  };
  ws_.write("Report/" + temporary("index.html", ".new"), "half a page");
  ws_.write("Report/" + temporary("stages.csv", ".old"), "an old CSV");
  ws_.write("Report/" + temporary("findings.csv", ".new"), "half a list");
  const std::string theirs = ".uncertainty.csv.ghguncertainty-" + gone + "-0123456789abcdef.new";
  ws_.write("Report/" + theirs, "ghguncertainty's");
  const std::vector<std::string> users{".index.html.backup", ".index.html.backup1", ".stages.csv.before",
                                       ".index.html.Ab12Cd"};
  for (const std::string& name : users) ws_.write("Report/" + name, "a user's " + name);
  ws_.write("notes.txt", "a user's notes");
  fs::create_symlink("../notes.txt", ws_.root() / "Report" / temporary("metrics.csv", ".new"));
  const auto r = report();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Removed 3 files left in Report by a run that was stopped: " + temporary("stages.csv", ".old") +
                       ", " + temporary("findings.csv", ".new") + ", " + temporary("index.html", ".new") + "\n" +
                       wrote_all);
  EXPECT_EQ(testsupport::names_in(ws_.root() / "Report"),
            (std::vector<std::string>{".index.html.Ab12Cd", ".index.html.backup", ".index.html.backup1", ".lock",
                                      temporary("metrics.csv", ".new"), ".stages.csv.before", theirs, "findings.csv",
                                      "ghgtally-manifest.txt", "index.html", "metrics.csv", "stages.csv"}));
  for (const std::string& name : users) EXPECT_EQ(ws_.read("Report/" + name), "a user's " + name);
  EXPECT_EQ(ws_.read("notes.txt"), "a user's notes");
}

// A report replacement killed outright between its renames left the journal
// and the old files' second names: the next run of any program (here
// ghgtally, which does not otherwise touch Report/) puts the old files back
// and says so; one whose journal says committed is completed.
TEST_F(ExampleWorkspace, AReplacementKilledBetweenItsRenamesIsSettledByTheNextRunOfAnyProgram) {
  ASSERT_EQ(report().status, 0);
  const std::string old_csv = ws_.read("Report/stages.csv");
  const std::string gone = std::to_string(testsupport::ended_process());
  const std::string mark = "ghgreport-" + gone + "-0123456789abcdef";
  // As the killed run left it: stages.csv new, its old file under a second
  // name; metrics.csv not yet renamed over.
  fs::create_hard_link(ws_.root() / "Report/stages.csv", ws_.root() / ("Report/.stages.csv." + mark + ".old"));
  ws_.write("Report/.new-stages", "new stages\n");
  fs::rename(ws_.root() / "Report/.new-stages", ws_.root() / "Report/stages.csv");
  ws_.write("Report/.metrics.csv." + mark + ".new", "new metrics\n");
  struct stat fresh {};
  ASSERT_EQ(::stat((ws_.root() / "Report/stages.csv").c_str(), &fresh), 0);
  struct stat metrics_new {};
  ASSERT_EQ(::stat((ws_.root() / ("Report/.metrics.csv." + mark + ".new")).c_str(), &metrics_new), 0);
  const auto line = [&](const char* target, const struct stat& s, const char* kept, const char* temporary) {
    return std::string("file\t") + target + "\t" + temporary + "\t" + kept + "\t1\t" + std::to_string(s.st_dev) +
           "\t" + std::to_string(s.st_ino) + "\n";
  };
  const std::string journal = "ghgmodel replacement journal 1\n" +
                              line("Report/stages.csv", fresh, ("Report/.stages.csv." + mark + ".old").c_str(),
                                   ("Report/.stages.csv." + mark + ".new").c_str()) +
                              line("Report/metrics.csv", metrics_new, "",
                                   ("Report/.metrics.csv." + mark + ".new").c_str());
  ws_.write("Report/." + mark + ".journal", journal);
  const auto r = testsupport::run_program("ghgtally", ws_.root());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "ghgtally: Rolled back the replacement of 2 files that a run stopped outright (process " + gone +
                       ") had begun: Report/stages.csv, Report/metrics.csv are as they were\n");
  EXPECT_EQ(ws_.read("Report/stages.csv"), old_csv);
  EXPECT_EQ(testsupport::names_in(ws_.root() / "Report"),
            (std::vector<std::string>{".lock", "findings.csv", "ghgtally-manifest.txt", "index.html", "metrics.csv",
                                      "stages.csv"}));

  // Committed: the new files stay, the second names go.
  fs::create_hard_link(ws_.root() / "Report/stages.csv", ws_.root() / ("Report/.metrics.csv." + mark + ".old"));
  ASSERT_EQ(::stat((ws_.root() / "Report/metrics.csv").c_str(), &fresh), 0);
  ws_.write("Report/." + mark + ".journal",
            "ghgmodel replacement journal 1\n" +
                line("Report/metrics.csv", fresh, ("Report/.metrics.csv." + mark + ".old").c_str(),
                     ("Report/.metrics.csv." + mark + ".new").c_str()) +
                "committed\n");
  const auto again = report();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "ghgreport: Completed the replacement of 1 file that a run stopped outright (process " + gone +
                           ") had begun: Report/metrics.csv is new\n");
  EXPECT_EQ(testsupport::names_in(ws_.root() / "Report"),
            (std::vector<std::string>{".lock", "findings.csv", "ghgtally-manifest.txt", "index.html", "metrics.csv",
                                      "stages.csv"}));

  // The Python package's replacement of a hand-written file, in Processing/,
  // is settled the same way (here by ghgcheck).
  const std::string py = "ghgmodel-" + gone + "-0123456789abcdef";
  const std::string old_groups = ws_.read("Processing/uncertainty.txt");
  const std::string kept = "Processing/.uncertainty.txt." + py + ".old";
  fs::create_hard_link(ws_.root() / "Processing/uncertainty.txt", ws_.root() / kept);
  ws_.write("Processing/.new-groups", "oil production normal 1\n");
  fs::rename(ws_.root() / "Processing/.new-groups", ws_.root() / "Processing/uncertainty.txt");
  ASSERT_EQ(::stat((ws_.root() / "Processing/uncertainty.txt").c_str(), &fresh), 0);
  ws_.write("Processing/." + py + ".journal",
            "ghgmodel replacement journal 1\n" +
                line("Processing/uncertainty.txt", fresh, kept.c_str(),
                     ("Processing/.uncertainty.txt." + py + ".new").c_str()));
  const auto check = testsupport::run_program("ghgcheck", ws_.root());
  EXPECT_TRUE(check.err.starts_with("ghgcheck: Rolled back the replacement of 1 file that a run stopped outright "
                                    "(process " +
                                    gone + ") had begun: Processing/uncertainty.txt is as it was\n"))
      << check.err;
  EXPECT_EQ(ws_.read("Processing/uncertainty.txt"), old_groups);
  for (const std::string& name : testsupport::names_in(ws_.root() / "Processing"))
    EXPECT_FALSE(name.starts_with(".")) << name;
}

// The lock of Report/ is never a file of the run's data: a lock that is a
// link, or has another name, or a file of the run that leads to the lock,
// is refused (status 2) before anything is written, and every file stays
// as it was, the lock's own bytes included.
struct lock_case {
  const char* name;
  std::function<void(const temp_workspace&)> damage;
  const char* last_line;  // of standard error
};

void PrintTo(const lock_case& c, std::ostream* os) { *os << c.name; }

std::map<std::string, std::string> regular_files(const temp_workspace& ws) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(ws.root()))
    if (fs::is_regular_file(e.symlink_status())) files[e.path().string()] = temp_workspace::read_file(e.path());
  return files;
}

const std::string another_name =
    "ghgreport: Report/.lock: the lock file has another name (a hard link to it): it must be a file of its own "
    "(remove it and run again); nothing has been changed\n";

const lock_case lock_cases[] = {
    {"HardLinkOfAProductionFile",
     [](auto& ws) { fs::create_hard_link(ws.root() / "Production/prod_bakk.txt", ws.root() / "Report/.lock"); },
     another_name.c_str()},
    {"HardLinkOfTheAcceptanceFile",
     [](auto& ws) {
       ws.write("Processing/accepted_findings.txt", "# nothing accepted yet\n");
       fs::create_hard_link(ws.root() / "Processing/accepted_findings.txt", ws.root() / "Report/.lock");
     },
     another_name.c_str()},
    {"HardLinkOfTheYearCounts",
     [](auto& ws) { fs::create_hard_link(ws.root() / "Processing/numyears.txt", ws.root() / "Report/.lock"); },
     another_name.c_str()},
    {"SymbolicLinkToAStageFile",
     [](auto& ws) { fs::create_symlink("../Production/totl_bakk.txt", ws.root() / "Report/.lock"); },
     "ghgreport: Report/.lock: the lock file is a symbolic link: it must be a file of its own (remove it and run "
     "again); nothing has been changed\n"},
    {"StageFileLinkedToTheLock",
     [](auto& ws) {
       ws.write("Report/.lock", "4711\n");
       fs::rename(ws.root() / "Production/upst_perm.txt", ws.root() / "Report/.lock");
       fs::create_symlink("../Report/.lock", ws.root() / "Production/upst_perm.txt");
     },
     "ghgreport: Production/upst_perm.txt: the upstream stage file of sub-project 2 is the lock file Report/.lock, "
     "which a run that holds it writes its process number into: nothing has been changed\n"},
};

class ReportLockIsNeverData : public ::testing::TestWithParam<lock_case> {};

TEST_P(ReportLockIsNeverData, RefusedWithEveryFileAsItWas) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ws.make_dir("Report");
  fs::remove(ws.root() / "Report/.lock");  // the one ghgtally's run left, made anew by each case
  GetParam().damage(ws);
  const auto before = regular_files(ws);
  const auto r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.ends_with(GetParam().last_line)) << r.err;
  EXPECT_EQ(regular_files(ws), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportLockIsNeverData, ::testing::ValuesIn(lock_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// Standard output is never a file that a program reads: each program
// refuses it (status 2) before its first console line, and the file is as
// it was.
struct console_case {
  const char* program;
  const char* file;
  const char* message;  // without "PROGRAM: FILE: "
};

void PrintTo(const console_case& c, std::ostream* os) { *os << c.program << " >> " << c.file; }

const console_case console_cases[] = {
    {"ghgtally", "Processing/accepted_findings.txt",
     "the acceptance file, which ghgcheck reads, is also standard output"},
    {"fuelswap", "Processing/accepted_findings.txt",
     "the acceptance file, which ghgcheck reads, is also standard output"},
    {"ghgcheck", "Processing/accepted_findings.txt",
     "the acceptance file, which this run reads, is also standard output"},
    {"ghgreport", "Processing/accepted_findings.txt",
     "the acceptance file, which ghgcheck reads, is also standard output"},
    {"ghgreport", "Processing/uncertainty.txt",
     "the uncertainty group file, which ghguncertainty reads, is also standard output"},
    {"ghgreport", "Production/totl_pwdr.txt",
     "the total stage file of sub-project 3, which this run reads, is also standard output"},
    {"ghgreport", "Report/uncertainty.csv", "the uncertainty results, which this run reads, is also standard output"},
    {"ghguncertainty", "Processing/uncertainty.txt",
     "the uncertainty group file, which this run reads, is also standard output"},
    {"ghguncertainty", "Report/.lock",
     "the lock file of the report folder, which ghgreport reads, is also standard output"},
    {"ghgcheck", "Production/prod_perm.txt",
     "the production file of sub-project 2, which ghgtally reads, is also standard output"},
};

class StandardOutputNeverAnInput : public ::testing::TestWithParam<console_case> {};

TEST_P(StandardOutputNeverAnInput, RefusedBeforeTheFirstConsoleLine) {
  const console_case& c = GetParam();
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ws.make_dir("Input/Substitutes");
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "10"}).status, 0);
  ws.write("Processing/accepted_findings.txt", "# nothing accepted yet\n");
  const auto before = regular_files(ws);
  const auto r = testsupport::run_program(c.program, ws.root(), {}, " >>" + std::string(c.file));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string(c.program) + ": " + c.file + ": " + c.message +
                       ": the console lines would be written into it; nothing has been written\n");
  EXPECT_EQ(regular_files(ws), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardOutputNeverAnInput, ::testing::ValuesIn(console_cases),
                         [](const auto& p) {
                           std::string name = std::string(p.param.program) + "_" + p.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Values that are not numbers, user text that needs quoting and escaping,
// and a sub-project without years, in stage files written by hand.
TEST(HandMadeStageFiles, TextsKeptInCsvEscapedInThePageAndMarkedAsNotNumbers) {
  temp_workspace ws;
  const std::string odd_name = "q\"c,&<>/prod_x.txt";
  fixtures::write_control_files(ws, {odd_name, "Production/prod_none.txt"}, {3, 0});
  const std::array<std::vector<fixtures::row>, 4> rows{{
      {{"2015", {"448.", "100.", "2.", "1."}},
       {"<i>,", {"**************", "**************", "5.", "1."}},
       {"\"&\"'", {"NaN", "1.", "NaN", "0."}}},
      {{"2015", {"148.", "50.", "2.", "0."}},
       {"<i>,", {"20.", "20.", "0.", "0."}},
       {"\"&\"'", {"1.", "1.", "0.", "0."}}},
      {{"2015", {"0.", "0.", "0.", "0."}},
       {"<i>,", {"-0.", "0.", "0.", "-0."}},
       {"\"&\"'", {"12x4.", "0.", "0.", "0."}}},
      {{"2015", {"300.", "50.", "0.", "1."}},
       {"<i>,", {"-Infinity", "**************", "5.", "1."}},
       {"\"&\"'", {"0.", "0.", "0.", "0."}}},
  }};
  fixtures::write_stage_files(ws, odd_name, rows);
  fixtures::write_stage_files(ws, "Production/prod_none.txt", {});

  // The odd name draws findings of its own lines of project_areas.txt: the
  // page is written, with marks.
  const auto r = testsupport::run_program("ghgreport", ws.root());
  ASSERT_EQ(r.status, 1) << r.err;
  std::string problem;
  const auto findings = reportchecks::read_csv(ws.read("Report/findings.csv"), problem);
  ASSERT_TRUE(findings.has_value()) << problem;
  ASSERT_EQ(findings->size(), 3u);
  EXPECT_EQ((*findings)[0], (std::vector<std::string>{"subproject", "tag", "production_file", "name", "code", "severity",
                                                      "file", "line", "column", "message"}));
  for (std::size_t k = 1; k < findings->size(); ++k) {
    const auto whole = (*findings)[k];
    ASSERT_EQ(whole.size(), 10u);
    const std::vector<std::string> f(whole.begin() + 4, whole.end());
    EXPECT_EQ(f[2], "Processing/project_areas.txt");
    EXPECT_NE(f[5].find("\"" + odd_name + "\""), std::string::npos) << f[5];  // quoted in the CSV, read back whole
  }
  EXPECT_EQ((std::pair{(*findings)[1][7], (*findings)[2][7]}), (std::pair<std::string, std::string>{"1", "3"}));
  // Lines 1 and 3 of the list are sub-project 1's own: its key, the odd name whole.
  for (std::size_t k = 1; k < 3; ++k)
    EXPECT_EQ(std::vector<std::string>((*findings)[k].begin(), (*findings)[k].begin() + 4),
              (std::vector<std::string>{"1", "x", odd_name, ""}));

  reportchecks::csv_rows expected{
      {"subproject", "tag", "production_file", "name", "stage", "year", "co2e_t", "co2_t", "ch4_t", "n2o_t"}};
  for (std::size_t s = 0; s < 4; ++s) {
    for (const auto& row : rows[s]) {
      std::vector<std::string> fields{"1", "x", odd_name, "", stage_names[s].first, std::string(row.year)};
      for (const auto v : row.values) fields.emplace_back(v);
      expected.push_back(fields);
    }
  }
  EXPECT_EQ(read_csv_file(ws), expected);

  const std::string page = ws.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  EXPECT_EQ(page.find("<i>,"), std::string::npos);
  EXPECT_NE(page.find("<code>q&quot;c,&amp;&lt;&gt;/prod_x.txt</code>"), std::string::npos);
  EXPECT_NE(
      page.find("<td><code>&lt;i&gt;,</code></td><td>total</td><td>CO2e</td><td><code>**************</code>"
                "</td><td>too large for its field (asterisks)</td>"),
      std::string::npos);
  EXPECT_NE(page.find("<td><code>&quot;&amp;&quot;&#39;</code></td><td>total</td><td>CH4</td>"
                      "<td><code>NaN</code></td><td>not a number (NaN)</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>downstream</td><td>CO2e</td><td><code>-Infinity</code></td><td>infinite</td>"),
            std::string::npos);
  EXPECT_NE(
      page.find(
          "<td>midstream</td><td>CO2e</td><td><code>12x4.</code></td><td>not readable as a number</td>"),
      std::string::npos);
  // Total CO2e: 448 counted, the asterisks and NaN left out.
  EXPECT_NE(
      page.find("<td class=\"num\"><span title=\"448 t\">0.000448</span><span class=\"left-out\">2 years not a number, left out</span></td>"),
      std::string::npos);
  const auto chart = page.find("data-subproject=\"1\"");
  const std::string svg = page.substr(chart, page.find("</svg>", chart) - chart);
  EXPECT_EQ(occurrences(svg, "<rect data-gap"), 2u);
  EXPECT_NE(page.find("No years: numyears is zero or less"), std::string::npos);
  // The findings are the first sub-project's, listed in its section, escaped.
  EXPECT_NE(page.find("<div class=\"note warning\" id=\"subproject-1-findings\">"), std::string::npos);
  EXPECT_EQ(page.find("subproject-2-findings"), std::string::npos);
  EXPECT_NE(page.find("production file name &quot;q&quot;c,&amp;&lt;&gt;/prod_x.txt&quot;"), std::string::npos);
}

TEST(HandMadeStageFiles, OddCountIsReadAsGhgtallyReadsItWithAWarning) {
  temp_workspace ws;
  ws.write("Processing/fuel_parameters.txt", " 5\n 5\n 4\n 1\n");
  ws.write("Processing/project_areas.txt", "Onsite/onem_a.txt\nProduction/prod_a.txt\n");
  ws.write("Processing/numyears.txt", "1\n");
  // The other inputs, there and older than the stage files.
  for (const char* input : {"Processing/overall_parameters.txt", "Processing/consemis_oils.txt",
                            "Processing/consemis_ngas.txt", "Processing/consemis_coal.txt", "Onsite/onem_a.txt",
                            "Production/prod_a.txt"})
    ws.write(input, "");
  const fixtures::row r{"2015", {"1.", "1.", "0.", "0."}};
  fixtures::write_stage_files(ws, "Production/prod_a.txt", {{{r}, {r}, {r}, {r}}});
  // The inputs are empty files: the checks find errors in them, so the
  // page has marks.
  const auto result = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, wrote_all);
  EXPECT_TRUE(result.err.starts_with(
      "ghgreport: warning: Processing/fuel_parameters.txt: record 4: an odd number of file names; "
      "production and onsite-emission files are not equal in number, and 1 sub-projects were read as "
      "ghgtally reads them\nghgreport: warning: the inputs have "))
      << result.err;
  EXPECT_NE(ws.read("Report/index.html").find("gives an odd number of file names (1)"), std::string::npos);
}

// A workspace that ghgreport must refuse with status 2: one line on
// standard error naming the file, the record and the cause, and no Report/.
TEST(BrokenInputs, MissingOrUnreadableControlFilesAreStatusTwoAndNothingWritten) {
  const struct {
    const char* what;
    bool run_ghgtally;
    std::function<void(const temp_workspace&)> damage;
    const char* message;       // after "ghgreport: "
    bool by_argument = false;  // name the directory on the command line
  } cases[] = {
      {"ghgtally not run", false, [](const temp_workspace&) {},
       "Production/totl_bakk.txt: cannot open for reading: No such file or directory (ghgtally writes this "
       "file: run it, or see whether it stopped early; ghgcheck tells why)"},
      {"the last record cut short, as a killed run leaves it", true,
       [](const temp_workspace& ws) {
         const std::string whole = ws.read("Production/totl_bakk.txt");
         ws.write("Production/totl_bakk.txt", whole.substr(0, whole.size() - 61 + 29));
       },
       "Production/totl_bakk.txt: record 12: cut short: 29 columns where (A4,F14.0,F14.0,F14.0,F14.0) has 60"},
      {"no fuel parameters", true,
       [](const temp_workspace& ws) { fs::remove(ws.root() / "Processing/fuel_parameters.txt"); },
       "Processing/fuel_parameters.txt: cannot open for reading: No such file or directory"},
      {"project areas short", true,
       [](const temp_workspace& ws) { ws.write("Processing/project_areas.txt", "Onsite/onem_bakk.txt\n"); },
       "Processing/project_areas.txt: record 2: missing: Processing/fuel_parameters.txt line 4 asks for 6 names; "
       "the file has 1"},
      {"year count not a number", true,
       [](const temp_workspace& ws) { ws.write("Processing/numyears.txt", " 12\n1x\n 10\n"); },
       "Processing/numyears.txt: record 2, columns 1-3 (number of years): \"1x\" is not a whole number (I3 in "
       "(i3))"},
      {"a stage file is a folder", true,
       [](const temp_workspace& ws) {
         fs::remove(ws.root() / "Production/upst_perm.txt");
         ws.make_dir("Production/upst_perm.txt");
       },
       "Production/upst_perm.txt: cannot open for reading: Is a directory"},
      {"named from elsewhere", false, [](const temp_workspace&) {},
       "/Production/totl_bakk.txt: cannot open for reading: No such file or directory (ghgtally writes this "
       "file: run it, or see whether it stopped early; ghgcheck tells why)",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_workspace ws;
    ws.copy_from(testsupport::example_dir());
    if (c.run_ghgtally) {
      ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
    }
    c.damage(ws);
    const std::string name = ws.root().filename();
    const auto r = c.by_argument ? testsupport::run_program("ghgreport", ws.root().parent_path(), {name})
                                 : testsupport::run_program("ghgreport", ws.root());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ghgreport: " + (c.by_argument ? name : std::string()) + c.message + "\n");
    // Nothing but what ghgtally keeps there.
    for (const char* file : {"stages.csv", "metrics.csv", "findings.csv", "index.html"})
      EXPECT_FALSE(ws.exists(std::string("Report/") + file)) << file;
  }
}

// A run that stopped leaves a sub-project's stage files with fewer years
// than numyears.txt asks, or none: the report is written all the same, that
// sub-project marked and not summed, the others as usual, status 1.
TEST(IncompleteResults, ASubprojectWithFewerYearsIsMarkedAndNotSummed) {
  const struct {
    const char* what;
    std::function<void(const temp_workspace&)> damage;
    int incomplete;    // the sub-project
    const char* mark;  // its words
  } cases[] = {
      {"every stage file cut after 4 years",
       [](const temp_workspace& ws) {
         for (const char* tag : {"totl", "upst", "mdst", "dnst"}) {
           const std::string file = std::string("Production/") + tag + "_pwdr.txt";
           const auto lines = reportchecks::lines_of(ws.read(file));
           std::string four;
           for (std::size_t i = 0; i < 4; ++i) four += lines[i] + "\n";
           ws.write(file, four);
         }
       },
       3, "incomplete: 4 of 10 years, run ghgtally again"},
      {"one stage file short (the run stopped inside a year)",
       [](const temp_workspace& ws) {
         const auto lines = reportchecks::lines_of(ws.read("Production/dnst_pwdr.txt"));
         std::string nine;
         for (std::size_t i = 0; i < 9; ++i) nine += lines[i] + "\n";
         ws.write("Production/dnst_pwdr.txt", nine);
       },
       3, "incomplete: 9 of 10 years, run ghgtally again"},
      {"the stage files of a sub-project not there (the run stopped before it)",
       [](const temp_workspace& ws) {
         for (const char* tag : {"totl", "upst", "mdst", "dnst"})
           fs::remove(ws.root() / (std::string("Production/") + tag + "_perm.txt"));
       },
       2, "incomplete: 0 of 12 years, run ghgtally again"},
      {"one stage file not there",
       [](const temp_workspace& ws) { fs::remove(ws.root() / "Production/mdst_perm.txt"); },
       2, "incomplete: 0 of 12 years, run ghgtally again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_workspace ws;
    ws.copy_from(testsupport::source_dir() / "examples/workspace");
    ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
    const std::string clean_page = (testsupport::run_program("ghgreport", ws.root()), ws.read("Report/index.html"));
    c.damage(ws);
    const auto r = testsupport::run_program("ghgreport", ws.root());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, wrote_all);
    const std::string k = std::to_string(c.incomplete);
    EXPECT_EQ(r.err, "ghgreport: warning: sub-project " + k + " (" + example[c.incomplete - 1].production +
                         "): " + c.mark + "\n");
    const std::string page = ws.read("Report/index.html");
    EXPECT_EQ(reportchecks::xml_problem(page), "");
    EXPECT_NE(page.find("<div class=\"alarm\" id=\"incomplete\"><p><strong>Some results are incomplete."),
              std::string::npos);
    // Marked in the summary table, the metrics table, the section and the chart.
    EXPECT_EQ(occurrences(page, std::string("<span class=\"stale\">") + c.mark + "</span>"), 2u);
    const auto section = page.find("id=\"subproject-" + k + "\"");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(page.find(std::string("<strong>") + c.mark + "</strong>", section), std::string::npos);
    const auto chart = page.find("<svg class=\"chart\" data-subproject=\"" + k + "\"");
    const std::string svg = page.substr(chart, page.find("</svg>", chart) - chart);
    EXPECT_NE(svg.find("<g data-mark=\"\">"), std::string::npos);
    // ... and in the chart at the top, with no bar; no sum of all is given there.
    const std::string row = reportchecks::overview_row(page, c.incomplete);
    EXPECT_NE(row.find("<g data-mark=\"\">"), std::string::npos);
    EXPECT_EQ(row.find("data-series"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"headline\">No sum of all sub-projects is given: the results of sub-project <a "
                        "href=\"#subproject-" +
                        k + "\">" + k + "</a> are incomplete"),
              std::string::npos);
    for (int other = 1; other <= 3; ++other) {
      if (other == c.incomplete) continue;
      EXPECT_EQ(reportchecks::overview_row(page, other).find("data-mark"), std::string::npos) << other;
    }
    // No sum of its years, nor of all sub-projects, passes for a total: 4
    // gases x 4 stages in the summary, each metric x 4 stages and the row of
    // all sub-projects in the metrics table.
    EXPECT_EQ(occurrences(page, "not summed: incomplete"), 16u + 5u * ghgreport::metric_count);
    EXPECT_EQ(page.find("The choice of metric changes the total"), std::string::npos);
    // The other sub-projects as before: their sums are on the page as in the clean one.
    for (std::size_t other = 1; other <= std::size(example); ++other) {
      if (static_cast<int>(other) == c.incomplete) continue;
      const std::string marker = "Sub-project " + std::to_string(other) + ": ";
      const auto at = clean_page.find(marker);
      const auto total = clean_page.find("Total CO2e over the years: ", at);
      const std::string sentence = clean_page.substr(total, clean_page.find('.', total) - total);
      EXPECT_NE(page.find(sentence, page.find(marker)), std::string::npos) << sentence;
    }
  }
}

// An acceptance file of many lines that are none: the page lists at most
// so many findings in a table and counts the rest, and findings.csv has
// them all.
TEST(ManyFindings, ThePageListsSomeAndCountsTheRestFindingsCsvHasAll) {
  temp_workspace ws;
  ws.copy_from(testsupport::source_dir() / "examples/workspace");
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  const std::size_t lines = ghgreport::most_findings_listed + 57;
  std::string garbage;
  for (std::size_t i = 0; i < lines; ++i) garbage += "zz" + std::to_string(i) + "\n";
  ws.write("Processing/accepted_findings.txt", garbage);
  const auto r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ghgreport: warning: the inputs have " + std::to_string(lines) +
                       " warnings, marked on the page and listed in Report/findings.csv (ghgcheck --program ghgtally "
                       "tells the same)\n");
  EXPECT_EQ(reportchecks::lines_of(ws.read("Report/findings.csv")).size(), lines + 1);
  const std::string page = ws.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  const std::string section = page.substr(page.find("<section id=\"findings\">"));
  EXPECT_EQ(reportchecks::occurrences(section, "<tr><td class=\"warning\">"), ghgreport::most_findings_listed);
  EXPECT_NE(section.find("<p>The table shows 200 of these 257 findings, the errors first, then the warnings, then "
                         "the accepted findings. The other 57 (57 warnings) are listed in <code>findings.csv</code> "
                         "beside this page, with every other finding.</p>"),
            std::string::npos);
  // The first lines' findings are shown, the last ones' not.
  EXPECT_NE(section.find("Processing/accepted_findings.txt:200:"), std::string::npos);
  EXPECT_EQ(section.find("Processing/accepted_findings.txt:201:"), std::string::npos);
}

// A hundred thousand such lines: the memory of the run stays a small
// multiple of the findings' own (it took twice this limit when the page
// listed every one and their texts were held twice over).
TEST(ManyFindings, AHundredThousandRunWithinALimitOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#else
  temp_workspace ws(false);
  ws.copy_from(testsupport::source_dir() / "examples/workspace");
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  std::string garbage;
  for (int i = 0; i < 100000; ++i) garbage += "zz" + std::to_string(i) + "\n";
  ws.write("Processing/accepted_findings.txt", garbage);
  testsupport::child_process run("ghgreport", ws.root(), ws.root() / "err.txt", {.memory_limit = rlim_t{120} << 20});
  EXPECT_EQ(run.wait(), 1) << ws.read("err.txt");
  EXPECT_EQ(reportchecks::lines_of(ws.read("Report/findings.csv")).size(), 100001u);
  EXPECT_LT(fs::file_size(ws.root() / "Report/index.html"), std::uintmax_t{1} << 20);
#endif
}

// ghgtally itself stopped by a record it cannot read, in a fresh copy: the
// sub-project it stopped in holds the years before it, the one after it
// none, and the checks name the record, which the mark says to fix (running
// ghgtally again would stop there again). Its run manifest says it did not
// finish, so the dates decide, and the page says so.
TEST(IncompleteResults, AStoppedRunIsReportedWithMarks) {
  temp_workspace ws;
  ws.copy_from(testsupport::source_dir() / "examples/workspace");
  std::string perm = ws.read("Production/prod_perm.txt");
  perm.replace(perm.find("2019    84200000."), 17, "2019    842OOOOO.");
  ws.write("Production/prod_perm.txt", perm);
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 2);
  const auto r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, wrote_all);
  EXPECT_EQ(r.err,
            "ghgreport: warning: sub-project 2 (Production/prod_perm.txt): incomplete: 4 of 12 years, fix the input "
            "(Production/prod_perm.txt:5) and run ghgtally again\n"
            "ghgreport: warning: sub-project 3 (Production/prod_pwdr.txt): incomplete: 0 of 10 years, run ghgtally "
            "again\n"
            "ghgreport: warning: the inputs have 1 error, marked on the page and listed in Report/findings.csv "
            "(ghgcheck --program ghgtally tells the same)\n");
  EXPECT_NE(ws.read("Report/ghgtally-manifest.txt").find("\nstate running\n"), std::string::npos);
  const auto findings = reportchecks::lines_of(ws.read("Report/findings.csv"));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_NE(findings[1].find(",error,Production/prod_perm.txt,5,5,\"oil produced: "), std::string::npos)
      << findings[1];  // after its code
  const std::string page = ws.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  EXPECT_NE(page.find("Do not rely on these figures yet: the input files have 1 error."), std::string::npos);
  EXPECT_NE(page.find("<a class=\"stale\" href=\"#subproject-2-findings\">inputs: 1 error</a>"), std::string::npos);
  EXPECT_NE(page.find("<strong>incomplete: 4 of 12 years, fix the input (Production/prod_perm.txt:5) and run ghgtally "
                      "again</strong>"),
            std::string::npos);
  EXPECT_NE(page.find("The record of what ghgtally read cannot be used (Report/ghgtally-manifest.txt: the last "
                      "ghgtally run did not finish), so whether the results are current is judged by the files' "
                      "dates"),
            std::string::npos);
  // Sub-project 1's bar stands unmarked at the top; 2's says why it is marked.
  EXPECT_EQ(reportchecks::overview_row(page, 1).find("data-mark"), std::string::npos);
  EXPECT_NE(reportchecks::overview_row(page, 1).find("data-series=\"total\""), std::string::npos);
  EXPECT_NE(reportchecks::overview_row(page, 2).find(">Incomplete: 4 of 12 years; inputs: 1 error</text>"),
            std::string::npos);
  EXPECT_EQ(page.find("subproject-1-findings"), std::string::npos);
  EXPECT_NE(page.find("No years: the stage files hold none of the years numyears.txt asks."), std::string::npos);
  // Sub-project 1 is complete: its sums stand, its rows are all in the CSV.
  EXPECT_NE(page.find("Total CO2e over the years: "), std::string::npos);
  std::string problem;
  const auto rows = reportchecks::read_csv(ws.read("Report/stages.csv"), problem);
  ASSERT_TRUE(rows.has_value()) << problem;
  EXPECT_EQ(rows->size(), 1 + 4 * (12 + 4));
}

// A warning accepted in Processing/accepted_findings.txt is a note with its
// reason and marks nothing; an error cannot be accepted, and the entry that
// tries is about the acceptances, not about any sub-project's figures.
TEST(AcceptedFindings, AreNotesThatMarkNothingAndAnErrorStaysOne) {
  temp_workspace ws;
  ws.copy_from(testsupport::source_dir() / "examples/workspace");
  std::string onsite = ws.read("Onsite/onem_bakk.txt");
  onsite.replace(onsite.find("2017"), 4, "2018");
  ws.write("Onsite/onem_bakk.txt", onsite);
  ws.write("Processing/accepted_findings.txt", "GC405 Onsite/onem_bakk.txt:3 the onsite log starts a year late\n");
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  auto r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto findings = reportchecks::lines_of(ws.read("Report/findings.csv"));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_TRUE(findings[1].starts_with("1,bakk,Production/prod_bakk.txt,,GC405,note,Onsite/onem_bakk.txt,3,1,\"year \"\"2018\"\" differs")) << findings[1];
  EXPECT_TRUE(findings[1].ends_with(" (accepted: the onsite log starts a year late)\"\r")) << findings[1];
  std::string page = ws.read("Report/index.html");
  EXPECT_EQ(page.find("class=\"alarm\""), std::string::npos);
  EXPECT_EQ(page.find("inputs: "), std::string::npos);
  EXPECT_EQ(page.find("data-mark"), std::string::npos);
  EXPECT_NE(page.find("found clean, apart from 1 accepted finding (<a href=\"#findings\">listed below</a>)"),
            std::string::npos);
  const auto note = page.find("<div class=\"note\" id=\"subproject-1-findings\">");
  ASSERT_NE(note, std::string::npos);
  EXPECT_NE(page.find("<td class=\"note\">note (accepted)</td><td><code>GC405</code></td>", note), std::string::npos);
  EXPECT_NE(page.find("<br/>Accepted: the onsite log starts a year late</td>", note), std::string::npos);

  // A line of sub-project 2 shifted so that it reads as another number: an
  // error, accepted or not.
  std::string production = ws.read("Production/prod_perm.txt");
  production.insert(production.find("2019"), " ");
  ws.write("Production/prod_perm.txt", production);
  ws.write("Processing/accepted_findings.txt", ws.read("Processing/accepted_findings.txt") +
                                                   "GC202 Production/prod_perm.txt:5 we mean it\n");
  r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 1);
  findings = reportchecks::lines_of(ws.read("Report/findings.csv"));
  EXPECT_NE(std::find_if(findings.begin(), findings.end(),
                         [](const std::string& f) { return f.starts_with("2,perm,Production/prod_perm.txt,,GC202,error,Production/prod_perm.txt,5,"); }),
            findings.end());
  EXPECT_NE(std::find_if(findings.begin(), findings.end(),
                         [](const std::string& f) {
                           return f.starts_with(",,,,GC602,warning,Processing/accepted_findings.txt,2,");
                         }),
            findings.end());
  page = ws.read("Report/index.html");
  EXPECT_NE(page.find("Do not rely on these figures yet"), std::string::npos);
  EXPECT_NE(page.find("<a class=\"stale\" href=\"#subproject-2-findings\">inputs: 1 error"), std::string::npos);
  EXPECT_EQ(page.find("href=\"#subproject-1-findings\">inputs: "), std::string::npos);
  EXPECT_EQ(page.find("href=\"#subproject-3-findings\">inputs: "), std::string::npos);
  EXPECT_NE(page.find("<td>no sub-project's figures</td>"), std::string::npos);
}

// Status 2: ghgreport could not run at all.
TEST(CannotRun, BadArgumentsAndAnUnwritableReportAreStatusTwo) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::function<void()> prepare;
    const char* message;
    std::string redirect = "";
  } cases[] = {
      {"two directories",
       {"a", "b"},
       [] {},
       "one working directory at a time: \"a\", then \"b\" (ghgreport --help tells how to use it)"},
      {"unknown option", {"-q"}, [] {}, "unknown option \"-q\" (ghgreport --help tells how to use it)"},
      {"no such directory",
       {"no/such/dir"},
       [] {},
       "no/such/dir: cannot enter the working directory: No such file or directory"},
      {"Report is a file",
       {},
       [&] {
         fs::remove_all(ws.root() / "Report");
         ws.write("Report", "a file\n");
       },
       "Report: cannot make the report folder: something that is not a folder has its name"},
      {"standard output full",
       {},
       [&] { fs::remove(ws.root() / "Report"); },
       "standard output: cannot write a console line: No space left on device",
       " >/dev/full"},
      {"a folder where the CSV goes",
       {},
       [&] {
         fs::remove_all(ws.root() / "Report");
         ws.make_dir("Report/stages.csv");
         ws.write("Report/index.html", "old page\n");
       },
       "Report/stages.csv: cannot replace the file: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const auto r = testsupport::run_program("ghgreport", ws.root(), c.args, c.redirect);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("ghgreport: ") + c.message + "\n");
  }
  // The last case: the failed replacement kept the old page and left no
  // temporary file behind.
  EXPECT_EQ(ws.read("Report/index.html"), "old page\n");
  std::vector<std::string> in_report;
  for (const auto& e : fs::directory_iterator(ws.root() / "Report")) in_report.push_back(e.path().filename());
  std::sort(in_report.begin(), in_report.end());
  EXPECT_EQ(in_report, (std::vector<std::string>{".lock", "index.html", "stages.csv"}));
}

TEST(CannotRun, HelpExplainsAndWritesNothing) {
  temp_workspace ws;
  const auto r = testsupport::run_program("ghgreport", ws.root(), {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: ghgreport [--unit TEXT] [--against OTHER [--labels A,B]] [DIR]\n")) << r.out;
  EXPECT_NE(r.out.find("DIR/Report/index.html"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status: 0"), std::string::npos);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(ws.exists("Report"));
}

}  // namespace
