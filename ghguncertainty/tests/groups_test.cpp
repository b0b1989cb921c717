// Processing/uncertainty.txt: what a good file gives, and the exact message
// of each kind of bad line.

#include <gtest/gtest.h>

#include "ghguncertainty/groups.hpp"
#include "modelio/error.hpp"

namespace {

using namespace ghguncertainty;

// The shape that every parse in these tests checks its selectors against: two sub-projects, two
// oil rows, three gas rows and an empty coal table. The expected messages quote these counts, such
// as "a number from 1 to 2", so a change here means changing the table of bad lines too.
workspace_shape two_subprojects() {
  workspace_shape s;
  // The order gives the numbers: the first name is sub-project 1 and the second is 2. A line may
  // therefore write either 2 or Production/prod_b.txt for the same one.
  s.production_names = {"Production/prod_a.txt", "Production/prod_b.txt"};
  s.rows[0] = 2;  // oil
  s.rows[1] = 3;  // natural gas
  // A table without rows has a message of its own, "it has no rows", because a range from 1 to 0
  // would make no sense.
  s.rows[2] = 0;  // coal
  return s;
}

TEST(Groups, EveryKindWithItsSelectorsAndComments) {
  // Tabs, doubled blanks, a trailing comment, mixed case and one CR LF ending are spread over
  // lines that are otherwise good, so each of them has to be harmless. The last line has a range
  // of 0, which is accepted: a spread of no width is not an error.
  const std::string text =
      "# a comment line\n"
      "\n"
      "production oil\t normal 10   # trailing comment\n"
      "Production GAS Production/prod_b.txt lognormal -20% +30%\r\n"
      "onsite ch4 1 uniform 5\n"
      "factor oil co2 triangular 2.5\n"
      "factor gas n2o 3 normal 4\n"
      "consumption gas 2 lognormal 10\n"
      "midstream coal output normal 1\n"
      "excluded oil uniform 50\n"
      "production oil 2 normal 0\n";
  const auto groups = parse_groups(text, "U", two_subprojects());
  // Eleven lines less the comment and the blank one leave nine groups. This must stop the test
  // when it fails, since the indexes below would otherwise read past the end of the vector.
  ASSERT_EQ(groups.size(), 9u);

  EXPECT_EQ(groups[0].text, "production oil normal 10");  // blanks folded, comment gone
  // Comment and blank lines count towards the line number, though they give no group. Here group g
  // stands on line g + 3, and the number matches what an editor shows.
  EXPECT_EQ(groups[0].line, 3);
  EXPECT_EQ(groups[0].kind, group_kind::production);
  EXPECT_EQ(groups[0].which_fuel, fuel::oil);
  // Zero means that the line named no sub-project and so is not tied to one. Real sub-projects
  // count from 1, which keeps 0 free for this.
  EXPECT_EQ(groups[0].subproject, 0u);
  EXPECT_EQ(groups[0].spread.kind, distribution_kind::normal);
  // A single range fills both ends, and the lower end is held as a size without its sign: 10 gives
  // 10.0 below and 10.0 above.
  EXPECT_EQ(groups[0].spread.lower_percent, 10.0);
  EXPECT_EQ(groups[0].spread.upper_percent, 10.0);

  EXPECT_EQ(groups[1].which_fuel, fuel::natural_gas);  // words in any case
  EXPECT_EQ(groups[1].subproject, 2u);                 // by production name
  EXPECT_EQ(groups[1].spread.kind, distribution_kind::lognormal);
  // The minus of -20% is dropped here, as the field itself says which side it is. The three-point
  // fields keep their signs, so the two sets of fields cannot be read in the same way.
  EXPECT_EQ(groups[1].spread.lower_percent, 20.0);
  // This line of the text ends in CR LF. Getting 30.0 shows that neither the per cent sign nor the
  // carriage return stays attached to the last word.
  EXPECT_EQ(groups[1].spread.upper_percent, 30.0);

  EXPECT_EQ(groups[2].kind, group_kind::onsite);
  EXPECT_EQ(groups[2].which_gas, gas::ch4);
  EXPECT_EQ(groups[2].subproject, 1u);  // by number

  // As with sub-projects, rows count from 1 and 0 stands for no row given. A consumption line has
  // no such form: without a row it is refused, since one multiplier on all rows would leave the
  // shares unchanged.
  EXPECT_EQ(groups[3].row, 0u);  // the whole column
  EXPECT_EQ(groups[3].spread.upper_percent, 2.5);
  EXPECT_EQ(groups[4].which_gas, gas::n2o);
  EXPECT_EQ(groups[4].row, 3u);
  EXPECT_EQ(groups[5].kind, group_kind::consumption);
  EXPECT_EQ(groups[5].row, 2u);
  // The word output in the file selects this field; the other words a midstream line takes there
  // are the three gases.
  EXPECT_EQ(groups[6].field, midstream_field::national_output);
  EXPECT_EQ(groups[6].which_fuel, fuel::coal);
  EXPECT_EQ(groups[7].kind, group_kind::excluded);
  EXPECT_EQ(groups[8].subproject, 2u);  // overlaps line 3 without repeating it
}

// The forms after the distribution's name: one range, two signed ends or three points, and then
// the words mean or truncated. The parser has to tell from the words themselves where the numbers
// stop.
TEST(Groups, ThreePointsMeanAndTruncation) {
  const auto groups = parse_groups(
      "production oil triangular -20 0 +40\n"
      "production gas pert -10% 5 30%\n"
      "onsite n2o lognormal -50 +100 mean\n"
      "production coal normal 60 truncated\n"
      "onsite ch4 triangular 10 truncated\n",
      "U", two_subprojects());
  ASSERT_EQ(groups.size(), 5u);
  const distribution& tri = groups[0].spread;
  EXPECT_EQ(tri.kind, distribution_kind::triangular);
  EXPECT_TRUE(tri.three_point);
  // The points are signed distances from the value in per cent: -20 puts the least multiplier at
  // 0.8, and +40 puts the greatest at 1.4.
  EXPECT_EQ(tri.minimum_percent, -20.0);
  EXPECT_EQ(tri.most_likely_percent, 0.0);
  EXPECT_EQ(tri.maximum_percent, 40.0);
  const distribution& pert = groups[1].spread;
  EXPECT_EQ(pert.kind, distribution_kind::pert);
  EXPECT_EQ(pert.minimum_percent, -10.0);
  // A pert point may leave out its plus, unlike the upper end of a lognormal range, where "-10 20"
  // is refused. Three points carry their order already, from least to greatest.
  EXPECT_EQ(pert.most_likely_percent, 5.0);  // a point without a sign lies above the value
  EXPECT_EQ(pert.maximum_percent, 30.0);
  EXPECT_TRUE(groups[2].spread.mean_at_value);
  EXPECT_FALSE(groups[2].spread.truncated_at_zero);
  // Without the word this line would be refused. A 95 % range of 60 means a standard deviation of
  // about 60 / 1.96 = 30.6, so zero lies some 3.3 deviations below the value and negative
  // multipliers are possible.
  EXPECT_TRUE(groups[3].spread.truncated_at_zero);
  EXPECT_FALSE(groups[3].spread.mean_at_value);
  EXPECT_FALSE(groups[4].spread.three_point);  // one range, then the option
  EXPECT_TRUE(groups[4].spread.truncated_at_zero);
  EXPECT_EQ(groups[3].text, "production coal normal 60 truncated");
}

// The words after years follow the range and its options; with truncated placed after them, a line
// is refused. All the groups here are production or onsite, the two kinds that take these words.
TEST(Groups, HowAnErrorBehavesOverTheYears) {
  const auto groups = parse_groups(
      "production oil normal 10\n"
      "production gas 2 lognormal -20 +30 years same\n"
      "onsite ch4 triangular 10 YEARS Independent\n"
      "onsite co2 normal 60 truncated years correlated 0.6\n"
      "onsite n2o lognormal -50 +100 mean years correlated -1\n"
      "production coal triangular -20 0 +40 years correlated +0.25\n",
      "U", two_subprojects());
  ASSERT_EQ(groups.size(), 6u);
  // The first two entries agree because a line without years words behaves as if it said years
  // same, so existing files need no change to keep that meaning.
  const year_behaviour expected[] = {year_behaviour::same, year_behaviour::same,
                                     year_behaviour::independent, year_behaviour::correlated,
                                     year_behaviour::correlated, year_behaviour::correlated};
  // The correlation stays 0 unless the line says correlated. Both -1 and a leading plus are
  // accepted; the comparison below is exact, so the parsed text must give the very double of the
  // literal.
  const double rho[] = {0.0, 0.0, 0.0, 0.6, -1.0, 0.25};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    EXPECT_EQ(groups[g].years, expected[g]) << g;
    EXPECT_EQ(groups[g].year_rho, rho[g]) << g;
  }
  EXPECT_FALSE(groups[2].spread.three_point);  // one range, then the words
  EXPECT_TRUE(groups[3].spread.truncated_at_zero);
  EXPECT_TRUE(groups[5].spread.three_point);
}

