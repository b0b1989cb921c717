// decode_record_each: every field its descriptor cannot read, in field order,
// with the columns and text the record held; decode_record keeps the first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modelio/record_codec.hpp"
#include "modelio/workspace.hpp"

namespace {

struct seen {
  modelio::field_problem problem;
  std::size_t field;
  int first_column;
  int last_column;
  std::string text;

  friend bool operator==(const seen&, const seen&) = default;
};

void PrintTo(const seen& s, std::ostream* os) {
  *os << "{field " << s.field << ", columns " << s.first_column << "-" << s.last_column << ", \"" << s.text
      << "\"}";
}

struct codec_case {
  const char* record;
  std::vector<seen> problems;
};

using modelio::field_problem;

const codec_case cases[] = {
    {"2015         1000         2000         3000", {}},
    {"2015       12x4", {{field_problem::malformed_real, 1, 5, 17, "       12x4"}}},
    // Each bad field on its own; the good one between them is still read.
    {"2015          abc          7.5         1-2x",
     {{field_problem::malformed_real, 1, 5, 17, "          abc"},
      {field_problem::malformed_real, 3, 31, 43, "         1-2x"}}},
    // A comma moves the next field forward: its columns are where it was found.
    {"2015 12x4 , abc",
     {{field_problem::malformed_real, 1, 5, 11, " 12x4 "},
      {field_problem::malformed_real, 2, 12, 24, " abc"}}},
    // A tab is no blank.
    {"2015\t1", {{field_problem::malformed_real, 1, 5, 17, "\t1"}}},
};

TEST(DecodeRecordEach, ReportsEveryBadFieldAndReadsTheOthers) {
  for (const codec_case& c : cases) {
    modelio::annual_record r;
    r.value1 = r.value2 = r.value3 = -1.0f;
    std::vector<seen> found;
    modelio::decode_record_each(c.record, modelio::annual_layout(), modelio::annual_items(r),
                                [&found](const modelio::record_problem& p) {
                                  found.push_back({p.problem, p.field, p.first_column, p.last_column,
                                                   std::string(p.text)});
                                });
    EXPECT_EQ(found, c.problems) << c.record;
    EXPECT_EQ(r.year.view(), std::string_view(c.record).substr(0, 4)) << c.record;
    // decode_record gives the first of them, and fills the same items.
    modelio::annual_record first;
    const modelio::record_problem p = modelio::decode_record(c.record, modelio::annual_layout(),
                                                             modelio::annual_items(first));
    if (c.problems.empty()) {
      EXPECT_TRUE(p.ok()) << c.record;
    } else {
      EXPECT_EQ((seen{p.problem, p.field, p.first_column, p.last_column, std::string(p.text)}), c.problems[0])
          << c.record;
    }
  }
}

TEST(DecodeRecordEach, BadFieldsLeaveTheirItemsAlone) {
  modelio::annual_record r;
  r.value1 = r.value2 = r.value3 = -1.0f;
  modelio::decode_record_each("2015          abc          7.5", modelio::annual_layout(), modelio::annual_items(r),
                              [](const modelio::record_problem&) {});
  EXPECT_EQ(r.value1, -1.0f);  // bad: kept
  EXPECT_EQ(r.value2, 7.5f);
  EXPECT_EQ(r.value3, 0.0f);  // missing columns read as blanks
}

}  // namespace
