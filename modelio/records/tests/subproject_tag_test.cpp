// Sub-project tags: the same names the Python package gives.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "modelio/subproject_tag.hpp"

namespace {

TEST(SubprojectTag, ShortNameUnlessEmptyAllOrTaken) {
  const struct {
    std::vector<std::string_view> files;
    std::vector<std::string> tags;
  } cases[] = {
      {{"Production/prod_bakk.txt", "Production/prod_w.txt"}, {"bakk", "w"}},
      {{"Production/east.txt", "prod_x", "a.dat"}, {"east", "x", "a.dat"}},
      // The prefix alone, or the extension alone, leaves no short name to drop.
      {{"Production/prod_.txt", "Production/.txt", "prod_"}, {"prod_", "Production/.txt", "prod_#2"}},
      {{"Production/prod_all.txt"}, {"Production/prod_all.txt"}},
      {{"Production/prod_a.txt", "Other/prod_a.txt"}, {"a", "Other/prod_a.txt"}},
      {{"a", "Production/prod_a.txt", "a.txt"}, {"a", "Production/prod_a.txt", "a.txt"}},
      // Taken as a short name and as a whole file name: numbered.
      {{"a", "a", "a"}, {"a", "a#2", "a#3"}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(modelio::subproject_tags(c.files), c.tags) << c.files.size();
}

}  // namespace
