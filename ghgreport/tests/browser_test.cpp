// The page as a browser draws it. Headless Chromium loads a copy of the
// example's page with a probe script added (the page itself has none); the
// probe measures what every chart drew and writes it into the document, which
// Chromium then dumps. Skipped when no Chromium can be started here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "example_workspace.hpp"
#include "report_checks.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::shell_quote;
using testsupport::temp_workspace;

// GHG_CHROMIUM, else chromium or chromium-browser on PATH.
std::string find_chromium() {
  if (const char* set = std::getenv("GHG_CHROMIUM"); set != nullptr && *set != '\0') return set;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path candidate = fs::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return "";
}

constexpr std::string_view probe = R"js(<script>
(function () {
  // What the page folds is measured unfolded, as a reader who opens it sees it.
  document.querySelectorAll('details').forEach(function (d) { d.open = true; });
  var lines = [];
  document.querySelectorAll('svg.chart[data-subproject]').forEach(function (svg) {
    var k = svg.getAttribute('data-subproject');
    var box = svg.getBoundingClientRect();
    lines.push(['chart', k, '-', Math.round(box.width), Math.round(box.height)].join(' '));
    svg.querySelectorAll('[data-series]').forEach(function (p) {
      var b = p.getBBox();
      var painted = getComputedStyle(p).fill !== 'none' || getComputedStyle(p).stroke !== 'none';
      lines.push(['series', k, p.getAttribute('data-series'), Math.round(b.width), Math.round(b.height),
                  painted ? 'painted' : 'unpainted'].join(' '));
    });
  });
  // Every table in a scrolling box, and the page itself: how wide its content
  // is against the width it has.
  document.querySelectorAll('.wide').forEach(function (box, n) {
    var table = box.querySelector('table');
    var name = table && table.className ? table.className.replace(/ /g, '.') : 'table';
    lines.push(['wide', String(n), name, box.scrollWidth, box.clientWidth].join(' '));
  });
  document.querySelectorAll('svg.chart.comparison-both, svg.chart.comparison-difference').forEach(function (svg) {
    var box = svg.getBoundingClientRect();
    lines.push(['comparison', svg.getAttribute('class').split(' ')[1], '-', Math.round(box.width),
                Math.round(box.height), svg.querySelectorAll('rect').length > 0 ? 'painted' : 'unpainted'].join(' '));
  });
  var root = document.documentElement;
  lines.push(['wide', 'page', 'page', root.scrollWidth, root.clientWidth].join(' '));
  var pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = lines.join('\n');
  document.body.appendChild(pre);
})();
</script>)js";

struct drawn {
  int width = 0;
  int height = 0;
  std::string paint;
};

// The probe's lines for the page Report/index.html of `ws`, as Chromium
// draws it in a laptop's window; empty with `skip` set when it cannot start.
std::vector<std::string> probe_lines(const temp_workspace& ws, std::string& skip) {
  const std::string chromium = find_chromium();
  if (chromium.empty()) {
    skip = "no chromium on PATH (Debian: apt-get install chromium; or set GHG_CHROMIUM)";
    return {};
  }
  std::string page = ws.read("Report/index.html");
  const auto body_end = page.rfind("</body>");
  if (body_end == std::string::npos) {
    ADD_FAILURE() << "no </body>";
    return {};
  }
  page.insert(body_end, probe);
  ws.write("Report/probe.html", page);

  temp_workspace browser(false);
  const fs::path dom_path = browser.root() / "dom.html";
  const fs::path log_path = browser.root() / "chromium.log";
  std::string command = "timeout 120 " + shell_quote(chromium) +
                        " --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --window-size=1280,2000"  // an ordinary laptop window
                        " --disable-component-update --disable-sync --user-data-dir=" +
                        shell_quote((browser.root() / "profile").string());
  // Chromium will not start as root without it; nobody else needs it.
  if (::geteuid() == 0) command += " --no-sandbox";
  command += " --dump-dom " + shell_quote("file://" + (ws.root() / "Report/probe.html").string()) +
             " </dev/null >" + shell_quote(dom_path.string()) + " 2>" + shell_quote(log_path.string());
  const int status = std::system(command.c_str());
  const std::string dom = fs::exists(dom_path) ? temp_workspace::read_file(dom_path) : "";
  if (dom.empty()) {
    const std::string log = fs::exists(log_path) ? temp_workspace::read_file(log_path) : "";
    skip = "chromium could not start (status " + std::to_string(status) +
           "): " + log.substr(log.size() > 600 ? log.size() - 600 : 0);
    return {};
  }
  const auto start = dom.find("<pre id=\"probe\">");
  if (start == std::string::npos) {
    ADD_FAILURE() << "the probe did not run; the page as dumped:\n"
                  << dom.substr(0, 2000);
    return {};
  }
  const auto text_start = start + std::string_view("<pre id=\"probe\">").size();
  return reportchecks::lines_of(dom.substr(text_start, dom.find("</pre>", text_start) - text_start));
}