// Correlations are resolved after the groups have been read, so the first line may name groups
// that come later. A word after correlate is matched to a group's name or to a line number, and
// both ways must lead to the same index.
TEST(Groups, NamesAndCorrelationsByNameOrLine) {
  const auto setup = parse_uncertainty(
      "correlate oil gas_b -0.4   # before the groups it names\n"
      "oil: production oil normal 10\n"
      "gas_b: production gas 2 normal 5\n"
      "onsite ch4 lognormal 50\n"
      "CORRELATE 4 oil +0.6\n",
      "U", two_subprojects());
  ASSERT_EQ(setup.groups.size(), 3u);
  // The name may repeat a word of the language, here a fuel, because the colon sets it apart from
  // the input that follows.
  EXPECT_EQ(setup.groups[0].name, "oil");
  EXPECT_EQ(setup.groups[0].text, "oil: production oil normal 10");
  // A group without a name has an empty one, and can still be correlated through its line number.
  EXPECT_EQ(setup.groups[2].name, "");
  ASSERT_EQ(setup.correlations.size(), 2u);
  EXPECT_EQ(setup.correlations[0].first, 0u);
  EXPECT_EQ(setup.correlations[0].second, 1u);
  EXPECT_EQ(setup.correlations[0].rho, -0.4);
  EXPECT_EQ(setup.correlations[0].line, 1);
  // The pair keeps the order in which it was written, here 2 and then 0; it is not sorted. For
  // finding repeats the order does not count: "a 2" followed by "2 a" is refused as the same two
  // groups.
  EXPECT_EQ(setup.correlations[1].first, 2u);  // line 4's group
  EXPECT_EQ(setup.correlations[1].second, 0u);
  EXPECT_EQ(setup.correlations[1].rho, 0.6);
}

