// ghgreport run as a program on what a decision needs: results older than
// their inputs, a stage that is not a number in every year, the unit, and
// the uncertainty band from ghguncertainty's files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "example_workspace.hpp"
#include "fixtures.hpp"
#include "ghgreport/csv.hpp"
#include "ghgreport/html_text.hpp"
#include "ghgreport/metrics.hpp"
#include "modelio/program.hpp"
#include "modelio/sha256.hpp"
#include "report_checks.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using reportchecks::occurrences;
using testsupport::temp_workspace;

const std::string wrote_all =
    " Wrote Report/stages.csv\n Wrote Report/metrics.csv\n Wrote Report/findings.csv\n Wrote Report/index.html\n";

// To the nanosecond: files written within one tick of the clock share a time.
void set_time(const temp_workspace& ws, const fs::path& relative, std::time_t when, long nanoseconds = 0) {
  const timespec times[2]{{when, nanoseconds}, {when, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (ws.root() / relative).c_str(), times, 0), 0) << relative;
}

// The part of the page from sub-project k's section to the next one.
std::string section_of(const std::string& page, int k) {
  const auto start = page.find("<section class=\"subproject\" id=\"subproject-" + std::to_string(k) + "\">");
  if (start == std::string::npos) return "(missing)";
  return page.substr(start, page.find("</section>", start) - start);
}

// The example after ghgtally, its run manifest gone (results of an earlier
// version), every input two hours old and every stage file one hour old
// (or, on_one_tick, every input on the stage files' own tick, to the
// nanosecond); then one case moves some times.
TEST(StaleResults, AStageFileOlderThanAnInputItComesFromIsMarkedAndWarned) {
  const std::time_t now = std::time(nullptr);
  const std::time_t inputs = now - 7200;
  const std::time_t stages = now - 3600;
  const long tick = 123'456'789;  // the nanoseconds of every file's time on one tick
  struct file_time {
    const char* file;
    std::time_t when;  // 0 removes the file
    long nanoseconds = 0;
  };
  const struct {
    const char* what;
    std::vector<file_time> times;
    std::set<int> stale;
    std::vector<std::string> warnings;  // after "ghgreport: warning: "
    bool on_one_tick = false;
  } cases[] = {
      {"all current", {}, {}, {}},
      {"inputs and stage files on one clock tick", {}, {}, {}, true},
      {"on one tick, then an onsite-emission file a nanosecond later",
       {{"Onsite/onem_perm.txt", stages, tick + 1}},
       {2},
       {"sub-project 2 (Production/prod_perm.txt): results older than their inputs: run ghgtally again "
        "(Production/totl_perm.txt is older than Onsite/onem_perm.txt)"},
       true},
      {"an onsite-emission file edited",
       {{"Onsite/onem_perm.txt", now}},
       {2},
       {"sub-project 2 (Production/prod_perm.txt): results older than their inputs: run ghgtally again "
        "(Production/totl_perm.txt is older than Onsite/onem_perm.txt)"}},
      {"an onsite-emission file gone since the run (a later run stopped at it)",
       {{"Onsite/onem_perm.txt", 0}},
       {2},
       {"sub-project 2 (Production/prod_perm.txt): results older than their inputs: run ghgtally again "
        "(Onsite/onem_perm.txt is missing: the stage files are from an earlier run)",
        "the inputs have 1 error, marked on the page and listed in Report/findings.csv (ghgcheck --program "
        "ghgtally tells the same)"}},
      {"a production file edited",
       {{"Production/prod_pwdr.txt", now}},
       {3},
       {"sub-project 3 (Production/prod_pwdr.txt): results older than their inputs: run ghgtally again "
        "(Production/totl_pwdr.txt is older than Production/prod_pwdr.txt)"}},
      {"one stage file left from an earlier run, before a factor table changed",
       {{"Processing/consemis_coal.txt", now - 5400}, {"Production/dnst_bakk.txt", now - 6300}},
       {1},
       {"sub-project 1 (Production/prod_bakk.txt): results older than their inputs: run ghgtally again "
        "(Production/dnst_bakk.txt is older than Processing/consemis_coal.txt)"}},
      {"the midstream parameters edited",
       {{"Processing/overall_parameters.txt", now}},
       {1, 2, 3},
       {"sub-project 1 (Production/prod_bakk.txt): results older than their inputs: run ghgtally again "
        "(Production/totl_bakk.txt is older than Processing/overall_parameters.txt)",
        "sub-project 2 (Production/prod_perm.txt): results older than their inputs: run ghgtally again "
        "(Production/totl_perm.txt is older than Processing/overall_parameters.txt)",
        "sub-project 3 (Production/prod_pwdr.txt): results older than their inputs: run ghgtally again "
        "(Production/totl_pwdr.txt is older than Processing/overall_parameters.txt)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_workspace ws;
    ws.copy_from(testsupport::example_dir());
    ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
    // Results of a version that wrote no run manifest: the dates decide.
    fs::remove_all(ws.root() / "Report");
    for (const auto& entry : fs::recursive_directory_iterator(ws.root())) {
      if (!entry.is_regular_file()) continue;
      const fs::path relative = fs::relative(entry.path(), ws.root());
      const std::string name = relative.filename();
      const bool stage_file = relative.parent_path() == "Production" && name.substr(0, 4) != "prod";
      if (c.on_one_tick) {
        set_time(ws, relative, stages, tick);
      } else {
        set_time(ws, relative, stage_file ? stages : inputs);
      }
    }
    for (const auto& [file, when, nanoseconds] : c.times) {
      if (when == 0) {
        fs::remove(ws.root() / file);
      } else {
        set_time(ws, file, when, nanoseconds);
      }
    }

    const auto r = testsupport::run_program("ghgreport", ws.root());
    std::string err;
    for (const auto& w : c.warnings) err += "ghgreport: warning: " + w + "\n";
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.status, c.stale.empty() ? 0 : 1);
    EXPECT_EQ(r.out, wrote_all);  // written all the same
    const std::string page = ws.read("Report/index.html");
    EXPECT_EQ(reportchecks::xml_problem(page), "");
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE(k);
      const bool stale = c.stale.count(k) > 0;
      EXPECT_EQ(section_of(page, k).find("results older than their inputs: run ghgtally again") != std::string::npos,
                stale);
      // Its bar at the top framed and saying so (after the inputs' errors, when
      // a file is gone), the others not.
      const std::string row = reportchecks::overview_row(page, k);
      EXPECT_EQ(row.find(">Older than its inputs</text>") != std::string::npos ||
                    row.find("; older than its inputs</text>") != std::string::npos,
                stale);
    }
    // Once in the header, and for each such sub-project once in the summary
    // table, once in the metrics table and once in its section.
    EXPECT_EQ(occurrences(page, "results older than their inputs: run ghgtally again"),
              c.stale.empty() ? 0u : 1u + 3u * c.stale.size());
    // The page says what decided.
    EXPECT_NE(page.find("<p class=\"note\" id=\"by-dates\">No record of what ghgtally read is there"),
              std::string::npos);
  }
}

