#include "ghgreport/chart.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.hpp"
#include "report_checks.hpp"

namespace {

using reportchecks::occurrences;

TEST(ChartScale, RoundStepsAroundZero) {
  const struct {
    double low, high;
    double want_low, want_high, want_step;
  } cases[] = {
      {0, 19762102, 0, 20e6, 5e6},
      {0, 73000000, 0, 80e6, 20e6},
      {-3, 7, -4, 8, 2},
      {0, 1, 0, 1, 0.2},
      {0, 0, 0, 1, 0.2},  // nothing to show
      {0, 1.2e13, 0, 1.25e13, 2.5e12},
      {-5e6, 0, -5e6, 0, 1e6},
  };
  for (const auto& c : cases) {
    const auto s = ghgreport::nice_scale(c.low, c.high, 5);
    SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
    EXPECT_DOUBLE_EQ(s.low, c.want_low);
    EXPECT_DOUBLE_EQ(s.high, c.want_high);
    EXPECT_DOUBLE_EQ(s.step, c.want_step);
  }
  // Near the largest double, rounding up would overflow: the range is kept
  // as it is, finite, with finite steps.
  constexpr double most = std::numeric_limits<double>::max();
  for (const auto& [low, high] : {std::pair{0.0, most}, {-most, most}, {-1.7e308, 0.0}, {0.0, 1.7e308}}) {
    SCOPED_TRACE(std::to_string(low) + " " + std::to_string(high));
    const auto s = ghgreport::nice_scale(low, high, 5);
    EXPECT_LE(s.low, low);
    EXPECT_GE(s.high, high);
    EXPECT_TRUE(std::isfinite(s.low) && std::isfinite(s.high));
    EXPECT_GT(s.step, 0.0);
    EXPECT_LE(s.high / s.step - s.low / s.step, 10.0);
  }
  EXPECT_EQ(ghgreport::unit_for(20e6).words, "million");
  EXPECT_EQ(ghgreport::unit_for(8000).words, "");
  EXPECT_EQ(ghgreport::unit_for(1.25e13).words, "trillion");
}

// "million kt" reads as neither Mt nor Gt: the tonne's ladder takes the next
// prefix, and any other unit, as given, its power of ten.
TEST(ChartScale, TheAxisUnitScaledWithoutWordsOnAMultiple) {
  // clang-format off
  const struct {
    double size;
    std::string_view unit, expected;
  } cases[] = {{1.0, "kt", "kt"},           {1e3, "t", "kt"},
               {1e6, "t", "Mt"},            {1e9, "t", "Gt"},
               {1e6, "kt", "Gt"},           {1e3, "kt", "Mt"},
               {1e12, "Mt", "Et"},          {1e12, "Gt", "Gt \u00d7 10^12"},
               {1e6, "kt CO2e", "kt CO2e \u00d7 10^6"}, {1e3, "lb", "lb \u00d7 10^3"},
               {1e6, "KT", "KT \u00d7 10^6"}};
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.size));
    EXPECT_EQ(ghgreport::scaled_unit(c.size, c.unit), c.expected);
  }
}

TEST(ChartScale, YearLabelsThinnedToRoundSteps) {
  // clang-format off
  const struct {
    std::size_t years, step;
  } cases[] = {{1, 1},    {12, 1},   {16, 1},   {17, 2},    {40, 5},
               {100, 10}, {250, 20}, {400, 25}, {999, 100}, {5000, 500}};
  // clang-format on
  for (const auto& c : cases) {
    const std::size_t step = ghgreport::year_label_step(c.years, 16);
    EXPECT_EQ(step, c.step) << c.years << " years";
    EXPECT_LE((c.years + step - 1) / step, 16u);
  }
}

// Years 2000, 2001, ... with one value everywhere; the rows view into `texts`.
struct year_rows {
  std::vector<std::string> texts;
  std::vector<fixtures::row> rows;
};
year_rows years(std::size_t n, std::string_view value) {
  year_rows y;
  y.texts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    y.texts.push_back(std::to_string(2000 + i));
    y.rows.push_back({y.texts.back(), {value, value, value, value}});
  }
  return y;
}

std::string chart_of(const ghgreport::subproject_stages& sub) {
  std::string svg;
  ghgreport::append_chart(svg, sub, ghgreport::summarize(sub));
  return svg;
}

