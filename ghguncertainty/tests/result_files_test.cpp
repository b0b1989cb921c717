// The number and field forms of the result files.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ghguncertainty/result_files.hpp"

namespace {

using namespace ghguncertainty;

std::string number(double v) {
  std::string out;
  append_number(out, v);
  return out;
}

TEST(ResultFiles, NumbersInShortestRoundTripForm) {
  EXPECT_EQ(number(0.1), "0.1");
  EXPECT_EQ(number(15373099.0), "15373099");
  EXPECT_EQ(number(static_cast<double>(1.1f)), "1.100000023841858");  // a float widened keeps its bits
  EXPECT_EQ(number(1e21), "1e+21");
  EXPECT_EQ(number(-0.0), "-0");
  EXPECT_EQ(number(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(number(-std::numeric_limits<double>::infinity()), "-Infinity");
  EXPECT_EQ(number(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

TEST(ResultFiles, FieldsQuotedOnlyWhenTheyMustBe) {
  const auto field = [](std::string_view f) {
    std::string out;
    append_csv_field(out, f);
    return out;
  };
  EXPECT_EQ(field("Production/prod_a.txt"), "Production/prod_a.txt");
  EXPECT_EQ(field("a,b"), "\"a,b\"");
  EXPECT_EQ(field("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(field(" 15"), "\" 15\"");
}

}  // namespace