// A slip found in use: a bad Processing/overall_parameters.txt run through
// ghgtally, then the good file put back with its old date (as cp -p, tar x
// and rsync -a do). The run manifest holds what ghgtally read, so every
// sub-project is stale and the file is named, whatever the dates; and once
// the results are the inputs', newer dates alone stale nothing.
TEST(StaleResults, AnInputPutBackWithAnOldDateIsStaleByItsContent) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  const std::time_t old_date = std::time(nullptr) - 7200;
  const std::string good = ws.read("Processing/overall_parameters.txt");
  std::string bad = good;
  bad.replace(bad.find("178.9"), 5, "178,9");  // a decimal comma
  ws.write("Processing/overall_parameters.txt", bad);
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ws.write("Processing/overall_parameters.txt", good);
  set_time(ws, "Processing/overall_parameters.txt", old_date);

  auto r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 1);
  std::string err;
  for (const char* sub : {"1 (Production/prod_bakk.txt)", "2 (Production/prod_perm.txt)", "3 (Production/prod_pwdr.txt)"})
    err += std::string("ghgreport: warning: sub-project ") + sub +
           ": results computed from other inputs than these: run ghgtally again (Processing/overall_parameters.txt "
           "has changed since ghgtally read it)\n";
  EXPECT_EQ(r.err, err);
  std::string page = ws.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  EXPECT_NE(page.find("<p class=\"note warning\" id=\"stale\"><strong>Some results computed from other inputs than "
                      "these: run ghgtally again.</strong>"),
            std::string::npos);
  EXPECT_NE(section_of(page, 2).find("<code>Processing/overall_parameters.txt</code> has changed since ghgtally read "
                                     "it"),
            std::string::npos);
  EXPECT_NE(reportchecks::overview_row(page, 2).find(">Computed from other inputs</text>"), std::string::npos);
  EXPECT_EQ(page.find("id=\"by-dates\""), std::string::npos);

  // Run again over the good file; then every input newer than every stage
  // file, its content the same: current.
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  for (const auto& entry : fs::recursive_directory_iterator(ws.root()))
    if (entry.is_regular_file()) set_time(ws, fs::relative(entry.path(), ws.root()), old_date);
  for (const char* input : {"Processing/overall_parameters.txt", "Onsite/onem_perm.txt", "Production/prod_bakk.txt"})
    set_time(ws, input, std::time(nullptr) + 60);
  r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // A sub-project's own file edited, and one gone: those sub-projects alone.
  std::string onsite = ws.read("Onsite/onem_perm.txt");
  onsite.replace(onsite.find('1'), 1, "2");
  ws.write("Onsite/onem_perm.txt", onsite);
  set_time(ws, "Onsite/onem_perm.txt", old_date);
  fs::remove(ws.root() / "Production/prod_pwdr.txt");
  r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with(
      "ghgreport: warning: sub-project 2 (Production/prod_perm.txt): results computed from other inputs than these: "
      "run ghgtally again (Onsite/onem_perm.txt has changed since ghgtally read it)\n"
      "ghgreport: warning: sub-project 3 (Production/prod_pwdr.txt): results computed from other inputs than these: "
      "run ghgtally again (Production/prod_pwdr.txt is missing: the stage files are from an earlier run)\n"))
      << r.err;
  page = ws.read("Report/index.html");
  EXPECT_EQ(section_of(page, 1).find("run ghgtally again"), std::string::npos);
}

// Report/uncertainty-inventory.csv and the page's table, cell by cell: each
// CO2e row's estimate, range ends and trend as the page shows them, from the
// file's doubles; each estimate and range end that of uncertainty.csv's
// total over the years, for the CO2e and for each gas.
TEST(UncertaintyResults, TheInventoryFileIsThePagesTableCellByCell) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root(), {"--draws", "400", "--seed", "3"}).status, 0);
  ASSERT_EQ(testsupport::run_program("ghgreport", ws.root()).status, 0);
  const std::string page = ws.read("Report/index.html");
  const ghgreport::csv_text inventory = ghgreport::parse_csv(ws.read("Report/uncertainty-inventory.csv"));
  const ghgreport::csv_text cells = ghgreport::parse_csv(ws.read("Report/uncertainty.csv"));
  const ghgreport::csv_text trend = ghgreport::parse_csv(ws.read("Report/uncertainty-trend.csv"));
  ASSERT_EQ(inventory.problem_line, 0u);
  ASSERT_EQ(inventory.records.size(), 1u + 4u * 4u);  // 3 sub-projects and all, CO2e and 3 gases
  const auto column = [](const ghgreport::csv_text& csv, std::string_view name) {
    const auto& h = csv.records.front().fields;
    return static_cast<std::size_t>(std::find(h.begin(), h.end(), name) - h.begin());
  };
  const auto field = [&](const ghgreport::csv_text& csv, std::size_t row, std::string_view name) {
    return csv.records[row].fields.at(column(csv, name));
  };
  const auto number = [&](std::size_t row, std::string_view name) { return std::stod(field(inventory, row, name)); };
  const auto percent = [](double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f %%", v);
    return std::string(text);
  };
  for (std::size_t i = 1; i < inventory.records.size(); ++i) {
    const std::string subproject = field(inventory, i, "subproject");
    const std::string gas = field(inventory, i, "gas");
    SCOPED_TRACE(subproject + " " + gas);
    EXPECT_EQ(field(inventory, i, "reference"), "estimate");
    // uncertainty.csv's row of the same total over the years.
    std::size_t c = 1;
    while (c < cells.records.size() &&
           !(field(cells, c, "subproject") == subproject && field(cells, c, "stage") == "total" &&
             field(cells, c, "gas") == gas && field(cells, c, "all_years") == "true"))
      ++c;
    ASSERT_LT(c, cells.records.size());
    EXPECT_EQ(field(inventory, i, "estimate"), field(cells, c, "deterministic"));
    EXPECT_EQ(field(inventory, i, "mean"), field(cells, c, "mean"));
    const double estimate = std::stod(field(cells, c, "deterministic"));
    EXPECT_EQ(number(i, "lower_percent"), 100.0 * (std::stod(field(cells, c, "p2.5")) - estimate) / std::fabs(estimate));
    EXPECT_EQ(number(i, "upper_percent"), 100.0 * (std::stod(field(cells, c, "p97.5")) - estimate) / std::fabs(estimate));
    // The trend file's row of the same gas to the same year.
    std::size_t t = 1;
    while (t < trend.records.size() &&
           !(field(trend, t, "subproject") == subproject && field(trend, t, "gas") == gas &&
             field(trend, t, "year") == field(inventory, i, "year")))
      ++t;
    ASSERT_LT(t, trend.records.size());
    EXPECT_EQ(field(inventory, i, "base_year"), field(trend, t, "base_year"));
    EXPECT_EQ(field(inventory, i, "trend_percent"), field(trend, t, "percent_deterministic"));
    EXPECT_EQ(field(inventory, i, "trend_lower_percent"), field(trend, t, "percent_p2.5"));
    EXPECT_EQ(field(inventory, i, "trend_upper_percent"), field(trend, t, "percent_p97.5"));
    if (gas != "co2e") continue;  // the page's table is of CO2e
    std::string row = "<tr><td>" + (subproject == "0" ? std::string("All") : subproject) + "</td><td>";
    if (subproject != "0") row += "<code>" + field(inventory, i, "production_file") + "</code>";
    row += "</td><td class=\"num\">";
    ghgreport::append_millions(row, estimate, "t");
    row += "</td><td class=\"num\">" + percent(number(i, "lower_percent")) + "</td><td class=\"num\">" +
           percent(number(i, "upper_percent")) + "</td><td>" + field(inventory, i, "base_year") + " to " +
           field(inventory, i, "year") + ": " + percent(number(i, "trend_percent")) + "</td><td class=\"num\">" +
           percent(number(i, "trend_lower_percent")) + " to " + percent(number(i, "trend_upper_percent")) +
           "</td></tr>";
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
  // Under the table, how the results were made, from the run manifest.
  EXPECT_NE(page.find("<p class=\"note\" id=\"uncertainty-run\">Made by ghguncertainty " +
                      std::string(modelio::program_version()) +
                      " with 400 draws, seed 3, plain sampling, the trends from each sub-project's first year; the "
                      "same bytes again with <code>ghguncertainty --draws 400 --seed 3 --sampling plain</code> over "
                      "these inputs. The groups <code>Processing/uncertainty.txt</code> had SHA-256 <code>" +
                      modelio::sha256_hex(ws.read("Processing/uncertainty.txt")) +
                      "</code>; the digests of the 13 other files it read are in "
                      "<code>Report/uncertainty-manifest.txt</code>.</p>"),
            std::string::npos);
}

