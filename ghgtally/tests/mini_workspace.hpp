#pragma once
// A small complete working directory for end-to-end runs: one row per factor
// table, simple parameters, and the sub-projects a test asks for.

#include <string>
#include <vector>

#include "workspace_builder.hpp"

namespace ghgtest {

using testsupport::annual_line;

// `count` records from `first` on, each value `scale` times 1000, 2000 and
// 3000 plus the year's index.
inline std::string years_of(int count, int first = 2015, double scale = 1.0) {
  std::string s;
  for (int k = 0; k < count; ++k)
    s += annual_line(std::to_string(first + k), scale * (1000 + k), scale * (2000 + k), scale * (3000 + k));
  return s;
}

// The sub-projects `subs`, each with its year count's records (one at least)
// in its production file and a hundredth of them in its onsite file unless
// the test gives the records.
inline testsupport::workspace_files mini_workspace(std::vector<testsupport::subproject_files> subs) {
  for (auto& s : subs) {
    const int years = s.years > 0 ? s.years : 1;
    if (!s.production_records) s.production_records = years_of(years);
    if (!s.onsite_records) s.onsite_records = years_of(years, 2015, 0.01);
  }
  return {.overall_parameters = "  1.0  2.0  3.0     1000 0.100\n"
                                "  4.0  5.0  6.0     2000 0.050\n"
                                "  7.0  8.0  9.0     3000 0.000\n",
          .oil_factors = "Transportation            1.    0.01   0.000001   0.000002\n",
          .gas_factors = "Residential               1.    0.05   0.000001   0.000001\n",
          .coal_factors = "Electric power            1.   2000.         1.        30.\n",
          .subprojects = std::move(subs)};
}

// Sub-projects a and b of `years` years each. Their production names put
// "prod" in columns 12-15, where the stage tag goes: Pr/xxxxxxxxtotl_a.txt.
inline std::vector<testsupport::subproject_files> subprojects_a_and_b(int years) {
  return {{"On/a.txt", "Pr/xxxxxxxxprod_a.txt", years}, {"On/b.txt", "Pr/xxxxxxxxprod_b.txt", years}};
}

// 49 sub-projects of 999 years: a run long enough (a tenth of a second) to
// be stopped at random moments.
inline std::vector<testsupport::subproject_files> many_long_subprojects() {
  std::vector<testsupport::subproject_files> subs;
  for (int k = 0; k < 49; ++k) {
    const std::string id = std::to_string(100 + k);
    subs.push_back({"On/" + id + ".txt", "Pr/xxxxxxxxprod_" + id + ".txt", 999});
  }
  return subs;
}

inline void write_mini_workspace(const testsupport::temp_workspace& ws,
                                 const std::vector<testsupport::subproject_files>& subs) {
  testsupport::write_workspace(ws, mini_workspace(subs));
}

}  // namespace ghgtest
