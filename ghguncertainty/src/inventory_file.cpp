// The inventory's uncertainty table.

#include "ghguncertainty/inventory_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "ghguncertainty/draw.hpp"
#include "ghguncertainty/trend.hpp"
#include "modelio/csv_text.hpp"
#include "modelio/subproject_tag.hpp"
#include "modelio/workspace_files.hpp"

namespace ghguncertainty {
namespace {

// Turns a Monte Carlo result into the inventory's uncertainty table and writes it as CSV.
// inventory_rows makes a group of four rows for each sub-project, numbered from 1, and a last
// group for all of them together, numbered 0. In each group add_rows fills the estimate and its
// bounds, and set_trend adds the trend where there is one. inventory_csv writes the rows in the
// order given and uses the sub-project number to find tag and file name.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The cell rows of the table: the total's CO2e, then its gases, as its trends are.
constexpr const std::array<std::size_t, 4>& table_rows = total_rows;

// As the page forms it: 100 x part / |reference|.
double percent_of(double part, double reference) noexcept {
  // An estimate of 0 has no percentage, so it gives NaN rather than an infinity, as does a part or
  // reference that isn't finite.
  if (!std::isfinite(part) || !std::isfinite(reference) || !(std::fabs(reference) > 0.0)) return not_a_number;
  // The absolute value keeps the part's sign when the estimate is negative: with an estimate of
  // -50 and a lower bound of -60 the part is -10 and the result -20, still below the estimate.
  return 100.0 * part / std::fabs(reference);
}

// The trend's fields of a row, from its last year's result.
void set_trend(inventory_row& row, const std::string& base_year, const std::string& year, const trend_result& t) {
  row.base_year = base_year;
  row.year = year;
  row.trend_percent = t.deterministic_percent;
  row.trend_lower_percent = t.percent.p2_5;
  row.trend_upper_percent = t.percent.p97_5;
}

// The position in all sub-projects' trends of its last year that every
// sub-project has.
std::optional<std::size_t> last_common_year(const workspace_inputs& in, const monte_carlo_result& r) {
  std::vector<std::vector<std::string>> years;
  for (const subproject_inputs& sub : in.subprojects) years.push_back(year_texts(sub));
  // The trends of CO2e and of the gases are sized alike, so a position found in the first holds
  // for all four.
  const std::vector<trend_result>& trend = r.all_trend[0];
  // Walks back from the end, so the first match is the last common year. If the trend has 2019,
  // 2020 and 2021 and one sub-project stops at 2020, position 2 fails and 1 is returned.
  for (std::size_t i = trend.size(); i-- > 0;) {
    const std::string& year = r.years.texts[trend[i].year];
    if (std::all_of(years.begin(), years.end(),
                    [&](const auto& y) { return std::find(y.begin(), y.end(), year) != y.end(); }))
      return i;
  }
  return std::nullopt;
}

void add_rows(std::vector<inventory_row>& out, std::size_t subproject, std::uint64_t draws,
              const std::array<const cell_result*, cell_rows>& over_years) {
  for (const std::size_t cell_row : table_rows) {
    const cell_result& c = *over_years[cell_row];
    inventory_row row;
    row.subproject = subproject;
    row.cell_row = cell_row;
    row.draws = draws;
    row.estimate = c.deterministic;
    row.mean = c.spread.mean;
    // Both bounds are distances from the deterministic estimate, not from the mean of the draws:
    // an estimate of 200 with percentiles 180 and 230 gives -10 and 15.
    row.lower_percent = percent_of(c.spread.p2_5 - c.deterministic, c.deterministic);
    row.upper_percent = percent_of(c.spread.p97_5 - c.deterministic, c.deterministic);
    out.push_back(std::move(row));
  }
}

void append_number(std::string& out, double v) {
  out.push_back(',');
  modelio::append_csv_number(out, v);
}

}  // namespace

std::vector<inventory_row> inventory_rows(const workspace_inputs& in, const monte_carlo_result& r) {
  std::vector<inventory_row> out;
  out.reserve(table_rows.size() * (r.subprojects.size() + 1));
  for (std::size_t k = 0; k < r.subprojects.size(); ++k) {
    const subproject_result& sub = r.subprojects[k];
    std::array<const cell_result*, cell_rows> over_years{};
    for (std::size_t row = 0; row < cell_rows; ++row) over_years[row] = &sub.stages[row].all_years;
    // Taken before add_rows appends, so that first + g is the row of table_rows[g], the order the
    // trends are held in too.
    const std::size_t first = out.size();
    add_rows(out, k + 1, r.draws, over_years);
    if (!sub.trend[0].empty()) {
      const std::vector<std::string> years = year_texts(in.subprojects[k]);
      for (std::size_t g = 0; g < table_rows.size(); ++g)
        set_trend(out[first + g], years[sub.trend_base], years[sub.trend[g].back().year], sub.trend[g].back());
    }
  }
  std::array<const cell_result*, cell_rows> of_all{};
  for (std::size_t row = 0; row < cell_rows; ++row) of_all[row] = &r.all[row];
  const std::size_t first = out.size();
  add_rows(out, 0, r.draws, of_all);
  // Without a common last year the rows for all sub-projects stay in the table, with their trend
  // fields as add_rows left them.
  if (const std::optional<std::size_t> last = last_common_year(in, r))
    for (std::size_t g = 0; g < table_rows.size(); ++g) {
      const trend_result& t = r.all_trend[g][*last];
      set_trend(out[first + g], r.years.texts[r.all_trend_base], r.years.texts[t.year], t);
    }
  return out;
}

std::string inventory_csv(const workspace_inputs& in, const std::vector<std::string>& tags,
                          const std::vector<inventory_row>& rows) {
  std::string out(modelio::inventory_csv_header);
  out += modelio::csv_row_end;
  for (const inventory_row& row : rows) {
    const bool all = row.subproject == 0;
    out += std::to_string(row.subproject);
    out.push_back(',');
    // The number 0 has to be told apart first, because subproject - 1 would wrap around for it.
    modelio::append_csv_field(out, all ? modelio::all_subprojects_tag : std::string_view(tags[row.subproject - 1]));
    out.push_back(',');
    if (!all) modelio::append_csv_field(out, in.subprojects[row.subproject - 1].prodfilename.trimmed());
    out += all ? ",true," : ",false,";
    out += row_gas(row.cell_row);
    out.push_back(',');
    out += std::to_string(row.draws);
    append_number(out, row.estimate);
    append_number(out, row.mean);
    out.push_back(',');
    out += inventory_reference;
    append_number(out, row.lower_percent);
    append_number(out, row.upper_percent);
    out.push_back(',');
    modelio::append_csv_field(out, row.base_year);
    out.push_back(',');
    modelio::append_csv_field(out, row.year);
    append_number(out, row.trend_percent);
    append_number(out, row.trend_lower_percent);
    append_number(out, row.trend_upper_percent);
    out += modelio::csv_row_end;
  }
  return out;
}

std::string inventory_csv(const workspace_inputs& in, const monte_carlo_result& r) {
  std::vector<std::string_view> files;
  for (const subproject_inputs& sub : in.subprojects) files.push_back(sub.prodfilename.trimmed());
  return inventory_csv(in, modelio::subproject_tags(files), inventory_rows(in, r));
}

}  // namespace ghguncertainty
