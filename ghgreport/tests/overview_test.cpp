// The figures at the top of the page and their chart.

#include "ghgreport/overview.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "ghgreport/chart.hpp"
#include "report_checks.hpp"

namespace {

using reportchecks::occurrences;
using reportchecks::overview_row;

// Per year: total, upstream, midstream, downstream CO2e (the other gases 0).
ghgreport::subproject_stages two_years(int number, std::string_view name, const std::array<const char*, 4>& y1,
                                       const std::array<const char*, 4>& y2) {
  std::array<std::vector<fixtures::row>, 4> stages;
  for (std::size_t s = 0; s < 4; ++s)
    stages[s] = {{"2015", {y1[s], "0.", "0.", "0."}}, {"2016", {y2[s], "0.", "0.", "0."}}};
  return fixtures::subproject(number, name, stages);
}

ghgreport::spread range(double low, double high) {
  ghgreport::spread s;
  s.p2_5 = low;
  s.p97_5 = high;
  return s;
}

// Sub-project 2 is the larger, though its downstream is negative; midstream
// is the largest stage of all though no single sub-project's largest.
struct three {
  ghgreport::workspace_stages ws;
  std::vector<ghgreport::subproject_summary> summaries;
  three() {
    ws.subprojects.push_back(two_years(1, "Production/prod_a.txt", {"300.", "100.", "150.", "50."},
                                       {"301.", "100.", "150.", "50."}));
    ws.subprojects.push_back(two_years(2, "Production/prod_b.txt", {"1000.", "700.", "400.", "-100."},
                                       {"1000.", "700.", "400.", "-100."}));
    ws.subprojects.push_back(two_years(3, "Production/prod_c.txt", {"500.", "0.", "450.", "50."},
                                       {"500.", "0.", "450.", "50."}));
    for (const auto& sub : ws.subprojects) summaries.push_back(ghgreport::summarize(sub));
  }
};

TEST(Overview, FiguresOfAllTogetherTheLargestAndTheRangesThatAreKnown) {
  const three t;
  ghgreport::uncertainty_results u;
  u.subprojects.resize(3);
  u.subprojects[0].total_over_years = range(500, 700);
  u.subprojects[1].total_over_years = range(std::nan(""), 2100);  // one end NaN: no range
  u.subprojects[2].total_over_years = range(900, 1100);
  u.total_of_all = range(3400, 3800);

  const ghgreport::overview_figures g = ghgreport::overview_figures_of(t.ws, t.summaries, &u);
  EXPECT_TRUE(g.all_summed);
  EXPECT_EQ(g.total, 601.0 + 2000.0 + 1000.0);  // the total files' own sums, not their stages'
  EXPECT_EQ(g.stages, (std::array<double, 3>{1600.0, 2000.0, 0.0}));
  EXPECT_EQ(g.largest, 1u);
  EXPECT_EQ(g.largest_stage, 1u);  // midstream 2000 against upstream 1600
  ASSERT_TRUE(g.range.has_value());
  EXPECT_EQ(g.range->p97_5, 3800.0);
  EXPECT_TRUE(g.subprojects[0].range.has_value());
  EXPECT_FALSE(g.subprojects[1].range.has_value());
  EXPECT_EQ(g.subprojects[1].stages, (std::array<double, 3>{1400.0, 800.0, -200.0}));

  // Without current results no range anywhere.
  const ghgreport::overview_figures none = ghgreport::overview_figures_of(t.ws, t.summaries, nullptr);
  EXPECT_FALSE(none.range.has_value());
  EXPECT_FALSE(none.subprojects[0].range.has_value());
}

TEST(Overview, AnIncompleteSubprojectHasNoSumAndNeitherHaveAll) {
  three t;
  t.ws.subprojects[2].asked_years = 3;  // of which the files hold 2
  t.summaries[2] = ghgreport::summarize(t.ws.subprojects[2]);
  ghgreport::uncertainty_results u;
  u.subprojects.resize(3);
  u.total_of_all = range(3400, 3800);
  const ghgreport::overview_figures g = ghgreport::overview_figures_of(t.ws, t.summaries, &u);
  EXPECT_FALSE(g.all_summed);
  EXPECT_FALSE(g.range.has_value());
  EXPECT_TRUE(g.subprojects[0].summed);
  EXPECT_FALSE(g.subprojects[2].summed);

  std::string svg;
  ghgreport::append_overview_chart(svg, t.ws, g, {"", "", "Incomplete: 2 of 3 years"}, "t");
  EXPECT_EQ(reportchecks::xml_problem(svg), "");
  const std::string row3 = overview_row(svg, 3);
  EXPECT_NE(row3.find("<g data-mark=\"\">"), std::string::npos);
  EXPECT_NE(row3.find("Incomplete: 2 of 3 years"), std::string::npos);
  EXPECT_NE(row3.find(">no sum: the results are incomplete</text>"), std::string::npos);
  EXPECT_EQ(row3.find("data-series"), std::string::npos);  // no bar for it
  EXPECT_EQ(overview_row(svg, 1).find("data-mark"), std::string::npos);
}

TEST(Overview, EachRowStacksItsStagesFromZeroWithTheTotalAndItsRange) {
  const three t;
  ghgreport::uncertainty_results u;
  u.subprojects.resize(3);
  u.subprojects[0].total_over_years = range(500, 700);
  u.subprojects[1].total_over_years = range(std::nan(""), std::nan(""));
  u.subprojects[2].total_over_years = range(std::nan(""), std::nan(""));
  const ghgreport::overview_figures g = ghgreport::overview_figures_of(t.ws, t.summaries, &u);
  std::string svg;
  ghgreport::append_overview_chart(svg, t.ws, g, {}, "t");
  EXPECT_EQ(reportchecks::xml_problem(svg), "");
  EXPECT_NE(svg.find(">CO2e over the years, Mt</text>"), std::string::npos);
  EXPECT_EQ(occurrences(svg, "data-series=\"range\""), 1u);
  EXPECT_NE(overview_row(svg, 1).find("data-series=\"range\""), std::string::npos);
  // x of a value: the scale is -500 to 2500 (nice_scale of -200 .. 2200)
  // over 250 to 860 units. Sub-project 2: upstream from 0 to 1400,
  // midstream on to 2200, downstream negative, left of zero.
  ASSERT_EQ(ghgreport::nice_scale(-200, 2200, 5).low, -500.0);
  const auto x = [](double v) { return 250.0 + (v + 500.0) / 3000.0 * 610.0; };
  const std::string row2 = overview_row(svg, 2);
  const auto rect_x = [&](std::string_view series) {
    const auto at = row2.find("data-series=\"" + std::string(series) + "\"");
    if (at == std::string::npos) return -1.0;
    const auto v = row2.find(" x=\"", at) + 4;
    return std::stod(row2.substr(v, row2.find('"', v) - v));
  };
  EXPECT_NEAR(rect_x("upstream"), x(0), 0.051);
  EXPECT_NEAR(rect_x("midstream"), x(1400), 0.051);
  EXPECT_NEAR(rect_x("downstream"), x(-200), 0.051);
  // The figure beside the bar in millions, the whole numbers on hover.
  EXPECT_NE(row2.find(">0.00200</text>"), std::string::npos);
  // Sub-project 1's figure: right of its whisker, whose upper end (700)
  // lies past the bar (600) and the total (601), not on it.
  const std::string row1 = overview_row(svg, 1);
  const auto figure = row1.rfind("<text x=\"", row1.find(">0.000601</text>")) + 9;
  ASSERT_NE(figure, std::string::npos + 9) << row1;
  EXPECT_NEAR(std::stod(row1.substr(figure, row1.find('"', figure) - figure)), x(700) + 6.0, 0.051) << row1;
  EXPECT_NE(row2.find("total 2,000 t; upstream 1,400; midstream 800; downstream -200</title>"), std::string::npos)
      << row2;
}

}  // namespace
