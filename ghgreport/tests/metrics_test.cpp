#include "ghgreport/metrics.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "report_checks.hpp"

namespace {

using ghgreport::climate_metrics;
using modelio::stage;

TEST(ClimateMetrics, TheTableHoldsTheWeightsOfEachReport) {
  const struct {
    const char* id;
    double ch4, n2o;
  } expected[] = {{"AR4-GWP100", 25, 298},
                  {"AR5-GWP100", 28, 265},
                  {"AR5-GWP100-fossil", 30, 265},
                  {"AR6-GWP100", 29.8, 273},
                  {"AR6-GWP20", 82.5, 273}};
  ASSERT_EQ(climate_metrics.size(), std::size(expected));
  for (std::size_t m = 0; m < climate_metrics.size(); ++m) {
    EXPECT_EQ(climate_metrics[m].id, expected[m].id);
    EXPECT_EQ(climate_metrics[m].ch4, expected[m].ch4);
    EXPECT_EQ(climate_metrics[m].n2o, expected[m].n2o);
    EXPECT_FALSE(climate_metrics[m].source.empty());
  }
}

// By hand: CO2 + w_CH4 x CH4 + w_N2O x N2O. Swapped weights, a sum in
// single precision or a CO2e column taken as CO2 would each give another
// value: 16777216 + 29.8 x 3 + 273 x 7 = 16779216.4 needs double.
TEST(ClimateMetrics, Co2eFromTheGasesInDoublePrecision) {
  const struct {
    fixtures::row row;
    std::array<double, 5> co2e;  // AR4, AR5, AR5 fossil CH4, AR6 100-year, AR6 20-year
  } cases[] = {
      {{"2015", {"9.", "100.", "2.", "1."}}, {448, 421, 425, 432.6, 538}},
      {{"2016", {"0.", "16777216.", "3.", "7."}}, {16779377, 16779155, 16779161, 16779216.4, 16779374.5}},
      {{"2017", {"0.", "-50.", "0.", "0."}}, {-50, -50, -50, -50, -50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.year);
    const auto year = fixtures::year_of(c.row);
    for (std::size_t m = 0; m < climate_metrics.size(); ++m)
      EXPECT_EQ(ghgreport::metric_co2e(year, climate_metrics[m]), c.co2e[m]) << climate_metrics[m].id;
  }
  // A gas that is not a number: what IEEE makes of it; asterisks are unknown.
  const auto& ar6 = climate_metrics[3];
  EXPECT_TRUE(std::isnan(ghgreport::metric_co2e(fixtures::year_of({"2018", {"1.", "1.", "NaN", "1."}}), ar6)));
  EXPECT_EQ(ghgreport::metric_co2e(fixtures::year_of({"2018", {"1.", "1.", "Infinity", "1."}}), ar6), INFINITY);
  EXPECT_TRUE(std::isnan(ghgreport::metric_co2e(fixtures::year_of({"2018", {"1.", "1.", "1.", "*****"}}), ar6)));
}

ghgreport::subproject_stages with_a_gap() {
  const fixtures::row a{"2015", {"448.", "100.", "2.", "1."}};
  const fixtures::row b{"2016", {"0.", "16777216.", "3.", "7."}};
  const fixtures::row nan{"2016", {"NaN", "1.", "NaN", "0."}};
  return fixtures::subproject(1, "Production/prod_a.txt", {{{a, b}, {a, nan}, {a, b}, {b, b}}});
}

TEST(ClimateMetrics, SumsLeaveOutYearsThatAreNotNumbers) {
  const auto sums = ghgreport::sum_metrics(with_a_gap());
  const auto& total = sums[static_cast<std::size_t>(stage::total)];
  EXPECT_EQ(total[4].sum, 538.0 + 16779374.5);
  EXPECT_EQ(total[4].left_out, 0u);
  const auto& up = sums[static_cast<std::size_t>(stage::upstream)];
  EXPECT_EQ(up[1].sum, 421.0);
  EXPECT_EQ(up[1].left_out, 1u);
  EXPECT_EQ(sums[static_cast<std::size_t>(stage::downstream)][0].sum, 2.0 * 16779377.0);
}

TEST(ClimateMetrics, LongCsvOneRowPerStageYearAndMetric) {
  ghgreport::workspace_stages ws;
  ws.subprojects.push_back(with_a_gap());
  ws.subprojects.back().prodfilename = modelio::text24("Production/a,b.txt");
  const std::string csv = ghgreport::metrics_csv(ws, "kt");
  std::string problem;
  const auto rows = reportchecks::read_csv(csv, problem);
  ASSERT_TRUE(rows.has_value()) << problem;
  ASSERT_EQ(rows->size(), 1u + 4 * 2 * 5);
  EXPECT_EQ((*rows)[0], (std::vector<std::string>{"subproject", "tag", "production_file", "name", "stage", "year", "metric", "co2e_kt"}));
  EXPECT_EQ((*rows)[1], (std::vector<std::string>{"1", "a", "Production/a,b.txt", "", "total", "2015", "AR4-GWP100", "448"}));
  EXPECT_EQ((*rows)[9], (std::vector<std::string>{"1", "a", "Production/a,b.txt", "", "total", "2016", "AR6-GWP100", "16779216.4"}));
  EXPECT_EQ((*rows)[17], (std::vector<std::string>{"1", "a", "Production/a,b.txt", "", "upstream", "2016", "AR5-GWP100", "NaN"}));
  EXPECT_EQ((*rows)[8],
            (std::vector<std::string>{"1", "a", "Production/a,b.txt", "", "total", "2016", "AR5-GWP100-fossil", "16779161"}));
  EXPECT_EQ(rows->back(), (std::vector<std::string>{"1", "a", "Production/a,b.txt", "", "downstream", "2016", "AR6-GWP20", "16779374.5"}));
}

// All sub-projects together from their totals' rows (the stages' rows are
// zero, so a sum of the wrong row shows), and which metric gives the least
// and the most: AR5 and AR6 20-year here, neither of them the first.
TEST(ClimateMetrics, AllSubprojectsComparedUnderEveryMetric) {
  const fixtures::row zero{"2015", {"0.", "0.", "0.", "0."}};
  ghgreport::workspace_stages ws;
  ws.subprojects.push_back(
      fixtures::subproject(1, "Production/prod_a.txt", {{{{"2015", {"9.", "100.", "2.", "1."}}}, {zero}, {zero}, {zero}}}));
  ws.subprojects.push_back(
      fixtures::subproject(2, "Production/prod_b.txt", {{{{"2015", {"9.", "100.", "0.", "1."}}}, {zero}, {zero}, {zero}}}));
  std::vector<ghgreport::metric_sums> sums;
  for (const auto& sub : ws.subprojects) sums.push_back(ghgreport::sum_metrics(sub));

  const ghgreport::metric_comparison c = ghgreport::compare_metrics(ws, sums);
  // 448 + 398, 421 + 365, 425 + 365, 432.6 + 373, 538 + 373
  const std::array<double, 5> all{846, 786, 790, 805.6, 911};
  for (std::size_t m = 0; m < all.size(); ++m) EXPECT_DOUBLE_EQ(c.all[m].sum, all[m]) << m;
  EXPECT_EQ(c.years, 2u);
  EXPECT_EQ(c.lowest, 1u);
  EXPECT_EQ(c.highest, 4u);
  EXPECT_TRUE(c.comparable());

  ws.subprojects[1].asked_years = 2;  // its files hold one of two years
  EXPECT_FALSE(ghgreport::compare_metrics(ws, sums).comparable());
}

}  // namespace
