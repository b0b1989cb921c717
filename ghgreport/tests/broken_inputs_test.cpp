// ghgcheck's broken working directories, each run through ghgtally and then
// ghgreport as a modeller would run them anyway: after a good run, the
// damage, ghgtally again (it may stop), then the report. Every finding
// ghgcheck gives for ghgtally is in Report/findings.csv with its place and
// severity, listed on the page, and marks the sub-projects it concerns;
// nothing is written only when there is nothing to report on.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "broken_workspaces.hpp"
#include "ghgreport/html_text.hpp"
#include "modelio/workspace_files.hpp"
#include "report_checks.hpp"
#include "run_binary.hpp"

namespace {

using namespace ghgchecktest;

// One finding line of ghgcheck's table, "FILE:LINE:COLUMN: SEVERITY: [CODE] MESSAGE",
// taken apart (the code may be absent); `program` is the bracketed name at
// its end, if any.
struct expected_finding {
  std::string file, line, column, severity, code, message, program;
};

expected_finding parse_line(const std::string& text) {
  expected_finding f;
  std::size_t at = std::string::npos;
  for (const char* severity : {"error", "warning"}) {
    const auto found = text.find(std::string(": ") + severity + ": ");
    if (found < at) {
      at = found;
      f.severity = severity;
    }
  }
  if (at == std::string::npos) return f;
  const std::string place = text.substr(0, at);
  const auto second = place.rfind(':');
  const auto first = place.rfind(':', second - 1);
  f.file = place.substr(0, first);
  f.line = place.substr(first + 1, second - first - 1);
  f.column = place.substr(second + 1);
  f.message = text.substr(at + f.severity.size() + 4);
  if (const auto end = f.message.find("] "); f.message.starts_with('[') && end != std::string::npos) {
    f.code = f.message.substr(1, end - 1);
    f.message.erase(0, end + 2);
  }
  for (const char* program : {"ghgtally", "fuelswap"}) {
    const std::string tag = std::string(" [") + program + "]";
    if (f.message.ends_with(tag)) {
      f.message.resize(f.message.size() - tag.size());
      f.program = program;
    }
  }
  return f;
}

bool is_control_file(const std::string& file) {
  return file == modelio::fuel_parameters_path || file == modelio::project_areas_path ||
         file == modelio::numyears_path;
}

class BrokenWorkspaceReport : public ::testing::TestWithParam<broken_case> {};

TEST_P(BrokenWorkspaceReport, EveryFindingIsListedAndMarksItsSubprojects) {
  const broken_case& c = GetParam();
  temp_workspace ws(false);
  write_base(ws);
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  // A damage that puts something where the good run wrote a stage file
  // fails there, or does nothing: it is done again on no results.
  const auto good = snapshot(ws.root());
  bool done = true;
  try {
    c.damage(ws);
  } catch (const fs::filesystem_error&) {
    done = false;
  }
  if (!done || snapshot(ws.root()) == good) {
    for (const char* tag : {"totl", "upst", "mdst", "dnst"})
      for (const char* name : {"_a.txt", "_b.txt"}) fs::remove(ws.root() / "Production" / (std::string(tag) + name));
    c.damage(ws);
  }
  testsupport::run_program("ghgtally", ws.root());  // may stop: run anyway
  const auto r = testsupport::run_program("ghgreport", ws.root());

  std::vector<expected_finding> expected;
  for (const std::string& line : c.findings) {
    expected_finding f = parse_line(line);
    ASSERT_FALSE(f.severity.empty()) << line;
    if (f.program != "fuelswap") expected.push_back(std::move(f));
  }

  if (r.status == 2) {
    // Nothing written: a control file the report reads is broken, or
    // ghgtally wrote no stage file at all (it refuses the lists), and the
    // checks have an error in a control file that says why.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(ws.exists("Report/findings.csv"));
    const bool control_error = std::any_of(expected.begin(), expected.end(), [](const expected_finding& f) {
      return f.severity == "error" && is_control_file(f.file);
    });
    EXPECT_TRUE(control_error) << r.err;
    return;
  }
  EXPECT_EQ(r.status, expected.empty() ? 0 : 1) << r.err;

  std::string problem;
  const auto rows = reportchecks::read_csv(ws.read("Report/findings.csv"), problem);
  ASSERT_TRUE(rows.has_value()) << problem;
  ASSERT_EQ(rows->size(), expected.size() + 1) << ws.read("Report/findings.csv");
  const std::string page = ws.read("Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  bool any_error = false;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const expected_finding& e = expected[k];
    SCOPED_TRACE(e.file + ":" + e.line + " " + e.message);
    const auto& row = (*rows)[k + 1];
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.end()),
              (std::vector<std::string>{e.code, e.severity, e.file, e.line, e.column, e.message}));
    // Keyed by the one sub-project whose own file it is in.
    for (const char* tag : {"a", "b"}) {
      if (e.file != std::string("Production/prod_") + tag + ".txt") continue;
      EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 4),
                (std::vector<std::string>{tag[0] == 'a' ? "1" : "2", tag, e.file, ""}));
    }
    if (e.file.starts_with("Processing/") && !e.file.ends_with("project_areas.txt") &&
        !e.file.ends_with("numyears.txt")) {
      EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 4), (std::vector<std::string>{"", "", "", ""}));
    }
    any_error = any_error || e.severity == "error";
    // On the page with its place, and beside the sub-project of its file.
    EXPECT_NE(page.find("<code>" + ghgreport::escaped(e.file + ":" + e.line + ":" + e.column) + "</code>"),
              std::string::npos);
    EXPECT_NE(page.find(ghgreport::escaped(e.message)), std::string::npos);
    for (const auto& [number, own] : {std::pair{1, std::string("_a.txt")}, std::pair{2, std::string("_b.txt")}}) {
      if (!e.file.ends_with(own) || e.file.starts_with("Processing/")) continue;
      const std::string id = "subproject-" + std::to_string(number) + "-findings";
      const auto note = page.find("id=\"" + id + "\"");
      ASSERT_NE(note, std::string::npos) << id;
      EXPECT_NE(page.find(ghgreport::escaped(e.message), note), std::string::npos) << id;
      EXPECT_NE(page.find("<a class=\"stale\" href=\"#" + id + "\">inputs: "), std::string::npos) << id;
    }
  }
  EXPECT_EQ(page.find("<div class=\"alarm\" id=\"inputs-alarm\"><p><strong>Do not rely on these figures yet") !=
                std::string::npos,
            any_error);
  EXPECT_EQ(page.find("id=\"inputs-alarm\"") != std::string::npos, !expected.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenWorkspaceReport, ::testing::ValuesIn(broken_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