// ghguncertainty's results judged by their run manifest: an input changed
// since (an edit, then ghgtally again), the groups
// changed with their old date, and files of two runs side by side are each
// said where the ranges would be, marked, and drawn nowhere.
TEST(UncertaintyResults, StaleOrMixedSetsAreSaidMarkedAndLeftOff) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  const auto uncertainty = [&](const char* seed, const char* draws) {
    const auto u = testsupport::run_program("ghguncertainty", ws.root(), {"--seed", seed, "--draws", draws});
    ASSERT_EQ(u.status, 0) << u.err;
  };
  uncertainty("1", "200");
  const auto left_off = [&](const std::string& why) {
    const auto r = testsupport::run_program("ghgreport", ws.root());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ghgreport: warning: " + why + "; no uncertainty results are shown\n");
    const std::string page = ws.read("Report/index.html");
    EXPECT_EQ(reportchecks::xml_problem(page), "");
    EXPECT_EQ(page.find("data-series=\"band\""), std::string::npos);
    EXPECT_EQ(page.find("data-series=\"range\""), std::string::npos);
    std::string in_html = why;
    for (std::size_t at = in_html.find('\''); at != std::string::npos; at = in_html.find('\'', at))
      in_html.replace(at, 1, "&#39;");
    EXPECT_NE(page.find("id=\"uncertainty-left-off\"><strong>No ranges are shown: " + in_html + ".</strong></p>"),
              std::string::npos)
        << page.substr(page.find("uncertainty-left-off"), 400);
  };
  {
    const auto r = testsupport::run_program("ghgreport", ws.root());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = ws.read("Report/index.html");
    EXPECT_NE(page.find("data-series=\"band\""), std::string::npos);
    EXPECT_EQ(page.find("by the files' dates"), std::string::npos);  // by content, on both counts
  }

  // An edit and ghgtally again: the stage files are current, the ranges not.
  const std::string onsite = ws.read("Onsite/onem_bakk.txt");
  std::string edited = onsite;
  edited.replace(edited.find("1905000."), 8, "1905001.");
  ws.write("Onsite/onem_bakk.txt", edited);
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  left_off("uncertainty results computed from other inputs than these: run ghguncertainty again "
           "(Onsite/onem_bakk.txt has changed since ghguncertainty read it)");
  ws.write("Onsite/onem_bakk.txt", onsite);
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);

  // The groups changed, their date put back.
  const std::string groups = ws.read("Processing/uncertainty.txt");
  ws.write("Processing/uncertainty.txt", groups + "factor gas co2 normal 3\n");
  set_time(ws, "Processing/uncertainty.txt", std::time(nullptr) - 7200);
  left_off("uncertainty results computed from other inputs than these: run ghguncertainty again "
           "(Processing/uncertainty.txt has changed since ghguncertainty read it)");
  ws.write("Processing/uncertainty.txt", groups);

  // The trend of one run beside the other files of another (seed, draws).
  const std::string trend_of_seed_1 = ws.read("Report/uncertainty-trend.csv");
  uncertainty("2", "300");
  ws.write("Report/uncertainty-trend.csv", trend_of_seed_1);
  left_off("ghguncertainty's result files do not belong together: run ghguncertainty again "
           "(Report/uncertainty-trend.csv is not the file that run wrote, by Report/uncertainty-manifest.txt)");

  // Results of a version without the manifest, rows reversed: the dates let
  // them through, the rows' order does not.
  uncertainty("2", "300");
  fs::remove(ws.root() / "Report/uncertainty-manifest.txt");
  std::string trend = ws.read("Report/uncertainty-trend.csv");
  const std::size_t body = trend.find("\r\n") + 2;
  std::vector<std::string> rows;
  for (std::size_t at = body; at < trend.size();) {
    const std::size_t end = trend.find("\r\n", at) + 2;
    rows.push_back(trend.substr(at, end - at));
    at = end;
  }
  std::string reversed = trend.substr(0, body);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) reversed += *row;
  ws.write("Report/uncertainty-trend.csv", reversed);
  const auto r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ghgreport: warning: Report/uncertainty-trend.csv: line 2: a row of all sub-projects, "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(": rows are out of order, twice or missing (run ghguncertainty again); no uncertainty "
                       "results are shown\n"),
            std::string::npos)
      << r.err;
  const std::string page = ws.read("Report/index.html");
  EXPECT_EQ(page.find("data-series=\"band\""), std::string::npos);
  EXPECT_NE(page.find("so they are judged by the files' dates."), std::string::npos);
}

