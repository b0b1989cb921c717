// Report/uncertainty.csv and Report/uncertainty-drivers.csv.

#include "ghguncertainty/result_files.hpp"

#include <charconv>
#include <cmath>

#include "modelio/csv_text.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/workspace_files.hpp"

namespace ghguncertainty {
namespace {

using modelio::append_csv_field;
constexpr std::string_view row_end = modelio::csv_row_end;

// The year as the stage record holds it, without blanks at either end.
std::string_view year_text(const modelio::text4& year) noexcept {
  std::string_view v = year.view();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

void append_cell(std::string& out, std::string_view subproject, std::string_view production, std::string_view stage,
                 std::string_view year, const std::string& draws, const cell_result& c) {
  out += subproject;
  out.push_back(',');
  append_csv_field(out, production);
  out.push_back(',');
  out += stage;
  out.push_back(',');
  append_csv_field(out, year);
  out.push_back(',');
  out += draws;
  for (const double v : {c.spread.mean, c.spread.p2_5, c.spread.p50, c.spread.p97_5, c.deterministic}) {
    out.push_back(',');
    modelio::append_csv_number(out, v);
  }
  out += row_end;
}

void append_drivers(std::string& out, std::string_view subproject, std::string_view production,
                    const std::vector<group>& groups, const std::vector<driver>& drivers) {
  for (const driver& d : drivers) {
    out += subproject;
    out.push_back(',');
    append_csv_field(out, production);
    out.push_back(',');
    append_csv_field(out, groups[d.group].text);
    out.push_back(',');
    modelio::append_csv_number(out, d.rank_correlation);
    out.push_back(',');
    modelio::append_csv_number(out, d.variance_share);
    out += row_end;
  }
}

}  // namespace

void uncertainty_csv(const workspace_inputs& in, const monte_carlo_result& r,
                     const std::function<void(std::string_view)>& write) {
  const std::string draws = std::to_string(r.draws);
  std::string rows;
  rows += uncertainty_csv_header;
  rows += row_end;
  for (std::size_t k = 0; k < r.subprojects.size(); ++k) {
    const subproject_inputs& sub = in.subprojects[k];
    const std::string number = std::to_string(k + 1);
    for (std::size_t s = 0; s < 4; ++s) {
      const std::string_view stage = modelio::stage_name(modelio::stages[s]);
      const stage_result& st = r.subprojects[k].stages[s];
      for (std::size_t y = 0; y < st.years.size(); ++y)
        append_cell(rows, number, sub.prodfilename.trimmed(), stage, year_text(sub.production[y].year), draws,
                    st.years[y]);
      append_cell(rows, number, sub.prodfilename.trimmed(), stage, "all", draws, st.all_years);
      write(std::string_view(rows));
      rows.clear();
    }
  }
  for (std::size_t s = 0; s < 4; ++s)
    append_cell(rows, "all", "", modelio::stage_name(modelio::stages[s]), "all", draws, r.all[s]);
  write(std::string_view(rows));
}

std::string drivers_csv(const workspace_inputs& in, const std::vector<group>& groups, const monte_carlo_result& r) {
  std::string out;
  out += drivers_csv_header;
  out += row_end;
  for (std::size_t k = 0; k < r.subprojects.size(); ++k)
    append_drivers(out, std::to_string(k + 1), in.subprojects[k].prodfilename.trimmed(), groups,
                   r.subprojects[k].drivers);
  append_drivers(out, "all", "", groups, r.all_drivers);
  return out;
}

void write_result_files(const workspace_inputs& in, const std::vector<group>& groups,
                        const monte_carlo_result& r) {
  modelio::make_folder(report_folder, "report folder");
  modelio::file_replacement files;
  files.begin(uncertainty_csv_path);
  uncertainty_csv(in, r, [&](std::string_view rows) { files.write(rows); });
  files.begin(drivers_csv_path);
  files.write(drivers_csv(in, groups, r));
  files.put_in_place();
}

}  // namespace ghguncertainty
