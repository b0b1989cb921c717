#pragma once
// Small in-memory sub-projects for the unit tests, built through the same
// field reader as the stage files, and small working directories on disk for
// the end-to-end tests.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ghgreport/stage_data.hpp"
#include "temp_workspace.hpp"

namespace fixtures {

// One stage record: the year and the four value texts as they would stand
// in the file (right-aligned in 14 columns when shorter).
struct row {
  std::string_view year;
  std::array<std::string_view, 4> values;  // CO2e, CO2, CH4, N2O
};

inline std::string field14(std::string_view text) {
  return std::string(text.size() < 14 ? 14 - text.size() : 0, ' ') + std::string(text);
}

inline std::string record(const row& r) {
  std::string line(r.year);
  for (const auto v : r.values) line += field14(v);
  return line;
}

inline ghgreport::stage_year year_of(const row& r) {
  ghgreport::stage_year y;
  y.year = modelio::text4(r.year);
  for (std::size_t g = 0; g < 4; ++g) y.values[g] = ghgreport::read_stage_value(field14(r.values[g]));
  return y;
}

// Rows by stage: total, upstream, midstream, downstream.
inline ghgreport::subproject_stages subproject(int number, std::string_view prodfilename,
                                               const std::array<std::vector<row>, 4>& stages) {
  ghgreport::subproject_stages sub;
  sub.number = number;
  sub.prodfilename = modelio::text24(prodfilename);
  for (const modelio::stage s : modelio::stages) {
    const auto i = static_cast<std::size_t>(s);
    sub.stages[i].filename = modelio::stage_file_name(sub.prodfilename, s);
    for (const row& r : stages[i]) sub.stages[i].years.push_back(year_of(r));
  }
  return sub;
}

// The same rows in all four stages, for tests that look at the shape of a
// chart only.
inline ghgreport::subproject_stages same_in_every_stage(int number, std::string_view prodfilename,
                                                        const std::vector<row>& rows) {
  return subproject(number, prodfilename, {rows, rows, rows, rows});
}

// A working directory whose control files list `productions` (onsite files
// are named but never read by ghgreport) with `numyears` each.
inline void write_control_files(const testsupport::temp_workspace& ws,
                                const std::vector<std::string>& productions,
                                const std::vector<int>& numyears) {
  std::string counts = " 5\n 5\n 4\n";
  const auto numfiles = std::to_string(2 * productions.size());
  counts += std::string(numfiles.size() < 2 ? 1 : 0, ' ') + numfiles + "\n";
  ws.write("Processing/fuel_parameters.txt", counts);
  std::string areas;
  for (std::size_t k = 0; k < productions.size(); ++k) areas += "Onsite/onem_" + std::to_string(k) + ".txt\n";
  for (const auto& p : productions) areas += p + "\n";
  ws.write("Processing/project_areas.txt", areas);
  std::string years;
  for (const int n : numyears) years += std::to_string(n) + "\n";
  ws.write("Processing/numyears.txt", years);
}

// Writes the four stage files named after `prodfilename` from rows by stage.
inline void write_stage_files(const testsupport::temp_workspace& ws, std::string_view prodfilename,
                              const std::array<std::vector<row>, 4>& stages) {
  for (const modelio::stage s : modelio::stages) {
    std::string text;
    for (const row& r : stages[static_cast<std::size_t>(s)]) text += record(r) + "\n";
    ws.write(std::string(modelio::stage_file_name(modelio::text24(prodfilename), s).trimmed()), text);
  }
}

}  // namespace fixtures
