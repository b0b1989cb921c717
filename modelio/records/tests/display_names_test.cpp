// The display names of sub-projects: what counts, and each problem with its place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modelio/display_names.hpp"

namespace {

// The name runs to the end of the line, inner blanks and quotes included, while the blanks around
// it and the carriage return are dropped.
TEST(DisplayNames, TagThenTheRestOfTheLineCommentsAndBlankLinesSkipped) {
  const modelio::display_names d =
      modelio::parse_display_names("# tag name\n\n  pwdr\tPowder River Basin  \r\nbakk Bakken, \"North\"\n");
  ASSERT_EQ(d.problems.size(), 0u);
  ASSERT_EQ(d.names.size(), 2u);
  EXPECT_EQ((std::vector<std::string>{d.names[0].tag, d.names[0].name}),
            (std::vector<std::string>{"pwdr", "Powder River Basin"}));
  EXPECT_EQ(d.names[0].line, 3u);
  EXPECT_EQ(d.of("bakk"), "Bakken, \"North\"");
  // An unknown tag gives an empty name, not an error.
  EXPECT_EQ(d.of("perm"), "");
}

// Columns count bytes from 1. A missing name is reported just after the tag, so "  pwdr" gives
// column 7; an overlong name at its start; a bad character at its first byte.
TEST(DisplayNames, EachBadLineIsAProblemAtItsPlaceTheOthersCount) {
  const struct {
    std::string text;
    std::size_t line, column;
    std::string says;
  } cases[] = {
      {"ok Fine\npwdr\n", 2, 5, "the tag \"pwdr\" has no name after it"},
      {"ok Fine\n  pwdr   \n", 2, 7, "has no name after it"},
      {"ok Fine\nok Again\n", 2, 1, "the tag \"ok\" is named again (first on line 1)"},
      {"ok Fine\nx " + std::string(81, 'n') + "\n", 2, 3, "a name of 81 bytes: at most 80"},
      {"ok Fine\nx Bad\x01name\n", 2, 6, "not UTF-8 text, or a control character"},
      {"ok Fine\nx Bad \xc3(\n", 2, 7, "not UTF-8 text"},
      {"ok Fine\nx Bad \xc2\x85\n", 2, 7, "not UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const modelio::display_names d = modelio::parse_display_names(c.text);
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_EQ(d.problems[0].line, c.line);
    EXPECT_EQ(d.problems[0].column, c.column);
    EXPECT_NE(d.problems[0].message.find(c.says), std::string::npos) << d.problems[0].message;
    // Also covers the repeated tag: the first name stays and "Again" is not taken.
    EXPECT_EQ(d.of("ok"), "Fine");
  }
  // A name at the limit, and UTF-8 text, are names.
  EXPECT_EQ(modelio::parse_display_names("x " + std::string(80, 'n')).names.size(), 1u);
  // Multi-byte letters and dashes pass through byte for byte.
  EXPECT_EQ(modelio::parse_display_names("x Rivi\xc3\xa8re \xe2\x80\x93 Nord").of("x"), "Rivi\xc3\xa8re \xe2\x80\x93 Nord");
}

}  // namespace
