// One draw: scale the inputs, then account as ghgtally does.

#include "ghguncertainty/draw.hpp"

#include <algorithm>

#include "accounting/factor_tables.hpp"
#include "accounting/year_lanes.hpp"
#include "modelio/workspace_files.hpp"

namespace ghguncertainty {
namespace {

// Returns a reference into the draw, so prepare_national scales the table in place. A fuel other
// than oil or natural gas falls through to coal.
accounting::factor_table& table_of(national_draw& d, fuel f) noexcept {
  return f == fuel::oil           ? d.oil
         : f == fuel::natural_gas ? d.natural_gas
                                  : d.coal;
}

// Here too the result refers to the table's own column, so what is written through it changes the
// draw. The last branch takes any gas other than co2 and ch4 as n2o.
std::vector<float>& column_of(accounting::factor_table& t, gas g) noexcept {
  return g == gas::co2   ? t.co2
         : g == gas::ch4 ? t.ch4
                         : t.n2o;
}

// national_output leaves the switch and is returned at the end, so there is a reference to return
// on every path.
float& field_of(accounting::overall_record& r, midstream_field f) noexcept {
  switch (f) {
    case midstream_field::process_co2: return r.process_co2;
    case midstream_field::process_ch4: return r.process_ch4;
    case midstream_field::process_n2o: return r.process_n2o;
    case midstream_field::national_output: break;
  }
  return r.national_output;
}

// The copy keeps the vectors' storage from one draw to the next.
void copy_table(const accounting::factor_table& from, accounting::factor_table& to) {
  // assign() overwrites the old values but reuses the capacity, so a draw with tables of the same
  // size allocates nothing here.
  to.share.assign(from.share.begin(), from.share.end());
  to.co2.assign(from.co2.begin(), from.co2.end());
  to.ch4.assign(from.ch4.begin(), from.ch4.end());
  to.n2o.assign(from.n2o.begin(), from.n2o.end());
  to.column_total = from.column_total;
}

// The number indexes the production lists, the midstream lines and consumption_changed, so the
// order of the fuel enumerators has to match the order of those arrays.
std::size_t index_of(fuel f) noexcept { return static_cast<std::size_t>(f); }

// The lanes of cell row r (draw.hpp) in a batch's emissions.
const accounting::lane_values& row_lanes(const accounting::batch_emissions& e, std::size_t r) noexcept {
  // The first stage_count rows hold the co2e of one stage each; the three after them hold the co2,
  // ch4 and n2o of the total. row_stage and row_gas label rows by this same order, so the three
  // change together.
  if (r < modelio::stage_count) return accounting::lanes_of(e, modelio::stages[r]).co2e;
  const accounting::stage_lanes& total = e.totl;
  const std::size_t gas = r - modelio::stage_count;
  if (gas == 0) return total.co2;
  if (gas == 1) return total.ch4;
  return total.n2o;
}

}  // namespace

std::string_view row_stage(std::size_t r) noexcept {
  return modelio::stage_name(r < modelio::stage_count ? modelio::stages[r] : modelio::stage::total);
}

std::string_view row_gas(std::size_t r) noexcept {
  constexpr std::array<std::string_view, gas_rows> gases{"co2", "ch4", "n2o"};
  // The row must be below stage_count + gas_rows, since the index into gases is not checked.
  return r < modelio::stage_count ? "co2e" : gases[r - modelio::stage_count];
}

// Sorts the groups once, so that a draw visits just the groups that act on the part it works on.
// Groups are met in ascending order, so each list keeps the file order in which the multipliers
// are applied.
group_plan plan_groups(const std::vector<group>& groups, std::size_t subprojects) {
  group_plan plan;
  plan.subprojects.resize(subprojects);
  // Starts from "reaches" for every group. National groups keep it for every sub-project, because
  // they act through the tables that the sub-projects share.
  for (auto& sub : plan.subprojects) sub.reaches.assign(groups.size(), true);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const group& gr = groups[g];
    if (gr.kind != group_kind::production && gr.kind != group_kind::onsite) {
      plan.national.push_back(g);
      continue;
    }
    for (std::size_t k = 0; k < subprojects; ++k) {
      auto& sub = plan.subprojects[k];
      // Sub-projects are numbered from 1 in a group, and 0 stands for all of them. With three
      // sub-projects and gr.subproject 2, k = 1 gets the group and k = 0 and k = 2 are marked as
      // not reached.
      if (gr.subproject != 0 && gr.subproject != k + 1) {
        sub.reaches[g] = false;
      } else if (gr.kind == group_kind::production) {
        sub.production[index_of(gr.which_fuel)].push_back(g);
      } else {
        sub.onsite[static_cast<std::size_t>(gr.which_gas)].push_back(g);
      }
    }
  }
  return plan;
}

