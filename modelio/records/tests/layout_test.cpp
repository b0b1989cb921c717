/*
 * Checks that format strings are parsed into fields with a kind, a width and a decimal count, and
 * that malformed ones are refused with a reason.
 */
#include <gtest/gtest.h>

#include "modelio/layout.hpp"
#include "modelio/error.hpp"

namespace {

using modelio::field_kind;

TEST(Layout, ParsesEveryLayoutOfTheSystem) {
  struct row {
    const char* format;
    int width;
    std::size_t fields;
  } rows[] = {
      {"(i2)", 2, 1},
      {"(i3)", 3, 1},
      {"(A24)", 24, 1},
      {"(A4,F13.0,F13.0,F13.0)", 43, 4},
      {"(F5.1,F5.1,F5.1,F9.0,F6.3)", 30, 5},
      {"(A22,F7.0,F8.6,F11.9,F11.9)", 59, 5},
      {"(A22,F7.0,F8.0,F11.0,F11.0)", 59, 5},
      {"(A4,F14.0,F14.0,F14.0,F14.0)", 60, 5},
      {"(A33)", 33, 1},
      {"(A13,F6.2,F6.2,F6.2)", 31, 4},
  };
  for (const auto& r : rows) {
    const auto l = modelio::layout(r.format);
    // The record width is the sum of the field widths: "(A4,F13.0,F13.0,F13.0)" gives 4 + 3 x 13 =
    // 43.
    EXPECT_EQ(l.width(), r.width) << r.format;
    EXPECT_EQ(l.fields.size(), r.fields) << r.format;
  }
  // Lower-case letters are accepted too, while descriptor_text gives the capital form.
  const auto l = modelio::layout("(a4,f8.6,I3)");
  EXPECT_EQ(l.fields[0].kind, field_kind::text);
  EXPECT_EQ(l.fields[1].kind, field_kind::real);
  EXPECT_EQ(l.fields[1].decimals, 6);
  EXPECT_EQ(l.fields[2].kind, field_kind::integer);
  EXPECT_EQ(modelio::descriptor_text(l.fields[1]), "F8.6");
}

TEST(Layout, RefusesMalformedFormats) {
  for (const char* bad : {"", "(", "()", "A4", "(A4", "(A4,)", "(X4)", "(A0)", "(F5)", "(F5.)",
                          "(I2 ,I3)", "(3I2)", "(A99999999)", "(F13.0;F13.0)"}) {
    std::string problem;
    // The two entry points fail differently: parse_format gives a false result and fills in the
    // reason, layout throws.
    EXPECT_FALSE(modelio::parse_format(bad, &problem)) << bad;
    EXPECT_FALSE(problem.empty()) << bad;
    EXPECT_THROW(modelio::layout(bad), modelio::model_error) << bad;
  }
}

}  // namespace
