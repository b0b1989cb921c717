#pragma once
// A small complete working directory for end-to-end runs: one row per factor
// table, simple parameters, and the sub-projects a test asks for.

#include <string>
#include <vector>

#include "temp_workspace.hpp"

namespace ghgtest {

struct subproject {
  std::string onsite;      // onsite-emission file name
  std::string production;  // production file name
  int years;
};

// One annual record line: year, then three F13.0 fields.
inline std::string annual_line(const std::string& year, double a, double b, double c) {
  char line[64];
  std::snprintf(line, sizeof line, "%-4.4s%12.0f.%12.0f.%12.0f.\n", year.c_str(), a, b, c);
  return line;
}

inline std::string years_of(int count, int first = 2015, double scale = 1.0) {
  std::string s;
  for (int k = 0; k < count; ++k)
    s += annual_line(std::to_string(first + k), scale * (1000 + k), scale * (2000 + k), scale * (3000 + k));
  return s;
}

// Writes the control and parameter files for `subs`, and their input files
// with `years` records each unless the file exists already.
inline void write_mini_workspace(const testsupport::temp_workspace& ws, const std::vector<subproject>& subs) {
  ws.write("Processing/fuel_parameters.txt", " 1\n 1\n 1\n" + std::to_string(2 * subs.size()) + "\n");
  ws.write("Processing/overall_parameters.txt",
           "  1.0  2.0  3.0     1000 0.100\n"
           "  4.0  5.0  6.0     2000 0.050\n"
           "  7.0  8.0  9.0     3000 0.000\n");
  ws.write("Processing/consemis_oils.txt", "Transportation            1.    0.01   0.000001   0.000002\n");
  ws.write("Processing/consemis_ngas.txt", "Residential               1.    0.05   0.000001   0.000001\n");
  ws.write("Processing/consemis_coal.txt", "Electric power            1.   2000.         1.        30.\n");
  std::string areas, numyears;
  for (const auto& s : subs) areas += s.onsite + "\n";
  for (const auto& s : subs) areas += s.production + "\n";
  for (const auto& s : subs) numyears += std::to_string(s.years) + "\n";
  ws.write("Processing/project_areas.txt", areas);
  ws.write("Processing/numyears.txt", numyears);
  for (const auto& s : subs) {
    const int years = s.years > 0 ? s.years : 1;
    if (!ws.exists(s.production)) ws.write(s.production, years_of(years));
    if (!ws.exists(s.onsite)) ws.write(s.onsite, years_of(years, 2015, 0.01));
  }
}

}  // namespace ghgtest
