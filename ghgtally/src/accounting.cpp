#include "ghgtally/accounting.hpp"

#include <algorithm>

namespace ghgtally {
namespace {

struct gas_values {
  float co2 = 0.0f;
  float ch4 = 0.0f;
  float n2o = 0.0f;
};

// Sums over the rows of one table, in table order, of
//   t = ((lead x share) x (1 - x)) x factor [/ 1000]
// for the three gases. `lead` is what the first product starts from (1.063 x P
// for oil, P otherwise). The part before the factor is the same for the
// three gases, so it is formed once per row; the terms of a block of rows are
// formed apart from the sums (a loop the compiler can vectorise lane by lane,
// each lane rounding as a scalar would), then added one row after another.
template <bool per_thousand>
gas_values consumption_sums(const factor_table& table, float lead, float kept_share) noexcept {
  constexpr std::size_t block = 128;
  float co2[block];
  float ch4[block];
  float n2o[block];
  gas_values sum;
  const std::size_t rows = table.rows();
  for (std::size_t first = 0; first < rows; first += block) {
    const std::size_t n = std::min(block, rows - first);
    const float* share = table.share.data() + first;
    const float* f_co2 = table.co2.data() + first;
    const float* f_ch4 = table.ch4.data() + first;
    const float* f_n2o = table.n2o.data() + first;
    for (std::size_t j = 0; j < n; ++j) {
      const float base = (lead * share[j]) * kept_share;
      co2[j] = base * f_co2[j];
      ch4[j] = base * f_ch4[j];
      n2o[j] = base * f_n2o[j];
      if constexpr (per_thousand) {
        co2[j] = co2[j] / 1000.0f;
        ch4[j] = ch4[j] / 1000.0f;
        n2o[j] = n2o[j] / 1000.0f;
      }
    }
    for (std::size_t j = 0; j < n; ++j) {
      sum.co2 = co2[j] + sum.co2;
      sum.ch4 = ch4[j] + sum.ch4;
      sum.n2o = n2o[j] + sum.n2o;
    }
  }
  return sum;
}

gas_values processing(float amount, const overall_record& r) noexcept {
  return {amount * r.process_co2, amount * r.process_ch4, amount * r.process_n2o};
}

stage_values stage_of(float co2, float ch4, float n2o) noexcept {
  return {co2_equivalent(co2, ch4, n2o), co2, ch4, n2o};
}

}  // namespace

float co2_equivalent(float co2, float ch4, float n2o) noexcept {
  const float ch4_term = 25.0f * ch4;
  const float n2o_term = 298.0f * n2o;
  return (co2 + ch4_term) + n2o_term;
}

year_emissions account_year(const modelio::annual_record& production,
                            const modelio::annual_record& onsite, const national_tables& tables,
                            modelio::console& out) {
  const float oil = production.value1;
  const float gas = production.value2;
  const float coal = production.value3;
  const overall_record& oil_mid = tables.midstream[0];
  const overall_record& gas_mid = tables.midstream[1];
  const overall_record& coal_mid = tables.midstream[2];
  year_emissions e;

  modelio::console_line(out, "Calculating Oil Consumption Emissions.");
  const float oil_lead = 1.063f * oil;
  const gas_values oils_dnst =
      consumption_sums<true>(tables.oil, oil_lead, 1.0f - oil_mid.excluded_share);

  modelio::console_line(out, "Calculating Natural Gas Consumption Emissions.");
  const gas_values ngas_dnst =
      consumption_sums<false>(tables.natural_gas, gas, 1.0f - gas_mid.excluded_share);

  modelio::console_line(out, "Calculating Coal Consumption Emissions");
  const gas_values coal_dnst =
      consumption_sums<true>(tables.coal, coal, 1.0f - coal_mid.excluded_share);

  modelio::console_line(out, "Calculating Downstream Emissions");
  e.dnst = stage_of((oils_dnst.co2 + ngas_dnst.co2) + coal_dnst.co2,
                    (oils_dnst.ch4 + ngas_dnst.ch4) + coal_dnst.ch4,
                    (oils_dnst.n2o + ngas_dnst.n2o) + coal_dnst.n2o);

  modelio::console_line(out, "Calculating Oil Refinery Emissions");
  const gas_values oils_mdst = processing(oil, oil_mid);
  modelio::console_line(out, "Calculating Natural Gas Systems Emissions");
  const gas_values ngas_mdst = processing(gas, gas_mid);
  modelio::console_line(out, "Calculating Coal Processing Emissions");
  const gas_values coal_mdst = processing(coal, coal_mid);

  modelio::console_line(out, "Calculating Midstream Emissions");
  e.mdst = stage_of((oils_mdst.co2 + ngas_mdst.co2) + coal_mdst.co2,
                    (oils_mdst.ch4 + ngas_mdst.ch4) + coal_mdst.ch4,
                    (oils_mdst.n2o + ngas_mdst.n2o) + coal_mdst.n2o);

  modelio::console_line(out, "Calculating Onsite Emissions");
  e.upst = stage_of(onsite.value1, onsite.value2, onsite.value3);

  modelio::console_line(out, "Calculating Total Emissions.");
  // Seven terms, left to right, from the per-fuel values: not the sum of the
  // stage values, which rounds differently above 2^24.
  const auto total = [&](float upst, float gas_values::*g) {
    return (((((upst + oils_mdst.*g) + ngas_mdst.*g) + coal_mdst.*g) + oils_dnst.*g) + ngas_dnst.*g) +
           coal_dnst.*g;
  };
  e.totl = stage_of(total(e.upst.co2, &gas_values::co2), total(e.upst.ch4, &gas_values::ch4),
                    total(e.upst.n2o, &gas_values::n2o));
  return e;
}

}  // namespace ghgtally
