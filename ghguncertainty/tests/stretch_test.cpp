// A sub-project's draws are run a stretch of years at a time: the results
// are the same for any stretch, whether its length divides the years or
// not, the base year falls in the first stretch or a later one, or each
// stretch holds one year.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/result_files.hpp"
#include "example_inputs.hpp"

namespace {

using namespace ghguncertainty;

std::string result_texts(const workspace_inputs& in, const std::vector<group>& groups, const run_settings& s) {
  const monte_carlo_result r = run_monte_carlo(in, groups, s);
  std::string text;
  uncertainty_csv(in, r, [&](std::string_view piece) { text += piece; });
  return text + drivers_csv(in, groups, r) + trend_csv(in, r);
}

TEST(Stretches, TheSameResultsForAnyStretchOfYears) {
  ghguncertainty_test::example_inputs example = ghguncertainty_test::read_example_inputs();
  workspace_inputs& in = example.in;
  const std::vector<group>& groups = example.groups;
  // A fourth sub-project that has one year twice (its total counts twice in
  // that year of all sub-projects) and a fifth without years.
  subproject_inputs twice = in.subprojects[2];
  twice.production.push_back(twice.production[3]);
  twice.onsite.push_back(twice.onsite[0]);
  in.subprojects.push_back(twice);
  in.subprojects.emplace_back();
  ASSERT_EQ(in.subprojects[0].production.size(), 12u);
  ASSERT_EQ(in.subprojects[2].production.size(), 10u);

  // The base year first, in the middle (so in a later stretch of the short
  // ones), and the second last (a trend of one year).
  for (const char* base : {"", "2019", "2025"}) {
    SCOPED_TRACE(base);
    run_settings s;
    s.draws = 61;
    s.threads = 3;
    s.base_year = base;
    const std::string whole = result_texts(in, groups, s);
    for (const std::size_t years : {1u, 2u, 3u, 5u, 7u, 8u, 11u, 12u, 40u}) {
      SCOPED_TRACE(years);
      s.years_per_chunk = years;
      const std::string got = result_texts(in, groups, s);
      // The first line that differs, not the whole files.
      const auto at = static_cast<std::size_t>(
          std::mismatch(got.begin(), got.end(), whole.begin(), whole.end()).first - got.begin());
      const std::size_t line = got.rfind('\n', at) == std::string::npos ? 0 : got.rfind('\n', at) + 1;
      EXPECT_EQ(got.substr(line, got.find('\n', at) - line), whole.substr(line, whole.find('\n', at) - line));
      EXPECT_EQ(got.size(), whole.size());
    }
  }
}

}  // namespace
