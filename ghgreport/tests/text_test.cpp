// The small text forms: HTML escaping, numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ghgreport/html_text.hpp"
#include "ghgreport/number_text.hpp"

namespace {

TEST(HtmlText, EscapesMarkupAndShowsBytesThatAreNotText) {
  const struct {
    std::string_view text;
    const char* html;
  } cases[] = {
      {"Production/prod_a.txt", "Production/prod_a.txt"},
      {"<b>&\"x'</b>", "&lt;b&gt;&amp;&quot;x&#39;&lt;/b&gt;"},
      {"&amp;", "&amp;amp;"},  // escaped again: it is the file's text
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8d",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8d"},  // UTF-8 kept
      {"a\tb\x01\x7f", "a\\tb\\x01\\x7f"},
      {"\xff\xc3", "\\xff\\xc3"},                    // not UTF-8; a lead byte at the end
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {std::string_view("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ghgreport::escaped(c.text), c.html) << c.text;
}

TEST(NumberText, GroupedWholeNumbersAndTickLabels) {
  EXPECT_EQ(ghgreport::grouped(0.0), "0");
  EXPECT_EQ(ghgreport::grouped(-0.0), "0");
  EXPECT_EQ(ghgreport::grouped(-0.4), "0");
  EXPECT_EQ(ghgreport::grouped(999.0), "999");
  EXPECT_EQ(ghgreport::grouped(1000.0), "1,000");
  EXPECT_EQ(ghgreport::grouped(15373099.0), "15,373,099");
  EXPECT_EQ(ghgreport::grouped(-2.5), "-3");  // halves away from zero
  EXPECT_EQ(ghgreport::grouped(9999999827968.0 * 999.0), "9,989,999,828,140,032");
  EXPECT_EQ(ghgreport::grouped(1e20), "100,000,000,000,000,000,000");
  EXPECT_EQ(ghgreport::grouped(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(ghgreport::signed_grouped(1.0), "+1");
  EXPECT_EQ(ghgreport::signed_grouped(-1234.0), "-1,234");
  EXPECT_EQ(ghgreport::signed_grouped(0.0), "0");
  EXPECT_EQ(ghgreport::axis_number(2.5e6, 1e6), "2.5");
  EXPECT_EQ(ghgreport::axis_number(15e6, 1e6), "15");
  EXPECT_EQ(ghgreport::axis_number(-4e3, 1e3), "-4");
  EXPECT_EQ(ghgreport::axis_number(-1e-12, 1.0), "0");
  EXPECT_EQ(ghgreport::axis_number(0.25, 1.0), "0.25");
}

// Inputs where cutting digits off and rounding them give different text.
TEST(NumberText, MillionsToThreeSignificantDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {204145100.0, "204"},
      {204500001.0, "205"},  // rounded, not cut
      {38120094.0, "38.1"},
      {38160000.0, "38.2"},
      {10050000.0, "10.1"},  // 10.05 is a tie in decimals, just above it in binary
      {30050000.0, "30.1"},
      {6213.0, "0.00621"},
      {6216.0, "0.00622"},
      {999499999.0, "999"},
      {999500000.0, "1,000"},  // the fourth digit carries
      {1599535848.0, "1,600"},
      {123456789012.0, "123,000"},
      {1e6, "1.00"},
      {999999.0, "1.00"},
      {0.0, "0"},
      {-0.0, "0"},
      {-38120094.0, "-38.1"},
      {-6216.0, "-0.00622"},
      {std::nan(""), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(ghgreport::in_millions(c.value), c.text) << c.value;
}

}  // namespace