// The d attribute of the path with data-series="name".
std::string series_path(const std::string& svg, std::string_view name) {
  const std::string key = "data-series=\"" + std::string(name) + "\"";
  const auto at = svg.find(key);
  if (at == std::string::npos) return "(missing)";
  const auto d = svg.find(" d=\"", at) + 4;
  return svg.substr(d, svg.find('"', d) - d);
}

TEST(Chart, FewYearsAreBarsManyAreSteppedAreasWithThinnedLabels) {
  const auto few =
      chart_of(fixtures::same_in_every_stage(3, "Production/prod_a.txt", years(12, "5000.").rows));
  EXPECT_EQ(reportchecks::xml_problem(few), "");
  EXPECT_NE(few.find("data-subproject=\"3\""), std::string::npos);
  for (const char* s : {"upstream", "midstream", "downstream"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(occurrences(series_path(few, s), "M"), 12u);  // one bar a year
    EXPECT_EQ(occurrences(series_path(few, s), "Z"), 12u);
  }
  EXPECT_EQ(occurrences(series_path(few, "total"), "M"), 1u);
  EXPECT_EQ(occurrences(series_path(few, "total"), "L"), 11u);
  EXPECT_NE(few.find(">2000</text>"), std::string::npos);
  EXPECT_NE(few.find(">2011</text>"), std::string::npos);
  EXPECT_NE(few.find(">CO2e, kt</text>"), std::string::npos);  // stacks reach 15000

  const auto many =
      chart_of(fixtures::same_in_every_stage(1, "Production/prod_a.txt", years(999, "5000000.").rows));
  EXPECT_EQ(reportchecks::xml_problem(many), "");
  for (const char* s : {"upstream", "midstream", "downstream"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(occurrences(series_path(many, s), "M"), 1u);  // one outline for all years
  }
  const auto labels = many.substr(many.find("class=\"year-labels\""));
  EXPECT_EQ(occurrences(labels, "</text>"), 10u + 1u);  // 2000, 2100, ... 2900 and the title
  EXPECT_NE(labels.find(">2900</text>"), std::string::npos);
  EXPECT_EQ(labels.find(">2950</text>"), std::string::npos);
  EXPECT_NE(labels.find("labelled every 100 years"), std::string::npos);
  EXPECT_EQ(many.find("<title>2000:"), std::string::npos);  // no hover text for each of 999 years
}

TEST(Chart, YearsThatAreNotNumbersAreMarkedAndBreakTheLine) {
  auto y = years(5, "1000.");
  auto& rows = y.rows;
  rows[2].values = {"Infinity", "1.", "1.", "1."};
  rows[2].year = "<&>\"";
  const auto svg = chart_of(fixtures::same_in_every_stage(2, "Production/prod_a.txt", rows));
  EXPECT_EQ(reportchecks::xml_problem(svg), "");
  EXPECT_EQ(occurrences(svg, "data-gap"), 1u);
  EXPECT_NE(svg.find("<title>&lt;&amp;&gt;&quot;: total Infinity (infinite); upstream Infinity (infinite)"),
            std::string::npos);
  EXPECT_NE(svg.find(">Not a number</text>"), std::string::npos);  // in the legend
  EXPECT_EQ(occurrences(series_path(svg, "upstream"), "M"), 4u);
  EXPECT_EQ(occurrences(series_path(svg, "total"), "M"), 2u);  // the line stops and starts again
}

TEST(Chart, NegativeStagesStackBelowZero) {
  const fixtures::row total{"2015", {"300.", "0.", "0.", "0."}};
  const fixtures::row up{"2015", {"-400.", "0.", "0.", "0."}};
  const fixtures::row mid{"2015", {"1000.", "0.", "0.", "0."}};
  const fixtures::row down{"2015", {"-300.", "0.", "0.", "0."}};
  const auto svg = chart_of(fixtures::subproject(1, "p", {{{total}, {up}, {mid}, {down}}}));
  EXPECT_EQ(reportchecks::xml_problem(svg), "");
  // From -1000 to 1000: zero at y 203, -400 at 260.2, -700 at 303.1, 1000 at 60.
  EXPECT_NE(svg.find(">-1000</text>"), std::string::npos);
  EXPECT_NE(svg.find(">1000</text>"), std::string::npos);
  // Upstream from zero down to -400, downstream on below it to -700; the
  // positive midstream from zero up, whatever the order of the stages.
  EXPECT_EQ(series_path(svg, "upstream"), "M207.8,203h616.3V260.2h-616.3Z");
  EXPECT_EQ(series_path(svg, "midstream"), "M207.8,60h616.3V203h-616.3Z");
  EXPECT_EQ(series_path(svg, "downstream"), "M207.8,260.2h616.3V303.1h-616.3Z");
}

TEST(Chart, NoYearsSaysSo) {
  const auto svg = chart_of(fixtures::same_in_every_stage(4, "p", {}));
  EXPECT_EQ(reportchecks::xml_problem(svg), "");
  EXPECT_NE(svg.find("No years"), std::string::npos);
  EXPECT_EQ(svg.find("data-series"), std::string::npos);
}

// A mark is a red frame and its words; none without one. A sub-project whose
// run stopped before its first year says that, not that it asks for none.
TEST(Chart, AMarkIsFramedAndSaid) {
  const fixtures::row r{"2015", {"3.", "1.", "1.", "1."}};
  auto sub = fixtures::same_in_every_stage(1, "p", {r});
  const auto summary = ghgreport::summarize(sub);
  std::string marked;
  ghgreport::chart_extras extras;
  extras.mark = "Incomplete: 1 of 3 years; inputs: 1 error";
  ghgreport::append_chart(marked, sub, summary, extras);
  EXPECT_EQ(reportchecks::xml_problem(marked), "");
  EXPECT_EQ(occurrences(marked, "<g data-mark=\"\">"), 1u);
  EXPECT_NE(marked.find(">Incomplete: 1 of 3 years; inputs: 1 error</text></g>"), std::string::npos);
  EXPECT_EQ(chart_of(sub).find("data-mark"), std::string::npos);

  auto stopped = fixtures::same_in_every_stage(2, "p", {});
  stopped.asked_years = 3;
  EXPECT_NE(chart_of(stopped).find("No years: the stage files hold none of the years numyears.txt asks."),
            std::string::npos);
}

}  // namespace

namespace {

// Midstream NaN in one year of five, the total NaN with it: upstream and
// downstream are still drawn for every year, midstream for the other four,
// and the missing stage has its own mark.
TEST(Chart, AStageWithoutAValueLeavesTheOthersDrawn) {
  auto y = years(5, "1000.");
  std::vector<fixtures::row> mid = y.rows;
  std::vector<fixtures::row> total = y.rows;
  mid[3].values = {"NaN", "1.", "NaN", "0."};
  total[3].values = {"NaN", "1.", "NaN", "0."};
  const auto sub = fixtures::subproject(1, "p", {total, y.rows, mid, y.rows});
  const auto svg = chart_of(sub);
  EXPECT_EQ(reportchecks::xml_problem(svg), "");
  EXPECT_EQ(occurrences(series_path(svg, "upstream"), "Z"), 5u);
  EXPECT_EQ(occurrences(series_path(svg, "downstream"), "Z"), 5u);
  EXPECT_EQ(occurrences(series_path(svg, "midstream"), "Z"), 4u);
  EXPECT_EQ(occurrences(svg, "data-missing=\"midstream\""), 1u);
  EXPECT_EQ(occurrences(svg, "data-missing"), 1u);
  EXPECT_EQ(occurrences(series_path(svg, "total"), "M"), 2u);  // broken at the NaN year
  EXPECT_NE(svg.find(">Stage without a value (in its colour)</text>"), std::string::npos);

  // Many years: the stepped area of midstream splits around the year.
  auto many = years(300, "1000.");
  std::vector<fixtures::row> many_mid = many.rows;
  many_mid[100].values = {"NaN", "1.", "NaN", "0."};
  const auto dense = chart_of(fixtures::subproject(1, "p", {many.rows, many.rows, many_mid, many.rows}));
  EXPECT_EQ(occurrences(series_path(dense, "midstream"), "M"), 2u);
  EXPECT_EQ(occurrences(series_path(dense, "upstream"), "M"), 1u);
}

TEST(Chart, TheBandAroundTheTotalWhereItsRangeIsKnownAndTheUnitOnTheAxis) {
  const auto sub = fixtures::same_in_every_stage(1, "p", years(5, "2000000.").rows);
  ghgreport::subproject_spread spread;
  for (std::size_t i = 0; i < 5; ++i) spread.total_by_year.push_back({1000, 6e6, 5e6, 6e6, 7e6, 6e6});
  spread.total_by_year[2].p97_5 = std::numeric_limits<double>::quiet_NaN();  // two runs: 0-1 and 3-4
  ghgreport::chart_extras extras;
  extras.unit = "kt";
  extras.spread = &spread;
  std::string svg;
  ghgreport::append_chart(svg, sub, ghgreport::summarize(sub), extras);
  EXPECT_EQ(reportchecks::xml_problem(svg), "");
  EXPECT_EQ(occurrences(series_path(svg, "band"), "Z"), 2u);
  EXPECT_NE(svg.find(">CO2e, Gt</text>"), std::string::npos);
  EXPECT_NE(svg.find(">95 % range of the total (Monte Carlo)</text>"), std::string::npos);
  // The scale takes in the band's top: 7 million over totals of 6 million.
  EXPECT_NE(svg.find(">8</text>"), std::string::npos);

  EXPECT_EQ(chart_of(sub).find("data-series=\"band\""), std::string::npos);  // none without results
}

// The numbers of a path's d attribute.
std::vector<double> numbers_in(const std::string& d) {
  std::vector<double> numbers;
  for (std::size_t i = 0; i < d.size();) {
    if (d[i] != '-' && (d[i] < '0' || d[i] > '9')) {
      ++i;
      continue;
    }
    std::size_t used = 0;
    numbers.push_back(std::stod(d.substr(i), &used));
    i += used;
  }
  return numbers;
}

// A band upside down (2.5th percentile above the 97.5th), as no file read
// gives it but the chart may be handed: both its ends are on the axis.
TEST(Chart, ABandUpsideDownStaysOnTheAxis) {
  const auto sub = fixtures::same_in_every_stage(1, "p", years(3, "1000000.").rows);
  for (const auto& [low, high] : {std::pair{3e38, 1.1e6}, {9e5, -3e38}}) {  // above everything, below everything
    SCOPED_TRACE(std::to_string(low) + " " + std::to_string(high));
    ghgreport::subproject_spread spread;
    for (std::size_t i = 0; i < 3; ++i) spread.total_by_year.push_back({1000, 1e6, 9e5, 1e6, 1.1e6, 1e6});
    spread.total_by_year[2].p2_5 = low;
    spread.total_by_year[2].p97_5 = high;
    ghgreport::chart_extras extras;
    extras.spread = &spread;
    std::string svg;
    ghgreport::append_chart(svg, sub, ghgreport::summarize(sub), extras);
    const auto band = numbers_in(series_path(svg, "band"));
    ASSERT_FALSE(band.empty());
    for (const double v : band) {
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 960.0);
    }
  }
}

// The largest float in every stage, and band ends that no float can be: the
// chart is drawn on a finite axis, without the band ends it cannot draw.
TEST(Chart, ValuesAtTheEdgeOfTheNumbersGiveAFiniteAxis) {
  const auto sub = fixtures::same_in_every_stage(1, "p", years(3, "3.4028235E38").rows);
  ASSERT_EQ(sub[modelio::stage::total].years[0].values[0].value, std::numeric_limits<float>::max());
  for (const double edge : {1.7e308, -1.7e308, std::numeric_limits<double>::max(), 2e39}) {
    SCOPED_TRACE(edge);
    ghgreport::subproject_spread spread;
    for (std::size_t i = 0; i < 3; ++i) spread.total_by_year.push_back({1000, 1e38, 1e38, 1e38, 2e38, 1e38});
    if (edge < 0) {
      spread.total_by_year[1].p2_5 = edge;
    } else {
      spread.total_by_year[1].p97_5 = edge;
    }
    ghgreport::chart_extras extras;
    extras.spread = &spread;
    std::string svg;
    ghgreport::append_chart(svg, sub, ghgreport::summarize(sub), extras);
    EXPECT_EQ(reportchecks::xml_problem(svg), "");
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_LE(occurrences(svg, "<line"), 12u);
    // Years 1 and 3 keep their band, each a short bar of its own.
    EXPECT_EQ(occurrences(series_path(svg, "band"), "Z"), 2u);
    // Three stages of the largest float, about 1.02e39, on ticks 0 to 1.25e39
    // in steps of 2.5e38.
    EXPECT_EQ(occurrences(svg, "text-anchor=\"end\">"), 6u);
    EXPECT_NE(svg.find("text-anchor=\"end\">12499999999"), std::string::npos);
  }
}

}  // namespace