// Starts from the inputs as read, scales them by the national groups in file order and then
// prepares the tables. m holds one multiplier for each group and is indexed by the group's number,
// not by its place in plan.national.
void prepare_national(const workspace_inputs& in, const std::vector<group>& groups, const group_plan& plan,
                      std::span<const float> m, national_draw& out) {
  copy_table(in.oil, out.oil);
  copy_table(in.natural_gas, out.natural_gas);
  copy_table(in.coal, out.coal);
  // out is used again from draw to draw, so the lines are reset along with the tables; otherwise
  // the multipliers of successive draws would pile up.
  out.midstream = in.midstream_as_read;
  std::array<bool, 3> consumption_changed{};
  for (const std::size_t g : plan.national) {
    const group& gr = groups[g];
    accounting::factor_table& table = table_of(out, gr.which_fuel);
    accounting::overall_record& line = out.midstream[index_of(gr.which_fuel)];
    switch (gr.kind) {
      case group_kind::factor: {
        std::vector<float>& column = column_of(table, gr.which_gas);
        // Rows count from 1, and 0 means the whole column. A line for the column and a line for
        // one of its rows can both exist, and that row then takes both multipliers.
        if (gr.row != 0) {
          column[gr.row - 1] = column[gr.row - 1] * m[g];
        } else {
          for (float& v : column) v = v * m[g];
        }
        break;
      }
      case group_kind::consumption:
        // parse_line demands a row for a consumption group, so row - 1 does not wrap below zero.
        table.share[gr.row - 1] = table.share[gr.row - 1] * m[g];
        consumption_changed[index_of(gr.which_fuel)] = true;
        break;
      case group_kind::midstream: {
        float& v = field_of(line, gr.field);
        v = v * m[g];
        break;
      }
      case group_kind::excluded:
        line.excluded_share = line.excluded_share * m[g];
        break;
      // plan_groups keeps these two kinds out of plan.national; their multipliers are applied in
      // account_subproject.
      case group_kind::production:
      case group_kind::onsite:
        break;
    }
  }
  // The total waits until every group has been applied, so several scaled rows of one fuel cost
  // one summation. A fuel without a consumption group keeps the total that was copied in.
  for (const fuel f : modelio::fuels)
    if (consumption_changed[index_of(f)]) {
      accounting::factor_table& table = table_of(out, f);
      table.column_total = accounting::column_total_of(table);
    }
  accounting::prepare_national_tables(out);
}

// Turns the yearly records into six columns: production values at 0 to 2, onsite values at 3 to 5.
// account_subproject relies on this order. onsite is indexed by the production years, so it needs
// at least as many entries.
subproject_columns columns_of(const subproject_inputs& sub) {
  subproject_columns c;
  for (auto& v : c.values) v.reserve(sub.production.size());
  for (std::size_t y = 0; y < sub.production.size(); ++y) {
    c.values[0].push_back(sub.production[y].value1);
    c.values[1].push_back(sub.production[y].value2);
    c.values[2].push_back(sub.production[y].value3);
    c.values[3].push_back(sub.onsite[y].value1);
    c.values[4].push_back(sub.onsite[y].value2);
    c.values[5].push_back(sub.onsite[y].value3);
  }
  return c;
}

void account_subproject(const subproject_columns& sub, const group_plan::subproject_groups& reach,
                        std::span<const float> m, const national_draw& national, std::span<float> cells) {
  account_subproject(sub, 0, sub.years(), reach, m, national, cells);
}

