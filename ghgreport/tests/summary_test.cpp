#include "ghgreport/summary.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using ghgreport::gas;
using modelio::stage;

// Three years. 2015: the total is the sum of its stages. 2016: CO2e one
// above, CH4 two below, the midstream file's year text differs. 2017:
// upstream CO2e is Infinity and midstream N2O asterisks, so those gases are
// not compared; CO2 is, and differs by 2^24 + 2 - (2^24 + 1) = 1.
ghgreport::subproject_stages three_years() {
  return fixtures::subproject(1, "Production/prod_a.txt",
                              {{
                                  {{"2015", {"448.", "100.", "2.", "1."}},
                                   {"2016", {"1001.", "500.", "8.", "1."}},
                                   {"2017", {"50.", "16777218.", "0.", "3."}}},
                                  {{"2015", {"148.", "50.", "2.", "0."}},
                                   {"2016", {"600.", "300.", "10.", "0."}},
                                   {"2017", {"Infinity", "16777216.", "0.", "1."}}},
                                  {{"2015", {"0.", "0.", "0.", "0."}},
                                   {"201X", {"100.", "100.", "0.", "0."}},
                                   {"2017", {"20.", "1.", "0.", "**************"}}},
                                  {{"2015", {"300.", "50.", "0.", "1."}},
                                   {"2016", {"300.", "100.", "0.", "1."}},
                                   {"2017", {"30.", "0.", "0.", "1."}}},
                              }});
}

TEST(Summary, SumsLeaveOutWhatIsNotANumber) {
  const auto s = ghgreport::summarize(three_years());
  EXPECT_DOUBLE_EQ(s.sum(stage::total, gas::co2e).sum, 448.0 + 1001.0 + 50.0);
  EXPECT_EQ(s.sum(stage::total, gas::co2e).left_out, 0u);
  EXPECT_DOUBLE_EQ(s.sum(stage::upstream, gas::co2e).sum, 148.0 + 600.0);
  EXPECT_EQ(s.sum(stage::upstream, gas::co2e).left_out, 1u);
  EXPECT_DOUBLE_EQ(s.sum(stage::midstream, gas::n2o).sum, 0.0);
  EXPECT_EQ(s.sum(stage::midstream, gas::n2o).left_out, 1u);
  // Whole numbers beyond float's 2^24 add exactly in double.
  EXPECT_DOUBLE_EQ(s.sum(stage::total, gas::co2).sum, 100.0 + 500.0 + 16777218.0);
}

TEST(Summary, EveryTotalThatDiffersFromItsStagesIsFound) {
  const auto s = ghgreport::summarize(three_years());
  ASSERT_EQ(s.mismatches.size(), 3u);
  EXPECT_EQ(s.mismatches[0].record, 1u);
  EXPECT_EQ(s.mismatches[0].which, gas::co2e);
  EXPECT_DOUBLE_EQ(s.mismatches[0].difference(), 1.0);
  EXPECT_EQ(s.mismatches[1].record, 1u);
  EXPECT_EQ(s.mismatches[1].which, gas::ch4);
  EXPECT_DOUBLE_EQ(s.mismatches[1].difference(), -2.0);
  EXPECT_EQ(s.mismatches[2].record, 2u);
  EXPECT_EQ(s.mismatches[2].which, gas::co2);
  EXPECT_DOUBLE_EQ(s.mismatches[2].total, 16777218.0);
  EXPECT_DOUBLE_EQ(s.mismatches[2].stages, 16777217.0);
  EXPECT_EQ(ghgreport::largest_mismatch(s), &s.mismatches[1]);  // |-2| is the largest

  EXPECT_EQ(s.gap_records, (std::vector<std::size_t>{2}));
  EXPECT_EQ(s.year_differences, (std::vector<std::size_t>{1}));
  EXPECT_TRUE(s.totals_differ(gas::co2e));
  EXPECT_TRUE(s.totals_differ(gas::co2));
  EXPECT_TRUE(s.totals_differ(gas::ch4));
  // 2017's N2O sums differ only because the asterisks are left out: no mismatch.
  EXPECT_FALSE(s.totals_differ(gas::n2o));
}

TEST(Summary, NoMismatchWhenTotalsAreTheirStagesSums) {
  const fixtures::row equal{"2015", {"448.", "100.", "2.", "1."}};
  const fixtures::row zero{"2015", {"0.", "0.", "0.", "0."}};
  const auto s = ghgreport::summarize(fixtures::subproject(1, "p", {{{equal}, {equal}, {zero}, {zero}}}));
  EXPECT_TRUE(s.mismatches.empty());
  EXPECT_EQ(ghgreport::largest_mismatch(s), nullptr);
  EXPECT_TRUE(s.gap_records.empty());
  for (const gas g : ghgreport::gases) EXPECT_FALSE(s.totals_differ(g));
}

}  // namespace

// Where a total's difference from its stages stops being rounding: 2 for the
// four printed values, 8 ulp of the float at the larger size. The sizes sit
// on both sides of a power of two, where the ulp doubles.
TEST(Summary, DifferencesBeyondRoundingAreTold) {
  const struct {
    double total, stages;
    bool beyond;
  } cases[] = {
      {204145100.0, 204145096.0, false},  // the example's: 4 where the ulp is 16
      {204145100.0, 204144970.0, false},  // 130 = 2 + 8 x 16
      {204145100.0, 204144969.0, true},
      {19762102.0, 19762084.0, false},  // 18 = 2 + 8 x 2
      {19762102.0, 19762083.0, true},
      {16777215.0, 16777205.0, false},  // below 2^24 the ulp is 1: 10 = 2 + 8 x 1
      {16777215.0, 16777204.0, true},
      {16777216.0, 16777234.0, false},  // at 2^24 it is 2, whichever of the two is larger
      {1344.0, 448.0, true},            // a stage counted twice
      {-5000.0, -5003.0, true},         // negative: the size counts, 2 + 8 x 2^-10
      {-5000.0, -5002.0, false},
      {-16777216.0, -16777234.0, false},  // at -2^24 the ulp of its size, 2, not the 1 just above it
  };
  for (const auto& c : cases) {
    const ghgreport::total_mismatch m{0, gas::co2e, c.total, c.stages};
    EXPECT_EQ(m.beyond_rounding(), c.beyond) << c.total << " against " << c.stages;
  }
}