// The semicolon goes into the stored text, not into the name used for the lookup. If the comma
// were replaced before the lookup, the path would match no production name and the line would be
// refused.
TEST(Groups, CommasBecomeSemicolonsInTheGroupText) {
  workspace_shape s = two_subprojects();
  s.production_names[0] = "Production/a,b.txt";
  const auto groups = parse_groups("production oil Production/a,b.txt  normal 10\n", "U", s);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].subproject, 1u);
  EXPECT_EQ(groups[0].text, "production oil Production/a;b.txt normal 10");
}

// A file with nothing to vary is valid and gives an empty vector, not an error, whether it has no
// bytes at all or just comments and blanks.
TEST(Groups, AnEmptyFileHasNoGroups) {
  EXPECT_TRUE(parse_groups("", "U", two_subprojects()).empty());
  EXPECT_TRUE(parse_groups("# nothing\n   \n", "U", two_subprojects()).empty());
}

// One faulty input and the whole message it must give. A new case needs a new row and no other
// code.
struct bad_line {
  // May hold several lines, since some faults lie between lines: repeated inputs, names used
  // twice, correlations that clash. In the first three-way clash 0.9, 0.9 and -0.9 give a
  // determinant of 1 - 1.458 - 2.43 = -2.888, and a negative one rules out a correlation matrix.
  const char* text;
  // Columns count from 1 and point at the first character of the word at fault. For a missing word
  // the column is one past the end of the text: "production" has ten characters, so the fuel is
  // missed at column 11.
  const char* message;
};