TEST(Browser, EverySubprojectsChartIsDrawn) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  // With the uncertainty results, so that every table the example has is drawn.
  ASSERT_EQ(testsupport::run_program("ghguncertainty", ws.root()).status, 0);
  ASSERT_EQ(testsupport::run_program("ghgreport", ws.root()).status, 0);
  std::string skip;
  const std::vector<std::string> lines = probe_lines(ws, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  ASSERT_FALSE(lines.empty());

  std::map<std::pair<std::string, std::string>, drawn> seen;  // (sub-project, series or "-") -> box
  std::vector<std::string> too_wide;                          // tables that scroll sideways
  std::size_t boxes = 0;
  for (const auto& line : lines) {
    std::istringstream in(line);
    std::string what, k, series;
    drawn d;
    in >> what >> k >> series >> d.width >> d.height >> d.paint;
    if (what == "wide") {
      ++boxes;
      // content width against the box's own (in CSS pixels, rounded alike)
      if (d.width > d.height) too_wide.push_back(series + " (" + k + "): " + std::to_string(d.width) + " px in " +
                                                 std::to_string(d.height) + " px");
      continue;
    }
    seen[{k, series}] = d;
  }

  for (const char* k : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("sub-project ") + k);
    const std::pair<std::string, std::string> chart{k, "-"};
    ASSERT_TRUE(seen.count(chart));
    EXPECT_GT(seen[chart].width, 300);  // laid out at a readable size
    EXPECT_GT(seen[chart].height, 100);
    for (const char* series : {"upstream", "midstream", "downstream", "total"}) {
      SCOPED_TRACE(series);
      const std::pair<std::string, std::string> key{k, series};
      ASSERT_TRUE(seen.count(key));
      const drawn& d = seen[key];
      EXPECT_GT(d.width, 700);  // across all years of the 856-unit plot
      EXPECT_GT(d.height, 0);
      EXPECT_EQ(d.paint, "painted");
    }
  }
  EXPECT_EQ(seen.count({"4", "-"}), 0u);  // one chart per sub-project, no more
  // At 1280 px every table shows whole, the summary's N2O column included.
  EXPECT_EQ(boxes, 4u);  // the summary, uncertainty and metrics tables, and the page
  EXPECT_EQ(too_wide, std::vector<std::string>{});
}

// The comparison page: its two charts drawn at a readable size, and the
// page as a whole with no sideways scroll at 1280 px.
TEST(Browser, TheComparisonPageFitsAndDrawsBothCharts) {
  temp_workspace ws(false);
  fs::copy(testsupport::example_dir(), ws.root() / "proposed", fs::copy_options::recursive);
  fs::copy(testsupport::example_dir(), ws.root() / "alternative", fs::copy_options::recursive);
  ws.write("alternative/Processing/numyears.txt", " 12\n 10\n 8\n");
  for (const char* side : {"proposed", "alternative"})
    ASSERT_EQ(testsupport::run_program("ghgtally", ws.root() / side).status, 0) << side;
  ASSERT_EQ(testsupport::run_program("ghgreport", ws.root() / "proposed",
                                     {"--against", "../alternative", "--labels",
                                      "The proposed action with a long name,The alternative of no new leases"})
                .status,
            1);  // the alternative's shorter years draw findings: its marks are on the page too
  temp_workspace page(false);
  page.write("Report/index.html", ws.read("proposed/Report/index.html"));
  std::string skip;
  const std::vector<std::string> lines = probe_lines(page, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  std::map<std::string, drawn> charts;
  std::vector<std::string> too_wide;
  for (const auto& line : lines) {
    std::istringstream in(line);
    std::string what, k, series;
    drawn d;
    in >> what >> k >> series >> d.width >> d.height >> d.paint;
    if (what == "comparison") charts[k] = d;
    if (what == "wide" && d.width > d.height) too_wide.push_back(line);
  }
  for (const char* chart : {"comparison-both", "comparison-difference"}) {
    SCOPED_TRACE(chart);
    ASSERT_TRUE(charts.count(chart));
    EXPECT_GT(charts[chart].width, 700);
    EXPECT_GT(charts[chart].height, 150);
    EXPECT_EQ(charts[chart].paint, "painted");
  }
  EXPECT_EQ(too_wide, std::vector<std::string>{});
}

}  // namespace
