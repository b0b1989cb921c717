/*
 * Lays out a Monte Carlo result as four tables of typed columns. A table_builder takes its columns
 * from a CSV header, and the put_ functions then push one value for each column, from left to
 * right. Order and C++ type of the values therefore have to follow the header: a value of the
 * wrong type or one too many throws at once, and a row too short throws at end_row. In the first
 * three tables the rows of the single sub-projects come before those of all together.
 */
#include "uncertainty_tables.hpp"

#include <array>
#include <stdexcept>
#include <string_view>

#include "ghguncertainty/inventory_file.hpp"
#include "ghguncertainty/result_files.hpp"
#include "ghguncertainty/trend.hpp"
#include "modelio/subproject_tag.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgmodel {
namespace {

using namespace ghguncertainty;

// A table whose columns are filled row by row, in the header's order.
// A column's type by its name: the texts, the counts and numbers that are
// whole, the true/false marks; every other column is real.
table_column empty_column(std::string_view name) {
  // The empty vector returned fixes the column's type for good, even if no row follows. A new
  // header column that is not real has to be named in one of these lists, or pushing its value
  // throws.
  for (const std::string_view text : {"tag", "production_file", "stage", "gas", "year", "base_year", "group", "reference"})
    if (name == text) return std::vector<std::string>{};
  for (const std::string_view whole : {"subproject", "draws", "line"})
    if (name == whole) return std::vector<std::int64_t>{};
  // Matched by its ending, so that a name with a prefix before it is a count too.
  if (name.ends_with("non_finite")) return std::vector<std::int64_t>{};
  for (const std::string_view mark : {"all_subprojects", "all_years", "within_noise"})
    if (name == mark) return std::vector<bool>{};
  return std::vector<double>{};
}

class table_builder {
 public:
  table_builder(std::string name, std::string_view header) {
    table_.name = std::move(name);
    // Cuts one name off the front each time: "a,b" gives "a" and leaves "b", which has no comma
    // and is taken whole. An empty header gives no columns.
    while (!header.empty()) {
      const std::size_t comma = header.find(',');
      table_.column_names.emplace_back(header.substr(0, comma));
      table_.columns.push_back(empty_column(table_.column_names.back()));
      header.remove_prefix(comma == std::string_view::npos ? header.size() : comma + 1);
    }
  }

  // The next value of the row in hand, of its column's type.
  template <class T>
  table_builder& operator<<(T value) {
    // The type pushed must be exactly the column's, which is why callers cast counts to
    // std::int64_t: an unsigned count would not compile here. at() throws when the row already has
    // all its values.
    std::get<std::vector<T>>(table_.columns.at(at_++)).push_back(std::move(value));
    return *this;
  }
  // Text columns hold std::string, so views and literals are turned into one before they reach the
  // template.
  table_builder& operator<<(std::string_view text) { return *this << std::string(text); }
  table_builder& operator<<(const char* text) { return *this << std::string(text); }

  void end_row() {
    // Catches a row that ends early, before the columns could grow to different lengths.
    if (at_ != table_.column_names.size()) throw std::logic_error("uncertainty table: a row of the wrong width");
    at_ = 0;
  }

  // Moves the table out, so the builder is not to be used after it.
  result_table take() { return std::move(table_); }

