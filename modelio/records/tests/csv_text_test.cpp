// The CSV forms of the report files: fields quoted only when they must be,
// numbers in their shortest round-trip form.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "modelio/csv_text.hpp"

namespace {

TEST(CsvField, QuotedOnlyWhenNeededQuotesDoubled) {
  const struct {
    std::string_view field;
    const char* csv;
  } cases[] = {
      {"15373099.", "15373099."},
      {"Production/prod_a.txt", "Production/prod_a.txt"},
      {"-Infinity", "-Infinity"},
      {"**************", "**************"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\r", "\"cr\r\""},
      {"  15", "\"  15\""},  // blanks at either end are kept by quoting
      {"15  ", "\"15  \""},
      {"    ", "\"    \""},
      {"in side", "in side"},
  };
  for (const auto& c : cases) {
    std::string out;
    modelio::append_csv_field(out, c.field);
    EXPECT_EQ(out, c.csv) << c.field;
  }
}

TEST(CsvNumber, ShortestRoundTripForm) {
  const auto number = [](double v) {
    std::string out;
    modelio::append_csv_number(out, v);
    return out;
  };
  EXPECT_EQ(number(0.1), "0.1");
  EXPECT_EQ(number(15373099.0), "15373099");
  EXPECT_EQ(number(static_cast<double>(1.1f)), "1.100000023841858");  // a float widened keeps its bits
  EXPECT_EQ(number(1e21), "1e+21");
  EXPECT_EQ(number(-0.0), "-0");
  EXPECT_EQ(number(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(number(-std::numeric_limits<double>::infinity()), "-Infinity");
  EXPECT_EQ(number(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

}  // namespace