// A national output of zero for natural gas: every midstream value, and so
// every total, is Infinity; upstream and downstream still hold numbers.
TEST(StageWithoutValues, TheOtherStagesAreDrawnAndSummedWithWhatIsLeftOut) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ws.write("Processing/overall_parameters.txt",
           "178.9  0.7  0.4  6022500 0.100\n 34.5  6.6  0.1        0 0.050\n  2.1  2.3  0.0   706300 0.060\n");
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  // The checks warn of the zero output: the page is written with marks.
  const auto r = testsupport::run_program("ghgreport", ws.root());
  ASSERT_EQ(r.status, 1) << r.err;
  const std::string page = ws.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  const std::string bakken = section_of(page, 1);
  // Upstream 38,120,094 and downstream 152,233,500 are the sums of the
  // twelve values in upst_bakk.txt and dnst_bakk.txt.
  EXPECT_NE(bakken.find("No year's total CO2e is a number. By stage, each over the years it has values: upstream "
                        "<span title=\"38,120,094 t\">38.1</span> Mt; midstream none (no year is a number); "
                        "downstream <span title=\"152,233,500 t\">152</span> Mt."),
            std::string::npos);
  const auto svg = bakken.substr(bakken.find("<svg"));
  for (const char* drawn : {"upstream", "downstream"}) {
    const auto at = svg.find(std::string("data-series=\"") + drawn + "\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(occurrences(svg.substr(at, svg.find("/>", at) - at), "Z"), 12u) << drawn;
  }
  const auto missing = svg.find("data-missing=\"midstream\"");
  ASSERT_NE(missing, std::string::npos);
  EXPECT_EQ(occurrences(svg.substr(missing, svg.find("/>", missing) - missing), "z"), 12u);
  EXPECT_EQ(occurrences(svg, "<rect data-gap"), 12u);
  // The note is one sentence; its rows are behind a closed details element.
  EXPECT_NE(bakken.find("12 years hold values that are not numbers, in total and midstream; they are left out"),
            std::string::npos);
  EXPECT_NE(bakken.find("<details><summary>What the files hold there</summary>"), std::string::npos);
}

TEST(Unit, OnTheAxisInTheHeadingsAndInTheCsvHeaders) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  const auto r = testsupport::run_program("ghgreport", ws.root(), {"--unit", "kt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ws.read("Report/index.html");
  EXPECT_EQ(occurrences(page, ">CO2e, Gt</text>"), 3u);  // every chart reaches millions
  for (const char* heading : {"<th class=\"num\">CO2e (Gt)</th>", "<th class=\"num\">N2O (Gt)</th>",
                              "<th class=\"num\">AR6 20-year, fossil CH4<br/>CO2e (Gt)</th>"})
    EXPECT_NE(page.find(heading), std::string::npos) << heading;
  EXPECT_EQ(page.find("CO2e (t)"), std::string::npos);
  EXPECT_TRUE(ws.read("Report/stages.csv").starts_with("subproject,tag,production_file,name,stage,year,co2e_kt,co2_kt,ch4_kt,n2o_kt\r\n"));
  const std::string metrics = ws.read("Report/metrics.csv");
  EXPECT_TRUE(metrics.starts_with("subproject,tag,production_file,name,stage,year,metric,co2e_kt\r\n"));
  EXPECT_EQ(occurrences(metrics, "\r\n"), 1u + std::size_t{4} * ghgreport::metric_count * testsupport::example_years());

  // A unit with blanks: the page shows it as given, the CSV headers carry '_' for each blank.
  const auto spaced = testsupport::run_program("ghgreport", ws.root(), {"--unit", "kt  CO2e"});
  ASSERT_EQ(spaced.status, 0) << spaced.err;
  EXPECT_NE(ws.read("Report/index.html").find("<th class=\"num\">CO2e (kt  CO2e \u00d7 10^6)</th>"), std::string::npos);
  EXPECT_TRUE(ws.read("Report/stages.csv")
                  .starts_with("subproject,tag,production_file,name,stage,year,co2e_kt__CO2e,co2_kt__CO2e,ch4_kt__CO2e,"
                               "n2o_kt__CO2e\r\n"));
  EXPECT_TRUE(ws.read("Report/metrics.csv").starts_with("subproject,tag,production_file,name,stage,year,metric,co2e_kt__CO2e\r\n"));

  // The rounding notes: one sentence each, the rows behind a closed details.
  EXPECT_NE(section_of(page, 1).find("<p>Rounding: the total differs from upstream + midstream + downstream in 14 "
                                     "places (9 years of 12), by at most +2 (CO2e, <code>2019</code>"),
            std::string::npos);
  EXPECT_EQ(occurrences(page, "<details><summary>"), 3u);
  EXPECT_EQ(page.find("<details open"), std::string::npos);

  // Letters beyond ASCII are text (U+00B5, U+00A0 just above the C1 controls).
  for (const char* unit : {"\xc2\xb5g", "k\xc2\xa0t"}) {
    const auto r2 = testsupport::run_program("ghgreport", ws.root(), {"--unit", unit});
    EXPECT_EQ(r2.status, 0) << unit << ": " << r2.err;
  }

  const std::string rule = ": the unit must be UTF-8 text of 1 to 24 bytes, with no control character";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } bad[] = {
      {{"--unit", ""}, "--unit \"\"" + rule},
      {{"--unit=k\tt"}, "--unit \"k\\tt\"" + rule},
      {{"--unit=k\x7ft"}, "--unit \"k\\x7ft\"" + rule},
      {{"--unit", "k\xc2\x85t"}, "--unit \"k\\xc2\\x85t\"" + rule},       // C1: NEL
      {{"--unit", "\xc2\x9f"}, "--unit \"\\xc2\\x9f\"" + rule},           // C1's last
      {{"--unit", "k\xfft"}, "--unit \"k\\xfft\"" + rule},                // no UTF-8 byte
      {{"--unit", "kt\xc3"}, "--unit \"kt\\xc3\"" + rule},                // a sequence cut short
      {{"--unit", "\xc0\xaf"}, "--unit \"\\xc0\\xaf\"" + rule},           // an overlong '/'
      {{"--unit", "\xed\xa0\x80"}, "--unit \"\\xed\\xa0\\x80\"" + rule},  // a surrogate
      {{"--unit"}, "--unit needs a value (--unit TEXT)"},
  };
  for (const auto& c : bad) {
    const auto refused = testsupport::run_program("ghgreport", ws.root(), c.args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, std::string("ghgreport: ") + c.message + " (ghgreport --help tells how to use it)\n");
  }
}

