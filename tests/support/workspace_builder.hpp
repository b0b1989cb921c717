#pragma once
// Writes a working directory from a plain description of it: the count file,
// the parameter and factor files, the substitution rates, the two lists that
// name the sub-projects and their year counts, and each sub-project's
// production and onsite-emission files. The layout rules (names listed onsite
// first, then production, in the same order; one year count per sub-project;
// the number of names twice the number of sub-projects) are kept here once;
// what a workspace holds is each test's own.
//
// The paths are written out, not taken from the code under test: a fixture
// that followed the code's constants would follow their mistakes too.

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "temp_workspace.hpp"

namespace testsupport {

// One annual record as F13.0 writes it: the year in its 4 columns, then three
// whole numbers each with its point, right-aligned in 13 columns.
inline std::string annual_line(std::string_view year, double a, double b, double c) {
  char line[64];
  std::snprintf(line, sizeof line, "%-4.4s%12.0f.%12.0f.%12.0f.\n", std::string(year).c_str(), a, b, c);
  return line;
}

// One annual record from value texts as they stand in the file: the year in
// its 4 columns, then each text right-aligned in its 13 columns.
inline std::string annual_text(std::string_view year, std::string_view a, std::string_view b,
                               std::string_view c) {
  char line[96];
  std::snprintf(line, sizeof line, "%-4.4s%13s%13s%13s\n", std::string(year).c_str(), std::string(a).c_str(),
                std::string(b).c_str(), std::string(c).c_str());
  return line;
}

struct subproject_files {
  std::string onsite;      // the onsite-emission file's name, as listed
  std::string production;  // the production file's name, as listed
  int years = 0;           // its record in Processing/numyears.txt
  // What each file holds; a file without records is not written.
  std::optional<std::string> onsite_records = std::nullopt;
  std::optional<std::string> production_records = std::nullopt;
};

struct workspace_files {
  // Records 1-3 of Processing/fuel_parameters.txt: the rows of the oil,
  // natural gas and coal tables. Record 4, the number of file names, is
  // twice the number of sub-projects.
  std::array<int, 3> table_rows{1, 1, 1};
  // The other files of Processing/; one without content is not written.
  std::optional<std::string> overall_parameters = std::nullopt;
  std::optional<std::string> oil_factors = std::nullopt;
  std::optional<std::string> gas_factors = std::nullopt;
  std::optional<std::string> coal_factors = std::nullopt;
  std::optional<std::string> substitution_rates = std::nullopt;
  std::vector<subproject_files> subprojects = {};
  // Records after those the programs read, to show they are left alone.
  std::string names_after = "";
  std::string year_counts_after = "";
  bool substitutes_folder = false;  // make fuelswap's output folder
};

// A count as the programs' I2 and I3 fields read it: right-aligned.
inline std::string count_record(int width, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d\n", width, value);
  return text;
}

inline void write_workspace(const temp_workspace& ws, const workspace_files& files) {
  const int names = 2 * static_cast<int>(files.subprojects.size());
  std::string counts;
  for (const int rows : files.table_rows) counts += count_record(2, rows);
  ws.write("Processing/fuel_parameters.txt", counts + count_record(2, names));

  const auto write_if = [&](const char* path, const std::optional<std::string>& content) {
    if (content) ws.write(path, *content);
  };
  write_if("Processing/overall_parameters.txt", files.overall_parameters);
  write_if("Processing/consemis_oils.txt", files.oil_factors);
  write_if("Processing/consemis_ngas.txt", files.gas_factors);
  write_if("Processing/consemis_coal.txt", files.coal_factors);
  write_if("Processing/substitution_rates.txt", files.substitution_rates);

  std::string areas, numyears;
  for (const auto& s : files.subprojects) areas += s.onsite + "\n";
  for (const auto& s : files.subprojects) areas += s.production + "\n";
  for (const auto& s : files.subprojects) numyears += count_record(3, s.years);
  ws.write("Processing/project_areas.txt", areas + files.names_after);
  ws.write("Processing/numyears.txt", numyears + files.year_counts_after);

  for (const auto& s : files.subprojects) {
    if (s.production_records) ws.write(s.production, *s.production_records);
    if (s.onsite_records) ws.write(s.onsite, *s.onsite_records);
  }
  if (files.substitutes_folder) ws.make_dir("Input/Substitutes");
}

}  // namespace testsupport