 private:
  result_table table_;
  std::size_t at_ = 0;
};

// The columns that open a row in all four tables. Made with its defaults, it stands for all
// sub-projects together.
struct owner {
  std::int64_t number = 0;  // from 1; 0 for all sub-projects
  std::string tag{modelio::all_subprojects_tag};
  std::string production;
  bool all = true;
};

// `k` counts from 0 and the number shown from 1, so k = 0 is sub-project 1. `tags` runs parallel
// to the sub-projects.
owner subproject_owner(const workspace_inputs& in, const std::vector<std::string>& tags, std::size_t k) {
  return {static_cast<std::int64_t>(k + 1), tags[k], std::string(in.subprojects[k].prodfilename.trimmed()), false};
}

void put_owner(table_builder& t, const owner& o) { t << o.number << o.tag << o.production << o.all; }

void put_spread(table_builder& t, const spread_summary& m) {
  // The mean and its error, then three percentiles, each followed by the low and high ends of its
  // interval: eleven values.
  for (const double v : {m.mean, m.mean_se, m.p2_5, m.p2_5_ci.low, m.p2_5_ci.high, m.p50, m.p50_ci.low,
                         m.p50_ci.high, m.p97_5, m.p97_5_ci.low, m.p97_5_ci.high})
    t << v;
}

// The asked percentiles, in the columns header_with gives them.
void put_asked(table_builder& t, const spread_summary& m) {
  for (const spread_summary::asked_figure& f : m.asked) t << f.value << f.ci.low << f.ci.high;
}

void put_cell(table_builder& t, const owner& o, std::size_t row, std::string year, bool all_years,
              std::uint64_t draws, const cell_result& c) {
  put_owner(t, o);
  t << row_stage(row) << row_gas(row) << std::move(year) << all_years << static_cast<std::int64_t>(draws)
    << static_cast<std::int64_t>(c.spread.non_finite);
  put_spread(t, c.spread);
  t << c.deterministic;
  // The asked percentiles go last, since their columns end the header.
  put_asked(t, c.spread);
  t.end_row();
}

void put_drivers(table_builder& t, const owner& o, const std::vector<group>& groups, const stage_drivers& drivers) {
  // One row for each driver of each stage. r2 and rank_r2 belong to the stage as a whole, so they
  // repeat on all its rows.
  for (std::size_t s = 0; s < drivers.size(); ++s)
    for (const driver& d : drivers[s].drivers) {
      put_owner(t, o);
      t << row_stage(s) << row_gas(s) << groups[d.group].text
        << static_cast<std::int64_t>(groups[d.group].line) << d.rank_correlation << d.src << d.variance_share
        << d.within_noise << d.srrc << drivers[s].r2 << drivers[s].rank_r2;
      t.end_row();
    }
}

// `base` and each result's year are positions in `years`, so the list has to be the one the trends
// were computed on: a sub-project's own years, or the years of the whole for the totals.
void put_trends(table_builder& t, const owner& o, const std::vector<std::string>& years, std::size_t base,
                const total_trends& trends, std::uint64_t draws) {
  for (std::size_t g = 0; g < trends.size(); ++g)
    for (const trend_result& r : trends[g]) {
      put_owner(t, o);
      t << row_gas(total_rows[g]) << years[base] << years[r.year] << static_cast<std::int64_t>(draws);
      // The change comes first, then the percentage, each with its count, its deterministic value
      // and its spread. Their asked percentiles wait until both are written: with two asked, six
      // values for the change and then six for the percentage.
      for (const auto& [summary, deterministic] :
           {std::pair{r.change, r.deterministic_change}, std::pair{r.percent, r.deterministic_percent}}) {
        t << static_cast<std::int64_t>(summary.non_finite) << deterministic;
        put_spread(t, summary);
      }
      put_asked(t, r.change);
      put_asked(t, r.percent);
      t.end_row();
    }
}

}  // namespace

std::vector<result_table> uncertainty_tables(const workspace_inputs& in, const std::vector<group>& groups,
                                             const monte_carlo_result& r,
                                             const std::vector<std::string>& percentiles) {
  table_builder cells("summary", header_with(modelio::uncertainty_csv_header, percentiles));
  table_builder drivers("drivers", modelio::drivers_csv_header);
  table_builder trend("trend", header_with(modelio::trend_csv_header, percentiles, trend_prefixes));
  std::vector<std::string_view> files;
  for (const subproject_inputs& sub : in.subprojects) files.push_back(sub.prodfilename.trimmed());
  const std::vector<std::string> tags = modelio::subproject_tags(files);
  // Results, inputs and tags are matched by position, so `r` has to come from these same inputs.
  for (std::size_t k = 0; k < r.subprojects.size(); ++k) {
    const owner o = subproject_owner(in, tags, k);
    const subproject_result& sub = r.subprojects[k];
    const std::vector<std::string> years = year_texts(in.subprojects[k]);
    for (std::size_t s = 0; s < cell_rows; ++s) {
      const stage_result& st = sub.stages[s];
      // One row for each year, then one for all years, which has an empty year text and the
      // all_years mark.
      for (std::size_t y = 0; y < st.years.size(); ++y) put_cell(cells, o, s, years[y], false, r.draws, st.years[y]);
      put_cell(cells, o, s, "", true, r.draws, st.all_years);
    }
    put_drivers(drivers, o, groups, sub.drivers);
    put_trends(trend, o, years, sub.trend_base, sub.trend, r.draws);
  }
  // All sub-projects together have no rows by year in the summary, only the one for all years.
  for (std::size_t s = 0; s < cell_rows; ++s) put_cell(cells, owner{}, s, "", true, r.draws, r.all[s]);
  put_drivers(drivers, owner{}, groups, r.all_drivers);
  put_trends(trend, owner{}, r.years.texts, r.all_trend_base, r.all_trend, r.draws);
  table_builder inventory("inventory", modelio::inventory_csv_header);
  for (const inventory_row& row : inventory_rows(in, r)) {
    // Here sub-projects count from 1 and 0 means all, so 0 is set apart before 1 is taken off:
    // row.subproject = 2 reads position 1, which is shown as number 2 again.
    put_owner(inventory, row.subproject == 0 ? owner{} : subproject_owner(in, tags, row.subproject - 1));
    inventory << row_gas(row.cell_row) << static_cast<std::int64_t>(row.draws) << row.estimate << row.mean
              << inventory_reference << row.lower_percent << row.upper_percent << row.base_year << row.year
              << row.trend_percent << row.trend_lower_percent << row.trend_upper_percent;
    inventory.end_row();
  }
  return {cells.take(), drivers.take(), trend.take(), inventory.take()};
}

}  // namespace ghgmodel