// The caveat on coal factors per short ton: not for the example's factors,
// which are per short ton x 0.907185 (how to read the page only says which
// unit they need);
// for the same table with the published per-short-ton values, in its note and
// in how to read the page.
TEST(CoalUnits, TheCaveatOnlyWhereTheFactorsLookPerShortTon) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ASSERT_EQ(testsupport::run_program("ghgreport", ws.root()).status, 0);
  std::string page = ws.read("Report/index.html");
  EXPECT_EQ(page.find("id=\"coal-units\""), std::string::npos);
  EXPECT_EQ(page.find("10.2 % above tonnes"), std::string::npos);
  EXPECT_NE(page.find("; the coal factors in kg per short ton &#215; 0.907185 (the published kg per short ton times "
                      "0.907185). CO2e is"),
            std::string::npos);

  ws.write("Processing/consemis_coal.txt",
           "Commercial                1.8   2016.      0.235      0.034\n"
           "Coke Plants              17.6   2834.      0.280      0.041\n"
           "Other Industrial         29.4   2405.      0.260      0.038\n"
           "Electric Power          637.9   1885.      0.220      0.032\n");
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ASSERT_EQ(testsupport::run_program("ghgreport", ws.root()).status, 0);
  page = ws.read("Report/index.html");
  EXPECT_NE(page.find("<p class=\"note warning\" id=\"coal-units\">The coal factors of "
                      "<code>Processing/consemis_coal.txt</code> look as if entered in kg per short ton"),
            std::string::npos);
  EXPECT_NE(page.find("coal factors entered in kg per short ton give the coal part in short tons, 10.2 % above "
                      "tonnes. CO2e is"),
            std::string::npos);
}

// Two hand-made sub-projects, three years and one, and ghguncertainty's
// files as fixtures.
class Band : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::write_control_files(ws_, {"Production/prod_a.txt", "Production/prod_b.txt"}, {3, 1});
    const fixtures::row r15{"2015", {"448.", "100.", "2.", "1."}};
    const fixtures::row r16{"2016", {"448.", "100.", "2.", "1."}};
    const fixtures::row r17{"2017", {"448.", "100.", "2.", "1."}};
    fixtures::write_stage_files(ws_, "Production/prod_a.txt", {{{r15, r16, r17}, {r15, r16, r17}, {r15, r16, r17}, {r15, r16, r17}}});
    const fixtures::row r30{"2030", {"448.", "100.", "2.", "1."}};
    fixtures::write_stage_files(ws_, "Production/prod_b.txt", {{{r30}, {r30}, {r30}, {r30}}});
    ws_.write("Report/uncertainty.csv",
              fixtures::uncertainty_csv({{"Production/prod_a.txt", {"2015", "2016", "2017"}},
                                         {"Production/prod_b.txt", {"2030"}}}));
    ws_.write("Report/uncertainty-drivers.csv",
              fixtures::drivers_csv({"Production/prod_a.txt", "Production/prod_b.txt"},
                                    {{0.84, 0.7, -0.3, 0.1}, {}, {0.5, 0.4, 0.1, 0.01}}));
  }
  void results_at(std::time_t when) const {
    set_time(ws_, "Report/uncertainty.csv", when);
    set_time(ws_, "Report/uncertainty-drivers.csv", when);
  }
  temp_workspace ws_;
};

TEST_F(Band, DrawnAndSummedWhenTheResultsAreCurrent) {
  results_at(std::time(nullptr) + 60);
  const auto r = testsupport::run_program("ghgreport", ws_.root());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string page = ws_.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  // Sub-project 1: a band over three years; sub-project 2: a lone year.
  for (int k = 1; k <= 2; ++k) {
    const std::string section = section_of(page, k);
    const auto band = section.find("data-series=\"band\"");
    ASSERT_NE(band, std::string::npos) << k;
    EXPECT_EQ(occurrences(section.substr(band, section.find("/>", band) - band), "Z"), 1u);
  }
  // In the summary table, under each total's CO2e (after its rounding mark).
  EXPECT_NE(page.find("</a><span class=\"range\">95 %: <span title=\"1,000 t\">0.00100</span> to <span title=\"3,000 t\">0.00300</span></span></td>"), std::string::npos);
  EXPECT_NE(page.find("</a><span class=\"range\">95 %: <span title=\"2,000 t\">0.00200</span> to <span title=\"6,000 t\">0.00600</span></span></td>"), std::string::npos);
  // The prose in Mt like the tables, the whole numbers on hover.
  EXPECT_NE(page.find("All sub-projects together, total CO2e over the years: 95 % range <span title=\"7,000 "
                      "t\">0.00700</span> to <span title=\"9,000 t\">0.00900</span> Mt (mean <span title=\"8,000 "
                      "t\">0.00800</span>, median <span title=\"8,000 t\">0.00800</span>, from 1000 draws)."),
            std::string::npos);
  EXPECT_NE(section_of(page, 1).find("95 % range of the total over the years: <span title=\"1,000 t\">0.00100</span> "
                                     "to <span title=\"3,000 t\">0.00300</span> Mt (mean <span title=\"2,000 "
                                     "t\">0.00200</span>, from 1000 draws)."),
            std::string::npos);
  EXPECT_NE(section_of(page, 1).find("Total CO2e over the years: <span title=\"1,344 t\">0.00134</span> Mt."),
            std::string::npos);
  EXPECT_NE(section_of(page, 1).find("<code>production oil normal 10</code> 0.84, 70 %; <code>onsite CH4 lognormal "
                                     "50</code> -0.30, 10 %."),
            std::string::npos);
  EXPECT_EQ(section_of(page, 2).find("What drives the spread"), std::string::npos);  // no rows for it
  // At the top: all together in Mt with the range, and a whisker on each bar.
  EXPECT_NE(page.find("All 2 sub-projects together: <strong><span title=\"1,792 t\">0.00179</span> Mt CO2e</strong> "
                      "over their years, which differ (a 2015\u20132017, b 2030): a sum of unlike periods (95 % range <span title=\"7,000 t\">0.00700</span> to <span "
                      "title=\"9,000 t\">0.00900</span>), 75 % of it from sub-project"),
            std::string::npos);
  for (int k = 1; k <= 2; ++k) EXPECT_NE(reportchecks::overview_row(page, k).find("data-series=\"range\""), std::string::npos) << k;
  // Results without a run manifest: the page says the dates let them through.
  EXPECT_NE(page.find("so they are taken as current by the files' dates.</li>"), std::string::npos);
}