// The probabilities in the messages follow from the 95 % range. Uniform 200 has a half-width of
// 200 / 0.95 = 210.5, so the part below -100 is 110.5 / 421 = 0.263. Triangular 99 has a
// half-width of 127.5, which leaves (1 - 100 / 127.5) squared, halved, or 0.0233. Normal 24 is
// refused at 1.59e-16 as well, so a tiny chance is no excuse. Changing how a range is turned into
// a distribution changes these figures.
const bad_line bad_lines[] = {
    {"prodution oil normal 10",
     "U: line 1, column 1: unknown input \"prodution\": production, onsite, factor, consumption, midstream or excluded"},
    {"production oill normal 10", "U: line 1, column 12: unknown fuel \"oill\": oil, gas or coal"},
    {"production", "U: line 1, column 11: a fuel is missing: oil, gas or coal"},
    {"production oil",
     "U: line 1, column 15: a distribution is missing: normal, lognormal, uniform, triangular or pert"},
    {"production oil normal",
     "U: line 1, column 22: the range is missing: the 95 % range in per cent, such as 10 (for -10 % to +10 %)"},
    {"production oil 3 normal 10",
     "U: line 1, column 16: no sub-project \"3\": a number from 1 to 2 or a production file named in "
     "Processing/project_areas.txt"},
    {"onsite co2 Production/prod_c.txt normal 10",
     "U: line 1, column 12: no sub-project \"Production/prod_c.txt\": a number from 1 to 2 or a production file "
     "named in Processing/project_areas.txt"},
    {"production oil gauss 10",
     "U: line 1, column 16: unknown distribution \"gauss\": normal, lognormal, uniform, triangular or pert"},
    {"production oil 2 gauss 10",
     "U: line 1, column 18: unknown distribution \"gauss\": normal, lognormal, uniform, triangular or pert"},
    {"onsite co 1 normal 10", "U: line 1, column 8: unknown gas \"co\": co2, ch4 or n2o"},
    {"factor oil co3 normal 5", "U: line 1, column 12: unknown gas \"co3\": co2, ch4 or n2o"},
    {"factor oil co2 3 normal 5", "U: line 1, column 16: no row \"3\" in the oil table: a number from 1 to 2"},
    {"factor oil co2 0 normal 5", "U: line 1, column 16: no row \"0\" in the oil table: a number from 1 to 2"},
    {"consumption coal 1 normal 5", "U: line 1, column 18: no row \"1\" in the coal table: it has no rows"},
    {"consumption gas normal 5",
     "U: line 1, column 17: consumption needs a row of the gas table: one multiplier on every row leaves the "
     "shares as they are"},
    {"midstream oil volume normal 5",
     "U: line 1, column 15: unknown midstream parameter \"volume\": co2, ch4, n2o or output"},
    {"excluded oil 1 normal 5",
     "U: line 1, column 14: unknown distribution \"1\": normal, lognormal, uniform, triangular or pert"},
    {"production oil normal ten", "U: line 1, column 23: bad range \"ten\": a number of per cent, such as 10 or 2.5"},
    {"production oil normal inf", "U: line 1, column 23: bad range \"inf\": a number of per cent, such as 10 or 2.5"},
    {"production oil normal 1e999",
     "U: line 1, column 23: bad range \"1e999\": a number of per cent, such as 10 or 2.5"},
    {"production oil normal --5", "U: line 1, column 23: bad range \"--5\": a number of per cent, such as 10 or 2.5"},
    {"production oil normal 10%%",
     "U: line 1, column 23: bad range \"10%%\": a number of per cent, such as 10 or 2.5"},
    {"production oil normal +10",
     "U: line 1, column 23: an uneven range begins with its lower end, such as -20 +30"},
    {"production oil lognormal -10",
     "U: line 1, column 29: the upper end of the range is missing: such as -20 +30"},
    // A lone signed lower end: the forms the distribution takes.
    {"production oil normal -10",
     "U: line 1, column 23: an uneven range needs lognormal: normal takes one range, such as 10 (for -10 % to +10 %)"},
    {"production oil uniform -10",
     "U: line 1, column 24: an uneven range needs lognormal: uniform takes one range, such as 10 (for -10 % to +10 %)"},
    {"production oil triangular -10",
     "U: line 1, column 27: an uneven range needs lognormal: triangular takes one range, such as 10 (for -10 % to +10 %), "
     "or three points, such as -20 0 +40"},
    {"production oil lognormal -10 20",
     "U: line 1, column 30: the upper end of an uneven range begins with +, such as -20 +30"},
    {"production oil normal -10 +20",
     "U: line 1, column 23: an uneven range needs lognormal: normal, uniform and triangular take one range, such "
     "as 10, and triangular and pert also three points, such as -20 0 +40"},
    {"production oil lognormal -100 +20",
     "U: line 1, column 26: a lognormal range stays above zero: its lower end must be below 100 %"},
    {"production oil lognormal 100",
     "U: line 1, column 26: a lognormal range stays above zero: its lower end must be below 100 %"},
    {"production oil normal 10 20", "U: line 1, column 26: unexpected \"20\" after the range: mean, truncated or years"},
    {"production oil normal 10 mean",
     "U: line 1, column 26: mean is for lognormal: the others have their mean at the value already, or at their "
     "three points'"},
    // How the error behaves over the years.
    {"production oil normal 10 years",
     "U: line 1, column 31: a behaviour over the years is missing: same, independent or correlated RHO"},
    {"production oil normal 10 years often",
     "U: line 1, column 32: unknown behaviour over the years \"often\": same, independent or correlated RHO"},
    {"production oil normal 10 years correlated",
     "U: line 1, column 42: the correlation from one year to the next is missing: a number from -1 to 1, such as "
     "0.6"},
    {"production oil normal 10 years correlated 1.2",
     "U: line 1, column 43: bad correlation from one year to the next \"1.2\": a number from -1 to 1, such as 0.6"},
    {"production oil normal 10 years independent truncated",
     "U: line 1, column 44: unexpected \"truncated\" after the range: mean, truncated or years"},
    {"production oil normal 10 years correlated 0.5 0.1",
     "U: line 1, column 47: unexpected \"0.1\" after the range: mean, truncated or years"},
    {"factor oil co2 normal 10 years independent",
     "U: line 1, column 26: years is for production and onsite lines: the factor tables, consumption, midstream "
     "and excluded shares are one set for every year"},
    {"a: production oil normal 10 years independent\nb: production gas normal 5\ncorrelate b a 0.5",
     "U: line 3, column 13: lines 2 and 1 change differently from year to year: a correlation joins two groups of "
     "the same years words (years same, the default; years independent; or years correlated with one RHO)"},
    {"a: production oil normal 10 years correlated 0.5\nb: production gas normal 5 years correlated 0.6\n"
     "correlate a b 0.5",
     "U: line 3, column 13: lines 1 and 2 change differently from year to year: a correlation joins two groups of "
     "the same years words (years same, the default; years independent; or years correlated with one RHO)"},
    {"production oil pert", "U: line 1, column 20: the three points are missing: MIN MODE MAX in per cent, such as "
                            "-20 0 +40"},
    {"production oil pert -20 0", "U: line 1, column 26: the greatest point is missing: MIN MODE MAX in per cent, "
                                  "such as -20 0 +40"},
    {"production oil triangular -20 +30 +10",
     "U: line 1, column 27: the three points go from the least to the greatest: MIN MODE MAX in per cent, such as "
     "-20 0 +40"},
    // A multiplier at or below zero: refused unless the line asks for the cut.
    {"production oil normal 300",
     "U: line 1, column 23: the range allows a multiplier at or below zero (a negative one with probability 0.257): "
     "narrow it, use lognormal, or add truncated to draw only above zero"},
    {"production oil normal 24",
     "U: line 1, column 23: the range allows a multiplier at or below zero (a negative one with probability "
     "1.59e-16): narrow it, use lognormal, or add truncated to draw only above zero"},
    {"production oil uniform 200",
     "U: line 1, column 24: the range allows a multiplier at or below zero (a negative one with probability 0.263): "
     "narrow it, use lognormal, or add truncated to draw only above zero"},
    {"production oil triangular 99",
     "U: line 1, column 27: the range allows a multiplier at or below zero (a negative one with probability "
     "0.0233): narrow it, use lognormal, or add truncated to draw only above zero"},
    {"production oil pert -150 0 +50",
     "U: line 1, column 21: the range allows a multiplier at or below zero (a negative one with probability "
     "0.0156): narrow it, use lognormal, or add truncated to draw only above zero"},
    {"production oil triangular -120 -110 -100 truncated",
     "U: line 1, column 27: the whole range is at or below zero: a multiplier must be above zero"},
    {"# fine\nproduction oil normal 10\nproduction oil lognormal 5",
     "U: line 3, column 1: the same inputs as line 2"},
    {"production oil 1 normal 10\nproduction oil Production/prod_a.txt normal 5",
     "U: line 2, column 1: the same inputs as line 1"},
    {"factor gas ch4 normal 1\nfactor gas ch4 2 normal 1\nfactor gas ch4 normal 3",
     "U: line 3, column 1: the same inputs as line 1"},
    // Names and correlations.
    {"2oil: production oil normal 10",
     "U: line 1, column 1: bad name \"2oil\": a letter, then letters, digits, _, - or ., before the colon"},
    {"a: production oil normal 10\na: production gas normal 10",
     "U: line 2, column 1: the name \"a\" is line 1's already"},
    {"a: production oil normal 10\ncorrelate a b 0.5",
     "U: line 2, column 13: no group named \"b\": a group is its name or the number of its line"},
    {"# x\na: production oil normal 10\ncorrelate a 1 0.5",
     "U: line 3, column 13: line 1 holds no group: a group is its name or the number of its line"},
    {"a: production oil normal 10\ncorrelate a 1 0.5", "U: line 2, column 13: a group is not correlated with itself"},
    {"a: production oil normal 10\nproduction gas normal 5\ncorrelate a 2 1.5",
     "U: line 3, column 15: bad rank correlation \"1.5\": a number from -1 to 1, such as 0.6"},
    {"a: production oil normal 10\nproduction gas normal 5\ncorrelate a 2",
     "U: line 3, column 14: the rank correlation is missing: a number from -1 to 1, such as 0.6"},
    {"correlate", "U: line 1, column 10: a group is missing: its name or the number of its line"},
    {"a: production oil normal 10\nproduction gas normal 5\ncorrelate a 2 +-0.5",
     "U: line 3, column 15: bad rank correlation \"+-0.5\": a number from -1 to 1, such as 0.6"},
    {"a: production oil normal 10\nproduction gas normal 5\ncorrelate a 2 0.5 0.1",
     "U: line 3, column 19: unexpected \"0.1\" after the rank correlation"},
    {"a: production oil normal 10\nproduction gas normal 5\ncorrelate a 2 0.5\ncorrelate 2 a 0.3",
     "U: line 4, column 1: the same two groups as line 3"},
    // Each pair is possible; the three together are not. Every line of the
    // linked groups is named (line 7 too), not the pair apart (line 11).
    {"a: production oil normal 10\nb: production gas normal 5\nc: production coal normal 5\n"
     "d: onsite co2 normal 5\ncorrelate a b 0.9\ncorrelate b c 0.9\ncorrelate a d 0.2\n"
     "e: onsite ch4 normal 5\nf: onsite n2o normal 5\ncorrelate a c -0.9\ncorrelate e f 0.99",
     "U: line 10, column 1: the correlations of lines 5, 6, 7 and 10 cannot hold together: the matrix of their rank "
     "correlations is not positive semi-definite, so no variables have them; weaken one of them"},
    {"a: production oil normal 10\nb: production gas normal 5\ncorrelate a b 1\nc: production coal normal 5\n"
     "correlate b c 1\ncorrelate a c -1",
     "U: line 6, column 1: the correlations of lines 3, 5 and 6 cannot hold together: the matrix of their rank "
     "correlations is not positive semi-definite, so no variables have them; weaken one of them"},
};

// The messages are compared in full, so rewording one in the parser, or moving its column, needs
// the same change in the table.
TEST(Groups, EachBadLineNamesItsLineColumnAndCause) {
  for (const bad_line& b : bad_lines) {
    // The try stands inside the loop so that one bad row does not hide the rest. An exception that
    // is not a model_error would still leave the loop and end the test there.
    try {
      // Although it returns just the groups, parse_groups checks the correlate lines too; the rows
      // about correlations depend on that.
      parse_groups(b.text, "U", two_subprojects());
      // Reached when the parser took the line without throwing. It records a failure without
      // ending the test, so the remaining rows are still tried.
      ADD_FAILURE() << "accepted: " << b.text;
    } catch (const modelio::model_error& e) {
      // Compares the characters, not the two pointers, and prints the input, since the loop gives
      // no other sign of which row failed.
      EXPECT_STREQ(e.what(), b.message) << b.text;
    }
  }
}

}  // namespace
