/*
 * Checks how single input fields turn into values: literal texts go straight to the modelio
 * readers for real, integer and text fields, with no record around them. Accepted reals are mostly
 * compared bit by bit, refused fields by the problem their result carries. One test takes its
 * cases from a fixture file of decimal strings and expected bit patterns instead.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include "modelio/fields.hpp"
#include "run_binary.hpp"

namespace {

using modelio::field_problem;

// Bit patterns tell -0.0 from 0.0, which compare equal as floats; without this the "-0" case below
// would pass with the sign lost.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

struct real_case {
  const char* text;
  // Implied decimals, which apply only when the text has no point: "   500" with 3 is 500 / 1000 =
  // 0.5, while "  12.5" with 2 stays 12.5.
  int decimals;
  float expected;
};

TEST(RealField, ReadsUnderTheFieldRules) {
  // clang-format off
  const real_case cases[] = {
      {"  123", 1, 12.3f},   {" 12.3", 1, 12.3f},       {"  1.5E2", 0, 150.0f},
      {"  1 234", 0, 1234.0f}, {"-", 0, 0.0f},          {"      ", 0, 0.0f},
      {"", 0, 0.0f},         {"   500", 3, 0.5f},       {"    12", 2, 0.12f},
      {"  12.5", 2, 12.5f},  {"1.5-3", 0, 0.0015f},     {"1.5+3", 0, 1500.0f},
      {"1.5d2", 0, 150.0f},  {"1.5D-2", 0, 0.015f},     {"2e1", 1, 2.0f},  // implied point before the exponent
      {"  +7.", 0, 7.0f},    {" .25", 0, 0.25f},         {"15", 1, 1.5f},
      {"100", 3, 0.1f},      {"1e39", 0, std::numeric_limits<float>::infinity()},
      {"-1e39", 0, -std::numeric_limits<float>::infinity()},
      {"1e-50", 0, 0.0f},    {"0.000000000000000000000000000000000000000000001401298464", 0, 0x1p-149f},  // smallest subnormal
      {"3.4028235e38", 0, 0x1.fffffep127f},                                      // largest finite
      {"16777217", 0, 16777216.0f},                                              // halfway, to even
      {"16777219", 0, 16777220.0f},
      {"1.00000005960464477539062500001", 0, 0x1.000002p0f},                     // just above halfway
      {"Inf", 0, std::numeric_limits<float>::infinity()},
      {"-Infinity", 0, -std::numeric_limits<float>::infinity()},
      {" i n f ", 0, std::numeric_limits<float>::infinity()},
  };
  // clang-format on
  for (const auto& c : cases) {
    const auto r = modelio::read_real_field(c.text, c.decimals);
    ASSERT_TRUE(r.ok()) << '"' << c.text << '"';
    EXPECT_EQ(bits(r.value), bits(c.expected)) << '"' << c.text << "\" F.d=" << c.decimals << " got " << r.value;
  }
  // NaN has many bit patterns, so these checks ask only whether the value is one and stay out of
  // the table.
  EXPECT_TRUE(std::isnan(modelio::read_real_field("NaN", 0).value));
  EXPECT_TRUE(std::isnan(modelio::read_real_field(" nan", 3).value));
  EXPECT_EQ(bits(modelio::read_real_field("-0", 0).value), bits(-0.0f));
}

TEST(RealField, RefusesWhatIsNotANumber) {
  // Some are near misses of accepted input: a lone "-" reads as zero but "-." is refused, and
  // "-Infinity" is read but "-NaN" is not.
  for (const char* bad : {"abc", "1.2.3", "1e", "1e+", "1.5E2x", "\t12", "1\t2", "+-1", "e5", ".", "-.",
                          "1..", "12a", "Infinit", "nana", "1_000", "0x10", "1e5.0", "-NaN", "+nan"}) {
    const auto r = modelio::read_real_field(bad, 0);
    EXPECT_EQ(r.problem, field_problem::malformed_real) << '"' << bad << '"';
  }
}

// Every decimal string of the reference set, with its correctly rounded bits,
// read through an F field as written and again with blanks spread inside.
TEST(RealField, MatchesCorrectlyRoundedReference) {
  const auto path = testsupport::source_dir() / "tests/fixtures/float32-strings.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "reference strings not found at " << path;
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex, text;
    fields >> hex >> text;
    const auto expected = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    const auto r = modelio::read_real_field(text, 0);
    ASSERT_TRUE(r.ok()) << text;
    ASSERT_EQ(bits(r.value), expected) << text;
    std::string spaced = "  ";
    // Puts a blank after each character, so "1.5" becomes "  1 . 5 " and must still give the same
    // bits.
    for (char ch : text) (spaced += ch) += ' ';
    ASSERT_EQ(bits(modelio::read_real_field(spaced, 0).value), expected) << spaced;
    ++checked;
  }
  // A fixture that is empty or cut short would otherwise pass, since the loop would just have less
  // to compare.
  EXPECT_GT(checked, 15000);
}

TEST(IntegerField, ReadsAndRefuses) {
  struct {
    const char* text;
    int expected;
  } good[] = {{" 4", 4}, {"4 ", 4}, {"-4", -4}, {"+9", 9}, {"  ", 0}, {"", 0}, {"-", 0}, {"9 9", 99}, {"007", 7}};
  for (const auto& g : good) {
    // The caller passes the range, both ends included: -32768 is still read below, -32769 is an
    // overflow.
    const auto r = modelio::read_integer_field(g.text, -32768, 32767);
    ASSERT_TRUE(r.ok()) << g.text;
    EXPECT_EQ(r.value, g.expected) << g.text;
  }
  // A point or an exponent, fine in a real field, is refused here; "+ -" is two signs even with
  // the blank ignored.
  for (const char* bad : {"1.5", "a", "\t1", "1-", "--1", "1e2", "+ -"})
    EXPECT_EQ(modelio::read_integer_field(bad, -32768, 32767).problem, field_problem::malformed_integer) << bad;
  EXPECT_EQ(modelio::read_integer_field("40000", -32768, 32767).problem, field_problem::integer_overflow);
  EXPECT_EQ(modelio::read_integer_field("-32769", -32768, 32767).problem, field_problem::integer_overflow);
  // Too long even for 64 bits: the digits must be reported as an overflow, not wrap round into the
  // range.
  EXPECT_EQ(modelio::read_integer_field("99999999999999999999999", -32768, 32767).problem,
            field_problem::integer_overflow);
  EXPECT_EQ(modelio::read_integer_field("-32768", -32768, 32767).value, -32768);
}

TEST(TextField, TakesTheLastOrPadsTheFirstColumns) {
  // The comparisons give the length explicitly because the array has no room for a terminating
  // NUL.
  char t4[4];
  modelio::read_text_field("2015", 4, t4, 4);
  EXPECT_EQ(std::string_view(t4, 4), "2015");
  modelio::read_text_field("20", 4, t4, 4);  // record ended early
  EXPECT_EQ(std::string_view(t4, 4), "20  ");
  char t3[3];
  modelio::read_text_field("abcdef", 6, t3, 3);  // w >= L: the last L columns
  EXPECT_EQ(std::string_view(t3, 3), "def");
  char t6[6];
  modelio::read_text_field("ab\tc", 4, t6, 6);  // w < L: padded; a tab is text
  EXPECT_EQ(std::string_view(t6, 6), "ab\tc  ");
}

}  // namespace