// A band whose end is NaN has no range: the page says so instead of "NaN to NaN".
TEST_F(Band, ARangeWithNaNAtEitherEndIsSaidToBeNotAvailable) {
  std::string text = fixtures::uncertainty_csv(
      {{"Production/prod_a.txt", {"2015", "2016", "2017"}}, {"Production/prod_b.txt", {"2030"}}});
  // field 10 is p2.5, field 12 p97.5: one end alone is enough
  const auto set_field = [&text](std::string_view line_start, int field, std::string_view value) {
    const auto line = text.find(line_start);
    ASSERT_NE(line, std::string::npos) << line_start;
    std::size_t from = line;
    for (int f = 0; f < field; ++f) from = text.find(',', from) + 1;
    text.replace(from, text.find(',', from) - from, value);
  };
  set_field("\r\n1,a,Production/prod_a.txt,false,total,,true,", 12, "NaN");     // sub-project 1's total
  set_field("\r\n1,a,Production/prod_a.txt,false,upstream,,true,", 10, "NaN");  // its upstream
  set_field("\r\n0,all,,true,total,,true,", 10, "NaN");                         // all together
  ws_.write("Report/uncertainty.csv", text);
  results_at(std::time(nullptr) + 60);
  const auto r = testsupport::run_program("ghgreport", ws_.root());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ws_.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  EXPECT_EQ(page.find("NaN to"), std::string::npos);
  EXPECT_EQ(page.find("to NaN"), std::string::npos);
  EXPECT_EQ(occurrences(page, "<span class=\"range\">95 % range: not available (NaN in the draws)</span>"), 2u);
  EXPECT_NE(page.find("All sub-projects together, total CO2e over the years: 95 % range not available (NaN in the "
                      "draws) (mean"),
            std::string::npos);
  EXPECT_NE(section_of(page, 1).find("95 % range of the total over the years: not available (NaN in the draws) ("),
            std::string::npos);
  // Nor a whisker in the chart at the top, nor a range for all together.
  EXPECT_EQ(reportchecks::overview_row(page, 1).find("data-series=\"range\""), std::string::npos);
  EXPECT_NE(reportchecks::overview_row(page, 2).find("data-series=\"range\""), std::string::npos);
  EXPECT_NE(page.find(" Mt CO2e</strong> over their years, which differ (a 2015\u20132017, b 2030): a sum of unlike "
                      "periods, 75 % of it"),
            std::string::npos);
  // The other sub-project's ranges stay as they are.
  EXPECT_NE(page.find("<span class=\"range\">95 %: <span title=\"2,000 t\">0.00200</span> to <span title=\"6,000 t\">0.00600</span></span>"), std::string::npos);
}

// Without their run manifest (results of an earlier version) the dates
// decide: results older than the stage files are said to be out of date
// where the ranges would be, and none of them is drawn.
TEST_F(Band, ResultsOlderThanTheStageFilesAreSaidToBeStaleAndLeftOff) {
  results_at(std::time(nullptr) - 3600);
  const auto r = testsupport::run_program("ghgreport", ws_.root());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("ghgreport: warning: uncertainty results older than their inputs: run ghguncertainty "
                                "again (Report/uncertainty.csv is older than Production/"))
      << r.err;
  EXPECT_TRUE(r.err.ends_with("); no uncertainty results are shown\n")) << r.err;
  const std::string page = ws_.read("Report/index.html");
  EXPECT_EQ(page.find("95 %"), std::string::npos);
  EXPECT_EQ(page.find("data-series=\"band\""), std::string::npos);
  EXPECT_EQ(page.find("data-series=\"range\""), std::string::npos);
  EXPECT_NE(page.find("<section id=\"uncertainty\"><h2>Uncertainty</h2><p class=\"note warning\" "
                      "id=\"uncertainty-left-off\"><strong>No ranges are shown: uncertainty results older than their "
                      "inputs: run ghguncertainty again (Report/uncertainty.csv is older than Production/"),
            std::string::npos);
  EXPECT_NE(page.find("so they are judged by the files' dates."), std::string::npos);
  EXPECT_NE(reportchecks::overview_row(page, 1).find("data-series=\"total\""), std::string::npos);
}

// The headline names the years it sums when every sub-project has the same.
TEST(Headline, NamesTheYearsItSums) {
  temp_workspace ws;
  fixtures::write_control_files(ws, {"Production/prod_a.txt", "Production/prod_b.txt"}, {2, 2});
  const fixtures::row r15{"2015", {"448.", "100.", "2.", "1."}};
  const fixtures::row r16{"2016", {"448.", "100.", "2.", "1."}};
  for (const char* file : {"Production/prod_a.txt", "Production/prod_b.txt"})
    fixtures::write_stage_files(ws, file, {{{r15, r16}, {r15, r16}, {r15, r16}, {r15, r16}}});
  const auto r = testsupport::run_program("ghgreport", ws.root());
  ASSERT_LT(r.status, 2) << r.err;
  const std::string page = ws.read("Report/index.html");
  EXPECT_NE(page.find("All 2 sub-projects together: <strong><span title=\"1,792 t\">0.00179</span> Mt "
                      "CO2e</strong> over 2015\u20132016, "),
            std::string::npos);
}

// Every draw the same (or not a number): the drivers' shares are all 0, and
// no ranking of them is shown.
TEST_F(Band, NoRankingWhenNoInputMovesTheTotal) {
  ws_.write("Report/uncertainty-drivers.csv",
            fixtures::drivers_csv({"Production/prod_a.txt", "Production/prod_b.txt"}, {}));
  results_at(std::time(nullptr) + 60);
  const auto r = testsupport::run_program("ghgreport", ws_.root());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ws_.read("Report/index.html");
  EXPECT_EQ(page.find("What drives the spread"), std::string::npos);
  EXPECT_NE(page.find("No input drives the spread of the total for this sub-project"), std::string::npos) << page;
}

// Processing/uncertainty.txt changed after the results were made: they are
// not those of the groups it now gives.
TEST_F(Band, NothingOfItWhenTheUncertaintyFileChangedSince) {
  results_at(std::time(nullptr) + 60);
  ws_.write("Processing/uncertainty.txt", "production oil all normal 10\n");
  set_time(ws_, "Processing/uncertainty.txt", std::time(nullptr) + 120);
  const auto r = testsupport::run_program("ghgreport", ws_.root());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ghgreport: warning: uncertainty results older than their inputs: run ghguncertainty again "
                   "(Report/uncertainty.csv is older than Processing/uncertainty.txt); no uncertainty results are "
                   "shown\n");
  const std::string page = ws_.read("Report/index.html");
  EXPECT_EQ(page.find("data-series=\"band\""), std::string::npos);
  EXPECT_NE(page.find("id=\"uncertainty-left-off\""), std::string::npos);
}

