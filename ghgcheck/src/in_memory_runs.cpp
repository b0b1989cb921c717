// The accounting and the substitution run in memory, year by year, with the
// programs' own functions and the tables as the programs form them; each
// value is then written as the program would write it, into a string, to see
// which would come out as asterisks, Infinity or NaN. No file is written.

#include <array>
#include <string>

#include "checks.hpp"
#include "fuelswap/substitution.hpp"
#include "accounting/accounting.hpp"
#include "modelio/fields.hpp"
#include "modelio/records.hpp"

namespace ghgcheck::detail {
namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  const auto last = s.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first, last - first + 1));
}

// "CO2e NaN", "CO2 -Infinity" or "CH4 ************** for 2.50000003E+13"
// when the field would not show the value as a number, empty otherwise.
std::string unprintable(std::string_view name, float value, const modelio::field_descriptor& field) {
  std::string text;
  modelio::write_real_field(text, field.width, field.decimals, value);
  const std::string shown = trimmed(text);
  if (shown == "NaN" || shown == "Infinity" || shown == "-Infinity") return std::string(name) + " " + shown;
  if (text.find_first_not_of('*') == std::string::npos) {
    std::string console_form;
    modelio::append_console_real(console_form, value);
    return std::string(name) + " " + text + " for " + trimmed(console_form);
  }
  return {};
}

// `names` are those of the record's fields after its year.
template <std::size_t N>
void look_at(std::optional<value_trouble>& trouble, std::size_t year,
             std::span<const std::string_view, N> names, const std::array<float, N>& values,
             const modelio::field_descriptor& field) {
  std::string fields;
  bool asterisks = false;
  for (std::size_t i = 0; i < N; ++i) {
    const std::string one = unprintable(names[i], values[i], field);
    if (one.empty()) continue;
    if (!fields.empty()) fields += ", ";
    fields += one;
    asterisks = asterisks || one.find('*') != std::string::npos;
  }
  if (fields.empty()) return;
  if (!trouble) trouble = value_trouble{year, 0, fields + " (" + modelio::descriptor_text(field) + ")"};
  ++trouble->years;
  trouble->asterisks = trouble->asterisks || asterisks;
}

}  // namespace

std::array<std::optional<value_trouble>, output_count> run_in_memory(
    const check_state& c, const std::vector<std::optional<modelio::annual_record>>& production,
    const std::vector<std::optional<modelio::annual_record>>& onsite) {
  std::array<std::optional<value_trouble>, output_count> trouble;

  if (c.midstream && c.tables[0] && c.tables[1] && c.tables[2]) {
    const modelio::record_layout& stage_layout = modelio::layout_of<modelio::stage_format>();
    const auto names = std::span(modelio::stage_record.names()).subspan<1>();
    accounting::national_data national{*c.tables[0], *c.tables[1], *c.tables[2], *c.midstream};
    accounting::prepare_national_tables(national);
    const accounting::national_tables tables = national.tables();
    for (std::size_t i = 0; i < production.size() && i < onsite.size(); ++i) {
      if (!production[i] || !onsite[i]) continue;
      const accounting::year_emissions e = accounting::account_year(*production[i], *onsite[i], tables);
      for (const accounting::stage s : accounting::stages) {
        const accounting::stage_values& v = accounting::values_of(e, s);
        look_at(trouble[static_cast<std::size_t>(s)], i, names,
                std::array<float, 4>{v.co2e, v.co2, v.ch4, v.n2o}, stage_layout.fields[1]);
      }
    }
  }

  if (c.rates) {
    const auto names = std::span(modelio::substitute_record.names()).subspan<1>();
    const modelio::field_descriptor& field = modelio::annual_layout().fields[1];
    for (std::size_t i = 0; i < production.size(); ++i) {
      if (!production[i]) continue;
      const modelio::annual_record& p = *production[i];
      const fuelswap::substituted_production s =
          fuelswap::substitute_year(p.value1, p.value2, p.value3, *c.rates);
      look_at(trouble[4], i, names,
              std::array<float, 3>{s.oils_substituted, s.ngas_substituted, s.coal_substituted}, field);
    }
  }
  return trouble;
}

}  // namespace ghgcheck::detail
