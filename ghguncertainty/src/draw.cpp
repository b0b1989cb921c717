// One draw: scale the inputs, then account as ghgtally does.

#include "ghguncertainty/draw.hpp"

#include "ghgtally/accounting.hpp"

namespace ghguncertainty {
namespace {

ghgtally::factor_table& table_of(national_draw& d, fuel f) noexcept {
  return f == fuel::oil ? d.oil : f == fuel::natural_gas ? d.natural_gas : d.coal;
}

std::vector<float>& column_of(ghgtally::factor_table& t, gas g) noexcept {
  return g == gas::co2 ? t.co2 : g == gas::ch4 ? t.ch4 : t.n2o;
}

float& field_of(ghgtally::overall_record& r, midstream_field f) noexcept {
  switch (f) {
    case midstream_field::process_co2: return r.process_co2;
    case midstream_field::process_ch4: return r.process_ch4;
    case midstream_field::process_n2o: return r.process_n2o;
    case midstream_field::national_output: break;
  }
  return r.national_output;
}

// The copy keeps the vectors' storage from one draw to the next.
void copy_table(const ghgtally::factor_table& from, ghgtally::factor_table& to) {
  to.share.assign(from.share.begin(), from.share.end());
  to.co2.assign(from.co2.begin(), from.co2.end());
  to.ch4.assign(from.ch4.begin(), from.ch4.end());
  to.n2o.assign(from.n2o.begin(), from.n2o.end());
  to.column_total = from.column_total;
}

// The column total as read_factor_table forms it: value 1 added in file order.
void sum_consumption(ghgtally::factor_table& t) noexcept {
  float total = 0.0f;
  for (const float s : t.share) total = total + s;
  t.column_total = total;
}

float scaled(float value, const std::vector<std::size_t>& by, std::span<const float> m) noexcept {
  for (const std::size_t g : by) value = value * m[g];
  return value;
}

std::size_t index_of(fuel f) noexcept { return static_cast<std::size_t>(f); }

}  // namespace

group_plan plan_groups(const std::vector<group>& groups, std::size_t subprojects) {
  group_plan plan;
  plan.subprojects.resize(subprojects);
  for (auto& sub : plan.subprojects) sub.reaches.assign(groups.size(), true);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const group& gr = groups[g];
    if (gr.kind != group_kind::production && gr.kind != group_kind::onsite) {
      plan.national.push_back(g);
      continue;
    }
    for (std::size_t k = 0; k < subprojects; ++k) {
      auto& sub = plan.subprojects[k];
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

void prepare_national(const workspace_inputs& in, const std::vector<group>& groups, const group_plan& plan,
                      std::span<const float> m, national_draw& out) {
  copy_table(in.oil, out.oil);
  copy_table(in.natural_gas, out.natural_gas);
  copy_table(in.coal, out.coal);
  out.midstream = in.midstream_as_read;
  std::array<bool, 3> consumption_changed{};
  for (const std::size_t g : plan.national) {
    const group& gr = groups[g];
    ghgtally::factor_table& table = table_of(out, gr.which_fuel);
    ghgtally::overall_record& line = out.midstream[index_of(gr.which_fuel)];
    switch (gr.kind) {
      case group_kind::factor: {
        std::vector<float>& column = column_of(table, gr.which_gas);
        if (gr.row != 0) {
          column[gr.row - 1] = column[gr.row - 1] * m[g];
        } else {
          for (float& v : column) v = v * m[g];
        }
        break;
      }
      case group_kind::consumption:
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
      case group_kind::production:
      case group_kind::onsite:
        break;
    }
  }
  for (const fuel f : modelio::fuels)
    if (consumption_changed[index_of(f)]) sum_consumption(table_of(out, f));
  ghgtally::prepare_national_tables(out);
}

void account_subproject(const subproject_inputs& sub, const group_plan::subproject_groups& reach,
                        std::span<const float> m, const national_draw& national, std::span<float> cells) {
  const std::size_t years = sub.production.size();
  const ghgtally::national_tables tables = national.tables();
  for (std::size_t y = 0; y < years; ++y) {
    modelio::annual_record produced = sub.production[y];
    modelio::annual_record emitted = sub.onsite[y];
    produced.value1 = scaled(produced.value1, reach.production[0], m);
    produced.value2 = scaled(produced.value2, reach.production[1], m);
    produced.value3 = scaled(produced.value3, reach.production[2], m);
    emitted.value1 = scaled(emitted.value1, reach.onsite[0], m);
    emitted.value2 = scaled(emitted.value2, reach.onsite[1], m);
    emitted.value3 = scaled(emitted.value3, reach.onsite[2], m);
    const ghgtally::year_emissions e = ghgtally::account_year(produced, emitted, tables);
    for (std::size_t s = 0; s < 4; ++s)
      cells[s * years + y] = ghgtally::values_of(e, modelio::stages[s]).co2e;
  }
}

}  // namespace ghguncertainty