// Stage files, Processing/uncertainty.txt and ghguncertainty's results on
// one clock tick, to the nanosecond: the results are current (ghguncertainty
// ran within the tick after ghgtally). One nanosecond later, a stage file or
// the groups are newer than the results, and the band is not theirs.
TEST_F(Band, OnTheStageFilesTickTheResultsAreCurrent) {
  ws_.write("Processing/uncertainty.txt", "production oil all normal 10\n");
  const std::time_t second = std::time(nullptr) - 600;
  const long tick = 123'456'789;
  const struct {
    const char* what;
    std::vector<std::pair<const char*, long>> moved;  // by nanoseconds from the tick
    bool band;
    bool drivers;
  } cases[] = {
      {"everything on one tick", {}, true, true},
      {"a stage file a nanosecond later", {{"Production/dnst_b.txt", 1}}, false, false},
      {"the groups a nanosecond later", {{"Processing/uncertainty.txt", 1}}, false, false},
      // From an earlier run than the band: the set is not one.
      {"the drivers a nanosecond earlier", {{"Report/uncertainty-drivers.csv", -1}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::recursive_directory_iterator(ws_.root()))
      if (entry.is_regular_file()) set_time(ws_, fs::relative(entry.path(), ws_.root()), second, tick);
    for (const auto& [file, by] : c.moved) set_time(ws_, file, second, tick + by);
    const auto r = testsupport::run_program("ghgreport", ws_.root());
    EXPECT_EQ(r.status, c.band ? 0 : 1) << r.err;
    EXPECT_EQ(r.err.empty(), c.band) << r.err;
    const std::string page = ws_.read("Report/index.html");
    EXPECT_EQ(page.find("data-series=\"band\"") != std::string::npos, c.band);
    EXPECT_EQ(page.find("id=\"uncertainty-left-off\"") == std::string::npos, c.band);
    EXPECT_EQ(page.find("What drives the spread") != std::string::npos, c.drivers);
  }
}

// Files of earlier versions have no tag column and leave the number of the
// rows of all sub-projects empty: still shown, with a warning. In the
// current layout a tag that is not the sub-project's is a broken file.
TEST_F(Band, AnEarlierLayoutIsReadWithAWarningAndAWrongTagIsNot) {
  // The same rows without their tags, "0" on the rows of all made empty.
  const auto without_tags = [](const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      std::string line = text.substr(at, end - at);
      const std::size_t first = line.find(',');
      line.erase(first, line.find(',', first + 1) - first);
      if (line.starts_with("0,")) line.erase(0, 1);
      out += line + "\r\n";
      at = end + 2;
    }
    return out;
  };
  const std::string cells = ws_.read("Report/uncertainty.csv");
  ws_.write("Report/uncertainty.csv", without_tags(cells));
  ws_.write("Report/uncertainty-drivers.csv", without_tags(ws_.read("Report/uncertainty-drivers.csv")));
  results_at(std::time(nullptr) + 60);
  auto r = testsupport::run_program("ghgreport", ws_.root());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "ghgreport: warning: Report/uncertainty.csv, Report/uncertainty-drivers.csv: an earlier layout, "
                   "without the tag column; read as it is (run ghguncertainty again for the current one)\n");
  const std::string page = ws_.read("Report/index.html");
  EXPECT_NE(page.find("data-series=\"band\""), std::string::npos);
  EXPECT_NE(page.find("What drives the spread"), std::string::npos);

  for (const auto& [from, to, cause] :
       {std::tuple{"\r\n2,b,Production/prod_b.txt,false,total,2030,", "\r\n2,a,Production/prod_b.txt,false,total,2030,",
                   "line 18: tag \"a\" where the stage files give \"b\""},
        {"\r\n0,all,,true,total,", "\r\n0,,,true,total,", "line 26: tag \"\" where the stage files give \"all\""},
        {"\r\n0,all,,true,total,", "\r\n,all,,true,total,",
         "line 26: sub-project \"\" where the stage files give \"0\""}}) {
    SCOPED_TRACE(to);
    std::string text = cells;
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), std::string_view(from).size(), to);
    ws_.write("Report/uncertainty.csv", text);
    ws_.write("Report/uncertainty-drivers.csv",
              fixtures::drivers_csv({"Production/prod_a.txt", "Production/prod_b.txt"}, {}));
    results_at(std::time(nullptr) + 60);
    r = testsupport::run_program("ghgreport", ws_.root());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ghgreport: warning: Report/uncertainty.csv: " + std::string(cause) +
                         " (run ghguncertainty again); no uncertainty results are shown\n");
  }
}

// A year's range that no single-precision total can have would stretch the
// axis to infinity: a warning, exit 1, and the page without the results.
TEST_F(Band, AValueNoFloatCanHoldIsMarkedAndThePageGoesOnWithoutIt) {
  for (const auto& [from, to, line, cause] :
       {std::tuple{",2016,false,1000,0,201,101,201,301,", ",2016,false,1000,0,201,101,201,1.7e308,", 3,
                   "p97.5 \"1.7e308\""},
        {",2030,false,1000,0,400,200,400,600,", ",2030,false,1000,0,400,-1.7e308,400,600,", 18, "p2.5 \"-1.7e308\""}}) {
    SCOPED_TRACE(to);
    std::string text = fixtures::uncertainty_csv(
        {{"Production/prod_a.txt", {"2015", "2016", "2017"}}, {"Production/prod_b.txt", {"2030"}}});
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), std::string_view(from).size(), to);
    ws_.write("Report/uncertainty.csv", text);
    results_at(std::time(nullptr) + 60);
    const auto r = testsupport::run_program("ghgreport", ws_.root());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, wrote_all);
    EXPECT_EQ(r.err, "ghgreport: warning: Report/uncertainty.csv: line " + std::to_string(line) + ": " + cause +
                         " is beyond the range of a single-precision value (run ghguncertainty again); no "
                         "uncertainty results are shown\n");
    EXPECT_EQ(ws_.read("Report/index.html").find("data-series=\"band\""), std::string::npos);
  }
}