// cells is laid out row by row: year i of row r is at r * years + i, so it needs cell_rows * years
// places. first_year shifts the reading of the columns but not the writing to cells.
void account_subproject(const subproject_columns& sub, std::size_t first_year, std::size_t years,
                        const group_plan::subproject_groups& reach, std::span<const float> m,
                        const national_draw& national, std::span<float> cells, const yearly_view& yearly) {
  const accounting::national_tables tables = national.tables();
  const accounting::lane_tables tables_in_lanes = accounting::prepare_lane_tables(tables);
  // These lists, lanes_of_value and the columns of columns_of run in the same order: three fuels,
  // then three gases. A change to one needs the same change in the others.
  const std::array<const std::vector<std::size_t>*, 6> groups{&reach.production[0], &reach.production[1],
                                                              &reach.production[2], &reach.onsite[0],
                                                              &reach.onsite[1], &reach.onsite[2]};
  // Sixteen years at a time, two batches of eight (the last batch on its
  // own); the lanes past the last year hold zeros. Each value is scaled by
  // its groups in file order, lane by lane.
  const auto fill = [&](accounting::year_batch& batch, std::size_t first, std::size_t n) {
    const std::array<accounting::lane_values*, 6> lanes_of_value{&batch.oil, &batch.natural_gas, &batch.coal,
                                                                 &batch.co2, &batch.ch4, &batch.n2o};
    // Whole batches are copied with a count the compiler knows (no call).
    const bool whole = n == accounting::year_lanes;
    for (std::size_t k = 0; k < 6; ++k) {
      accounting::lane_values& v = *lanes_of_value[k];
      const float* from = sub.values[k].data() + first_year + first;
      if (whole) {
        std::copy_n(from, accounting::year_lanes, v.begin());
      } else {
        // The batches are used again, so a short batch would otherwise keep values of earlier
        // years in its unused lanes.
        v.fill(0.0f);
        std::copy_n(from, n, v.begin());
      }
      for (const std::size_t g : *groups[k]) {
        // A group with a series of its own takes it in place of m[g]; an empty series means one
        // multiplier for all the years.
        if (yearly.by_group != nullptr && !(*yearly.by_group)[g].empty()) {
          // Each year its own multiplier; the lanes past the last year stay 0.
          const float* of_draw = (*yearly.by_group)[g].data() + yearly.draw * yearly.years;
          // The series holds yearly.years multipliers per draw, one draw after another. position
          // translates a year of the columns into its place in that stretch.
          for (std::size_t i = 0; i < n; ++i) v[i] = v[i] * of_draw[(*yearly.position)[first_year + first + i]];
        } else {
          for (float& x : v) x = x * m[g];
        }
      }
    }
  };
  const auto keep = [&](const accounting::batch_emissions& e, std::size_t first, std::size_t n) {
    for (std::size_t r = 0; r < cell_rows; ++r) {
      const accounting::lane_values& values = row_lanes(e, r);
      float* to = cells.data() + r * years + first;
      if (n == accounting::year_lanes) {
        std::copy_n(values.begin(), accounting::year_lanes, to);
      } else {
        std::copy_n(values.begin(), n, to);
      }
    }
  };
  constexpr std::size_t lanes = accounting::year_lanes;
  std::array<accounting::year_batch, 2> pair;
  std::size_t first = 0;
  // The strict comparison leaves at least one year for the second batch. With lanes of 8, 12 years
  // make one pair of 8 and 4; 20 years make a pair of 8 and 8, and the last 4 go to the single
  // batch below.
  for (; first + lanes < years; first += 2 * lanes) {
    const std::size_t second = std::min(lanes, years - first - lanes);
    fill(pair[0], first, lanes);
    fill(pair[1], first + lanes, second);
    const std::array<accounting::batch_emissions, 2> e = accounting::account_years(pair[0], pair[1], tables_in_lanes);
    keep(e[0], first, lanes);
    keep(e[1], first + lanes, second);
  }
  if (first < years) {
    const std::size_t n = years - first;
    fill(pair[0], first, n);
    keep(accounting::account_years(pair[0], tables_in_lanes), first, n);
  }
}

// Builds the columns anew on each call; the overload that takes columns spares this when one
// sub-project is accounted for many draws.
void account_subproject(const subproject_inputs& sub, const group_plan::subproject_groups& reach,
                        std::span<const float> m, const national_draw& national, std::span<float> cells) {
  account_subproject(columns_of(sub), reach, m, national, cells);
}

}  // namespace ghguncertainty
