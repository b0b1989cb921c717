// CO2e under every climate metric, and Report/metrics.csv.

#include "ghgreport/metrics.hpp"

#include <cmath>
#include <limits>

#include "ghgreport/csv.hpp"
#include "modelio/csv_text.hpp"

namespace ghgreport {
namespace {

using modelio::append_csv_field;
constexpr std::string_view row_end = modelio::csv_row_end;

// Infinity and NaN pass through as they are, while values without a usable number become NaN, so
// that they spoil the year's CO2e instead of counting as zero.
double gas_value(const stage_value& v) noexcept {
  switch (v.kind) {
    case value_kind::number:
    case value_kind::infinite:
    case value_kind::not_a_number: return static_cast<double>(v.value);
    case value_kind::too_wide:
    case value_kind::unreadable: break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// One missing gas makes the whole result NaN, so no partial CO2e is returned. With 1000 of CO2, 10
// of CH4 and 1 of N2O under weights 25 and 298, it is 1000 + 250 + 298 = 1548.
double metric_co2e(const stage_year& year, const climate_metric& m) noexcept {
  const double co2 = gas_value(year[gas::co2]);
  const double ch4 = m.ch4 * gas_value(year[gas::ch4]);
  const double n2o = m.n2o * gas_value(year[gas::n2o]);
  return co2 + ch4 + n2o;
}

// Sums each stage under each metric over the years, and counts the years whose CO2e is not finite
// instead of adding them, since one NaN would wipe out the whole sum.
metric_sums sum_metrics(const subproject_stages& sub) {
  metric_sums sums{};
  for (const modelio::stage s : modelio::stages) {
    auto& by_metric = sums[static_cast<std::size_t>(s)];
    for (const stage_year& year : sub[s].years) {
      for (std::size_t m = 0; m < metric_count; ++m) {
        const double v = metric_co2e(year, climate_metrics[m]);
        if (std::isfinite(v)) {
          by_metric[m].sum += v;
        } else {
          ++by_metric[m].left_out;
        }
      }
    }
  }
  return sums;
}

// Adds up only the total stage, because adding the three parts as well would count emissions
// twice. by_subproject must be in the order of the sub-projects.
metric_comparison compare_metrics(const workspace_stages& workspace, const std::vector<metric_sums>& by_subproject) {
  metric_comparison c;
  for (std::size_t i = 0; i < workspace.subprojects.size() && i < by_subproject.size(); ++i) {
    const auto& total = by_subproject[i][static_cast<std::size_t>(modelio::stage::total)];
    for (std::size_t m = 0; m < metric_count; ++m) {
      c.all[m].sum += total[m].sum;
      c.all[m].left_out += total[m].left_out;
    }
    c.years += workspace.subprojects[i].year_count();
    c.incomplete = c.incomplete || workspace.subprojects[i].incomplete();
  }
  for (std::size_t m = 1; m < metric_count; ++m) {
    // Both comparisons are strict, so the earlier metric keeps its place in a tie.
    if (c.all[m].sum < c.all[c.lowest].sum) c.lowest = m;
    if (c.all[m].sum > c.all[c.highest].sum) c.highest = m;
  }
  return c;
}

std::string metrics_csv(const workspace_stages& workspace, std::string_view unit) {
  std::string out;
  std::size_t rows = 0;
  // Only an estimate for the reservation: four stages, every metric, every year.
  for (const auto& sub : workspace.subprojects) rows += 4 * metric_count * sub.year_count();
  out.reserve(64 + rows * 64);
  out += "subproject,tag,production_file,name,stage,year,metric,";
  append_csv_field(out, value_column("co2e", unit));
  out += row_end;
  for (const subproject_stages& sub : workspace.subprojects) {
    // The first four columns are the same for all rows of a sub-project, so they are built and
    // quoted once.
    std::string lead = std::to_string(sub.number);
    lead.push_back(',');
    append_csv_field(lead, sub.tag);
    lead.push_back(',');
    append_csv_field(lead, sub.prodfilename.trimmed());
    lead.push_back(',');
    append_csv_field(lead, sub.name);
    lead.push_back(',');
    for (const modelio::stage s : modelio::stages) {
      for (const stage_year& year : sub[s].years) {
        for (const climate_metric& m : climate_metrics) {
          out += lead;
          out += stage_name(s);
          out.push_back(',');
          append_csv_field(out, year.year.view());
          out.push_back(',');
          out += m.id;
          out.push_back(',');
          modelio::append_csv_number(out, metric_co2e(year, m));
          out += row_end;
        }
      }
    }
  }
  return out;
}

}  // namespace ghgreport
