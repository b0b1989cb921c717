#pragma once
// Small in-memory sub-projects for the unit tests, built through the same
// field reader as the stage files, and small working directories on disk for
// the end-to-end tests.

#include <array>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "broken_workspaces.hpp"
#include "ghgreport/stage_data.hpp"
#include "modelio/subproject_tag.hpp"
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
  const std::string_view file = sub.prodfilename.trimmed();
  sub.tag = modelio::subproject_tags({&file, 1}).front();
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

// The onsite-emission file paired with a production file: "Onsite/onem_a.txt"
// for "Production/prod_a.txt", "Onsite/onem_<k>.txt" for other names.
inline std::string onsite_name(const std::string& production, std::size_t k) {
  constexpr std::string_view folder = "Production/prod_";
  if (production.starts_with(folder)) return "Onsite/onem_" + production.substr(folder.size());
  return "Onsite/onem_" + std::to_string(k) + ".txt";
}

// A working directory whose control files list `productions` with
// `numyears` each, and whose other inputs are those of ghgcheck's clean
// example: the parameter and factor tables, and production and
// onsite-emission files with the years asked. The checks find nothing in
// it unless a name itself is odd; stage files written after it are current.
inline void write_control_files(const testsupport::temp_workspace& ws,
                                const std::vector<std::string>& productions,
                                const std::vector<int>& numyears) {
  ghgchecktest::write_base(ws);
  std::string counts = " 1\n 1\n 1\n";
  const auto numfiles = std::to_string(2 * productions.size());
  counts += std::string(numfiles.size() < 2 ? 1 : 0, ' ') + numfiles + "\n";
  ws.write("Processing/fuel_parameters.txt", counts);
  std::string areas;
  for (std::size_t k = 0; k < productions.size(); ++k) areas += onsite_name(productions[k], k) + "\n";
  for (const auto& p : productions) areas += p + "\n";
  ws.write("Processing/project_areas.txt", areas);
  std::string years;
  for (const int n : numyears) {
    const std::string count = std::to_string(n);
    years += std::string(count.size() < 3 ? 3 - count.size() : 0, ' ') + count + "\n";
  }
  ws.write("Processing/numyears.txt", years);
  for (std::size_t k = 0; k < productions.size(); ++k) {
    std::string produced;
    std::string emitted;
    for (int y = 0; k < numyears.size() && y < numyears[k]; ++y) {
      const std::string year = std::to_string(2015 + y);
      produced += ghgchecktest::annual_line(year.c_str(), 1000, 20000, 3000);
      emitted += ghgchecktest::annual_line(year.c_str(), 400, 3, 1);
    }
    ws.write(onsite_name(productions[k], k), emitted);
    if (!productions[k].empty() && productions[k].find('\0') == std::string::npos) ws.write(productions[k], produced);
  }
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

namespace fixtures {

// ghguncertainty's Report/uncertainty.csv for sub-projects with these
// production files and years, CRLF line ends. Every row has 1000 draws; the
// total stage of sub-project k in year index y has p2.5 = 100k + y,
// p50 = mean = deterministic = 200k + y, p97.5 = 300k + y; other rows 1, 2, 3.
struct spread_subproject {
  std::string production;
  std::vector<std::string> years;
};

// The key columns of a row: sub-project k's number, tag and production
// file, or (k empty) 0, "all" and none, the row of all sub-projects.
inline std::string owner_fields(std::string_view k, std::string_view production) {
  if (k.empty()) return "0,all,";
  return std::string(k) + "," + modelio::subproject_tags(std::vector<std::string_view>{production}).front() + "," + std::string(production);
}

// k empty: the row of all sub-projects; year empty: the row of all years.
inline std::string spread_row(std::string_view k, std::string_view production, std::string_view stage,
                              std::string_view year, double low, double mid, double high) {
  const auto num = [](double v) {
    std::string t = std::to_string(v);
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
  };
  const auto truth = [](bool b) { return std::string(b ? "true" : "false"); };
  return owner_fields(k, production) + "," + truth(k.empty()) + "," + std::string(stage) + "," +
         std::string(year) + "," + truth(year.empty()) + ",1000,0," + num(mid) + "," + num(low) + "," + num(mid) +
         "," + num(high) + "," + num(mid) + "\r\n";
}

inline std::string uncertainty_csv(const std::vector<spread_subproject>& subs) {
  std::string out =
      "subproject,tag,production_file,all_subprojects,stage,year,all_years,draws,non_finite,mean,p2.5,p50,p97.5,"
      "deterministic\r\n";
  for (std::size_t i = 0; i < subs.size(); ++i) {
    const std::string k = std::to_string(i + 1);
    const double kk = static_cast<double>(i + 1);
    for (const char* stage : {"total", "upstream", "midstream", "downstream"}) {
      const bool total = std::string_view(stage) == "total";
      for (std::size_t y = 0; y < subs[i].years.size(); ++y) {
        const double yy = static_cast<double>(y);
        out += total ? spread_row(k, subs[i].production, stage, subs[i].years[y], 100 * kk + yy, 200 * kk + yy,
                                  300 * kk + yy)
                     : spread_row(k, subs[i].production, stage, subs[i].years[y], 1, 2, 3);
      }
      out += total ? spread_row(k, subs[i].production, stage, "", 1000 * kk, 2000 * kk, 3000 * kk)
                   : spread_row(k, subs[i].production, stage, "", 1, 2, 3);
    }
  }
  for (const char* stage : {"total", "upstream", "midstream", "downstream"})
    out += spread_row("", "", stage, "", 7000, 8000, 9000);
  return out;
}

// The rank correlation and variance share of two groups, largest share first.
struct two_drivers {
  double rho1 = 0, share1 = 0, rho2 = 0, share2 = 0;
};

// A whole Report/uncertainty-drivers.csv: for each production file, then
// for all, every stage, the groups "production oil normal 10" and "onsite
// CH4 lognormal 50"; `totals` (one per sub-project, then all) for the total
// stage, 0 for the others.
inline std::string drivers_csv(const std::vector<std::string>& productions, const std::vector<two_drivers>& totals) {
  std::string out =
      "subproject,tag,production_file,all_subprojects,stage,group,line,rank_correlation,variance_share\r\n";
  const auto number = [](double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  };
  for (std::size_t k = 0; k <= productions.size(); ++k) {
    const bool all = k == productions.size();
    const std::string owner = all ? owner_fields("", "") + ",true,"
                                  : owner_fields(std::to_string(k + 1), productions[k]) + ",false,";
    for (const char* stage : {"total", "upstream", "midstream", "downstream"}) {
      const two_drivers d = std::string_view(stage) == "total" && k < totals.size() ? totals[k] : two_drivers{};
      out += owner + stage + ",production oil normal 10,1," + number(d.rho1) + "," + number(d.share1) + "\r\n";
      out += owner + stage + ",onsite CH4 lognormal 50,2," + number(d.rho2) + "," + number(d.share2) + "\r\n";
    }
  }
  return out;
}

}  // namespace fixtures
