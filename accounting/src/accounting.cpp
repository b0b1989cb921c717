#include "accounting/accounting.hpp"

#include <algorithm>

namespace accounting {
namespace {

struct gas_values {
  float co2 = 0.0f;
  float ch4 = 0.0f;
  float n2o = 0.0f;
};

// The consumption sums of the three fuels. For row j of a fuel's table and
// each gas the term is
//   t = ((lead x share_j) x (1 - x)) x factor_j [/ 1000]
// and the gas's sum becomes t + sum, rows in table order. `lead` is what the
// first product starts from (1.063 x P for oil, P otherwise). The part before
// the factor is the same for the three gases, so it is formed once per row.
//
// The terms of a block of rows are formed first (a loop the compiler
// vectorises, each lane rounding as a scalar would); then the nine sums (three
// fuels, three gases) are added together, one row after another, so that their
// independent chains of additions overlap instead of running one after the
// other. Each sum still adds its terms in table order.
struct fuel_terms {
  static constexpr std::size_t block = 128;
  float co2[block];
  float ch4[block];
  float n2o[block];
  std::size_t count = 0;
};

// The loop of one block's terms. It is built twice, plain and for AVX2
// (eight lanes instead of four for the divisions), each lane rounding exactly
// as a scalar would (no fused multiply-add either way), so both give the same
// bits; account_year takes the AVX2 copy where the processor has it.
template <bool per_thousand>
[[gnu::always_inline]] inline void form_terms_body(const factor_table& table, std::size_t first, float lead,
                                                   float kept_share, fuel_terms& terms) noexcept {
  const std::size_t rows = table.rows();
  const std::size_t n = first < rows ? std::min(fuel_terms::block, rows - first) : 0;
  const float* share = table.share.data() + first;
  const float* f_co2 = table.co2.data() + first;
  const float* f_ch4 = table.ch4.data() + first;
  const float* f_n2o = table.n2o.data() + first;
  for (std::size_t j = 0; j < n; ++j) {
    const float base = (lead * share[j]) * kept_share;
    terms.co2[j] = base * f_co2[j];
    terms.ch4[j] = base * f_ch4[j];
    terms.n2o[j] = base * f_n2o[j];
    if constexpr (per_thousand) {
      terms.co2[j] = terms.co2[j] / 1000.0f;
      terms.ch4[j] = terms.ch4[j] / 1000.0f;
      terms.n2o[j] = terms.n2o[j] / 1000.0f;
    }
  }
  terms.count = n;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define GHGTALLY_AVX2_COPY 1
#else
#define GHGTALLY_AVX2_COPY 0
#endif

template <modelio::vector_level loop, bool per_thousand>
void form_terms(const factor_table& table, std::size_t first, float lead, float kept_share,
                fuel_terms& terms) noexcept {
  form_terms_body<per_thousand>(table, first, lead, kept_share, terms);
}

#if GHGTALLY_AVX2_COPY
template <>
__attribute__((target("avx2"))) void form_terms<modelio::vector_level::avx2, true>(const factor_table& table, std::size_t first,
                                                                                   float lead, float kept_share,
                                                                                   fuel_terms& terms) noexcept {
  form_terms_body<true>(table, first, lead, kept_share, terms);
}
template <>
__attribute__((target("avx2"))) void form_terms<modelio::vector_level::avx2, false>(const factor_table& table, std::size_t first,
                                                                                    float lead, float kept_share,
                                                                                    fuel_terms& terms) noexcept {
  form_terms_body<false>(table, first, lead, kept_share, terms);
}
#endif

// Past its last row a table's terms are -0, which leaves every sum exactly
// as it is (x + -0 is x for every x, -0 and NaN included), so the nine sums
// can run over the longest table without a test per row.
void pad_terms(fuel_terms& terms, std::size_t n) noexcept {
  for (std::size_t j = terms.count; j < n; ++j) terms.co2[j] = terms.ch4[j] = terms.n2o[j] = -0.0f;
}

void add_terms(const fuel_terms& terms, std::size_t j, gas_values& sum) noexcept {
  sum.co2 = terms.co2[j] + sum.co2;
  sum.ch4 = terms.ch4[j] + sum.ch4;
  sum.n2o = terms.n2o[j] + sum.n2o;
}

struct consumption {
  gas_values oil, natural_gas, coal;
};

template <modelio::vector_level loop>
consumption consumption_sums(const national_tables& tables, float oil_lead, float gas, float coal) noexcept {
  const float oil_kept = 1.0f - tables.midstream[0].excluded_share;
  const float gas_kept = 1.0f - tables.midstream[1].excluded_share;
  const float coal_kept = 1.0f - tables.midstream[2].excluded_share;
  const std::size_t rows = std::max({tables.oil.rows(), tables.natural_gas.rows(), tables.coal.rows()});
  consumption sums;
  fuel_terms oil_terms, gas_terms, coal_terms;
  for (std::size_t first = 0; first < rows; first += fuel_terms::block) {
    form_terms<loop, true>(tables.oil, first, oil_lead, oil_kept, oil_terms);
    form_terms<loop, false>(tables.natural_gas, first, gas, gas_kept, gas_terms);
    form_terms<loop, true>(tables.coal, first, coal, coal_kept, coal_terms);
    const std::size_t n = std::max({oil_terms.count, gas_terms.count, coal_terms.count});
    pad_terms(oil_terms, n);
    pad_terms(gas_terms, n);
    pad_terms(coal_terms, n);
    for (std::size_t j = 0; j < n; ++j) {
      add_terms(oil_terms, j, sums.oil);
      add_terms(gas_terms, j, sums.natural_gas);
      add_terms(coal_terms, j, sums.coal);
    }
  }
  return sums;
}

gas_values processing(float amount, const overall_record& r) noexcept {
  return {amount * r.process_co2, amount * r.process_ch4, amount * r.process_n2o};
}

stage_values stage_of(float co2, float ch4, float n2o) noexcept {
  return {co2_equivalent(co2, ch4, n2o), co2, ch4, n2o};
}

template <modelio::vector_level loop>
year_emissions year_of(const modelio::annual_record& production, const modelio::annual_record& onsite,
                       const national_tables& tables) noexcept {
  const float oil = production.value1;
  const float gas = production.value2;
  const float coal = production.value3;
  const overall_record& oil_mid = tables.midstream[0];
  const overall_record& gas_mid = tables.midstream[1];
  const overall_record& coal_mid = tables.midstream[2];
  year_emissions e;

  // The sums of all three fuels at once: each sum depends on its own table
  // alone, so the values are those of computing one fuel after the other.
  const consumption c = consumption_sums<loop>(tables, oil_consumption_factor * oil, gas, coal);
  const gas_values& oils_dnst = c.oil;
  const gas_values& ngas_dnst = c.natural_gas;
  const gas_values& coal_dnst = c.coal;

  e.dnst = stage_of((oils_dnst.co2 + ngas_dnst.co2) + coal_dnst.co2,
                    (oils_dnst.ch4 + ngas_dnst.ch4) + coal_dnst.ch4,
                    (oils_dnst.n2o + ngas_dnst.n2o) + coal_dnst.n2o);

  const gas_values oils_mdst = processing(oil, oil_mid);
  const gas_values ngas_mdst = processing(gas, gas_mid);
  const gas_values coal_mdst = processing(coal, coal_mid);

  e.mdst = stage_of((oils_mdst.co2 + ngas_mdst.co2) + coal_mdst.co2,
                    (oils_mdst.ch4 + ngas_mdst.ch4) + coal_mdst.ch4,
                    (oils_mdst.n2o + ngas_mdst.n2o) + coal_mdst.n2o);

  e.upst = stage_of(onsite.value1, onsite.value2, onsite.value3);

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

}  // namespace

float co2_equivalent(float co2, float ch4, float n2o) noexcept {
  const float ch4_term = co2e_weight_ch4 * ch4;
  const float n2o_term = co2e_weight_n2o * n2o;
  return (co2 + ch4_term) + n2o_term;
}

year_emissions account_year(const modelio::annual_record& production, const modelio::annual_record& onsite,
                            const national_tables& tables, modelio::vector_level which) noexcept {
  if (which != modelio::vector_level::plain && modelio::runs_here(modelio::vector_level::avx2))
    return year_of<modelio::vector_level::avx2>(production, onsite, tables);
  return year_of<modelio::vector_level::plain>(production, onsite, tables);
}

year_emissions account_year(const modelio::annual_record& production, const modelio::annual_record& onsite,
                            const national_tables& tables) noexcept {
  return modelio::runs_here(modelio::vector_level::avx2) ? year_of<modelio::vector_level::avx2>(production, onsite, tables)
                                                         : year_of<modelio::vector_level::plain>(production, onsite, tables);
}

void prepare_national_tables(national_data& national) noexcept {
  compute_national_shares(national.oil, national.natural_gas, national.coal);
  derive_midstream_intensities(national.midstream);
}

}  // namespace accounting