// The table an inventory reports: the estimate, its range in per cent, the
// trend from Report/uncertainty-trend.csv; and each stage's range in the
// summary, not only the total's.
TEST_F(Band, TheInventoryTableWithTheTrend) {
  // The rows of the total's gases, after CO2e's, change by +50 %: none of
  // them may reach the page.
  const auto gas_rows = [](std::string_view owner, const std::vector<std::string_view>& years) {
    std::string rows;
    for (const std::string_view gas : {"co2", "ch4", "n2o"})
      for (const std::string_view year : years)
        rows += std::string(owner) + "," + std::string(gas) + ",2015," + std::string(year) +
                ",1000,0,5,5,4,5,6,0,50,50,40,50,60\r\n";
    return rows;
  };
  ws_.write("Report/uncertainty-trend.csv",
            "subproject,tag,production_file,all_subprojects,gas,base_year,year,draws,change_non_finite,"
            "change_deterministic,change_mean,change_p2.5,change_p50,change_p97.5,percent_non_finite,"
            "percent_deterministic,percent_mean,percent_p2.5,percent_p50,percent_p97.5\r\n"
            "1,a,Production/prod_a.txt,false,co2e,2015,2016,1000,0,1,1,0,1,2,0,-2,-2,-3,-2,-1\r\n"
            "1,a,Production/prod_a.txt,false,co2e,2015,2017,1000,0,2,2,1,2,3,0,-4,-4,-6.5,-4,-1.5\r\n" +
                gas_rows("1,a,Production/prod_a.txt,false", {"2016", "2017"}) +
                "0,all,,true,co2e,2015,2016,1000,0,1,1,0,1,2,0,-2,-2,-3,-2,-1\r\n"
                "0,all,,true,co2e,2015,2017,1000,0,2,2,1,2,3,0,-4,-4,-6.5,-4,-1.5\r\n"
                "0,all,,true,co2e,2015,2030,1000,0,2,2,1,2,3,0,-4,-4,-6.5,-4,-1.5\r\n" +
                gas_rows("0,all,,true", {"2016", "2017", "2030"}));
  results_at(std::time(nullptr) + 60);
  set_time(ws_, "Report/uncertainty-trend.csv", std::time(nullptr) + 60);
  auto r = testsupport::run_program("ghgreport", ws_.root());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string page = ws_.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  EXPECT_NE(page.find("<td>2015 to 2017: -4.0 %</td><td class=\"num\">-6.5 % to -1.5 %</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"num\"><span title=\"2,000 t\">0.00200</span></td><td class=\"num\">-50.0 %</td><td class=\"num\">+50.0 %</td>"),
            std::string::npos);
  // Upstream's range (1 to 3 in the fixture) under its own cell.
  EXPECT_NE(page.find("<span class=\"range\">95 %: <span title=\"1 t\">0.00000100</span> to <span title=\"3 t\">0.00000300</span></span>"), std::string::npos);
  // A trend file older than the stage files is of an earlier run: the set
  // is not one, and none of it is shown.
  set_time(ws_, "Report/uncertainty-trend.csv", std::time(nullptr) - 3600);
  r = testsupport::run_program("ghgreport", ws_.root());
  EXPECT_EQ(r.status, 1) << r.err;
  page = ws_.read("Report/index.html");
  EXPECT_EQ(page.find("<td>2015 to 2017: -4.0 %</td>"), std::string::npos);
  EXPECT_NE(page.find("<section id=\"uncertainty\"><h2>Uncertainty</h2><p class=\"note warning\" "
                      "id=\"uncertainty-left-off\"><strong>No ranges are shown: uncertainty results older than "
                      "their inputs: run ghguncertainty again (Report/uncertainty-trend.csv is older than "),
            std::string::npos);
}

// The files are used as one set or not at all: a malformed one is marked
// (exit 1), and the page goes on without any of them.
TEST_F(Band, AMalformedFileIsMarkedAndThePageGoesOnWithoutTheSet) {
  std::string text = ws_.read("Report/uncertainty.csv");
  text.replace(text.find("total,2016,false,1000,0,201,"), 28, "total,2016,false,1000,0,2x1,");
  ws_.write("Report/uncertainty.csv", text);
  ws_.write("Report/uncertainty-drivers.csv", "subproject,production_file,group\r\n");
  results_at(std::time(nullptr) + 60);
  auto r = testsupport::run_program("ghgreport", ws_.root());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, wrote_all);
  EXPECT_EQ(r.err,
            "ghgreport: warning: Report/uncertainty.csv: line 3: mean \"2x1\" is not a number (run ghguncertainty "
            "again); no uncertainty results are shown\n");
  EXPECT_EQ(ws_.read("Report/index.html").find("95 %"), std::string::npos);

  // A good band with a broken drivers file: neither.
  ws_.write("Report/uncertainty.csv",
            fixtures::uncertainty_csv({{"Production/prod_a.txt", {"2015", "2016", "2017"}},
                                       {"Production/prod_b.txt", {"2030"}}}));
  results_at(std::time(nullptr) + 60);
  r = testsupport::run_program("ghgreport", ws_.root());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ghgreport: warning: Report/uncertainty-drivers.csv: line 1: the header has no column all_subprojects "
            "(run ghguncertainty again); no uncertainty results are shown\n");
  const std::string page = ws_.read("Report/index.html");
  EXPECT_EQ(page.find("data-series=\"band\""), std::string::npos);
  EXPECT_EQ(page.find("What drives the spread"), std::string::npos);
  EXPECT_NE(page.find("No ranges are shown: Report/uncertainty-drivers.csv: line 1: the header has no column "
                      "all_subprojects (run ghguncertainty again).</strong>"),
            std::string::npos);
}

}  // namespace

namespace {

// Display names: shown beside the number, tag and file; a bad line and an
// unknown tag are ghgcheck's warnings, listed without marking any
// sub-project's figures, and the good lines still count.
TEST(DisplayNames, NameTheSubprojectsAndBadLinesAreListedNotMarked) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ws.write("Processing/display_names.txt", "# tag name\npwdr Powder River\nbakk\nnone Nowhere\n");
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  const auto r = testsupport::run_program("ghgreport", ws.root());
  EXPECT_EQ(r.status, 1) << r.err;
  const auto findings = reportchecks::lines_of(ws.read("Report/findings.csv"));
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_TRUE(findings[1].starts_with(",,,,GC801,warning,Processing/display_names.txt,3,5,\"the tag \"\"bakk\"\" has "
                                      "no name after it"))
      << findings[1];
  EXPECT_TRUE(findings[2].starts_with(",,,,GC802,warning,Processing/display_names.txt,4,1,\"no sub-project has the tag "
                                      "\"\"none\"\": the tags are bakk, perm, pwdr"))
      << findings[2];
  const std::string page = ws.read("Report/index.html");
  EXPECT_NE(page.find("<h2>Sub-project 3: <span class=\"name\">Powder River</span> <span class=\"tag\">pwdr</span> "
                      "<code>Production/prod_pwdr.txt</code></h2>"),
            std::string::npos);
  for (const int k : {1, 2, 3}) EXPECT_EQ(reportchecks::overview_row(page, k).find("data-mark"), std::string::npos) << k;
  EXPECT_NE(ws.read("Report/metrics.csv").find("\r\n3,pwdr,Production/prod_pwdr.txt,Powder River,total,"),
            std::string::npos);
  // ghgtally never reads the file: its results are those without it.
  ws.write("Processing/display_names.txt", "");
  const std::string before = ws.read("Production/totl_pwdr.txt");
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  EXPECT_EQ(ws.read("Production/totl_pwdr.txt"), before);
}

}  // namespace
