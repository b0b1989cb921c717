/*
 * Checks the text that numbers and strings become in fixed-width output fields. Each writer
 * appends to the string it is given, so several fields can be written in a row and compared as one
 * line. A number too wide for its field turns into asterisks across the full width, while a text
 * is cut.
 */
#include <gtest/gtest.h>

#include <limits>

#include "modelio/fields.hpp"

namespace {

std::string real_field(int width, float v) {
  std::string out = "|";
  modelio::write_real_field(out, width, 0, v);
  return out + "|";  // sentinels show the width
}

TEST(RealOutput, WholeNumbersFromTheExactValue) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const struct {
    // The width covers sign, digits and point: 1.0e13f is stored as 9999999827968, whose 13 digits
    // and point just fill 14 columns, while its negative needs 15 and gives asterisks.
    int width;
    float value;
    const char* expected;
  } cases[] = {
      {14, 123.4f, "|          123.|"},
      {14, 0.3f, "|            0.|"},
      {14, -0.3f, "|           -0.|"},
      {14, -0.0f, "|           -0.|"},
      {14, 0.0f, "|            0.|"},
      {14, -2.6f, "|           -3.|"},
      {14, 2.5f, "|            2.|"},  // halfway goes to even
      {14, 3.5f, "|            4.|"},
      {14, 0.5f, "|            0.|"},
      {14, 0.50000006f, "|            1.|"},
      {14, 123456789.0f, "|    123456792.|"},
      {14, 1.0e13f, "|9999999827968.|"},
      {14, 2.0e13f, "|**************|"},
      {14, -1.0e12f, "|-999999995904.|"},
      {14, -1.0e13f, "|**************|"},
      {13, 1.0e12f, "|999999995904.|"},
      {13, 1.0e13f, "|*************|"},
      {14, 3.4028235e38f, "|**************|"},
      {14, inf, "|      Infinity|"},
      {14, -inf, "|     -Infinity|"},
      {14, std::numeric_limits<float>::quiet_NaN(), "|           NaN|"},
      {3, inf, "|***|"},
      {60, 3.4028235e38f, "|                    340282346638528859811704183484516925440.|"},
  };
  for (const auto& c : cases) EXPECT_EQ(real_field(c.width, c.value), c.expected) << c.value;
}

TEST(OtherOutput, IntegersAndTexts) {
  std::string out;
  modelio::write_integer_field(out, 4, -12);
  modelio::write_integer_field(out, 2, 123);
  modelio::write_text_field(out, 4, "2015");
  modelio::write_text_field(out, 6, "ab");    // shorter text: right-aligned
  modelio::write_text_field(out, 2, "abcd");  // longer: its first columns
  EXPECT_EQ(out, " -12**2015    abab");
  std::string decimals;
  // 12.345f is stored as about 12.3450003, just above halfway, so it rounds up to 12.35 without a
  // tie.
  modelio::write_real_field(decimals, 8, 2, 12.345f);
  EXPECT_EQ(decimals, "   12.35");
}

}  // namespace
