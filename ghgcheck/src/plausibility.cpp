#include "plausibility.hpp"

#include <cmath>
#include <cstdio>

#include "wording.hpp"

namespace ghgcheck::detail {

// The published ranges, in the unit each column holds with M = tonnes; the
// fuels and figures behind each are in docs/ghgcheck.md.
constexpr std::string_view epa_hub = "the fuels of the EPA GHG Emission Factors Hub";

const std::array<std::array<plausible_range, 3>, 3> factor_ranges{{
    {{
        {"oil CO2 factor", 4.0, 15.0, "kg per US gallon", epa_hub},
        {"oil CH4 factor", 0.0001, 0.005, "kg per US gallon", epa_hub},
        {"oil N2O factor", 0.00002, 0.002, "kg per US gallon", epa_hub},
    }},
    {{
        {"natural gas CO2 factor", 0.050, 0.060, "tonnes per Mcf", epa_hub},
        {"natural gas CH4 factor", 0.000001, 0.00001, "tonnes per Mcf", epa_hub},
        {"natural gas N2O factor", 0.0000001, 0.000001, "tonnes per Mcf", epa_hub},
    }},
    {{
        {"coal CO2 factor", 1300.0, 3100.0, "kg per short ton", epa_hub},
        {"coal CH4 factor", 0.15, 0.3, "kg per short ton", epa_hub},
        {"coal N2O factor", 0.02, 0.045, "kg per short ton", epa_hub},
    }},
}};

const plausible_range onsite_intensity_range{
    "onsite CO2e per unit of energy produced", 0.5, 50.0, "g CO2e/MJ",
    "published upstream intensities of oil fields, gas supply and coal mining"};

namespace {

// "0.01021", "24600000", "2.5e-09": four significant digits, no exponent
// where a plain number is short.
std::string plain(double value) {
  char text[32];
  const double size = value < 0 ? -value : value;
  if (size >= 1e4 && size < 1e15)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// "4 to 15 kg per US gallon for the fuels of ... (flagged below 0.4 or above 150)"
std::string range_text(const plausible_range& r) {
  return plain(r.low) + " to " + plain(r.high) + " " + std::string(r.unit) + " for " + std::string(r.source) +
         " (flagged below " + plain(r.low / margin) + " or above " + plain(r.high * margin) + ")";
}

bool far_outside(double value, const plausible_range& r) { return value < r.low / margin || value > r.high * margin; }

constexpr double mj_per_thousand_btu = 1.055056;
constexpr double grams_per_tonne = 1e6;

}  // namespace

std::optional<finding> check_factor(std::size_t table, std::size_t gas, float value, const location& where) {
  const plausible_range& r = factor_ranges.at(table).at(gas);
  const double v = static_cast<double>(value);
  if (std::fpclassify(v) == FP_ZERO || !far_outside(std::fabs(v), r)) return std::nullopt;
  return make_finding(kinds::factor_out_of_range, where,
                      std::string(r.what) + " " + shortest(value) + " lies far outside " + range_text(r) +
                          ": is its decimal point missing, or is it in another unit?");
}

std::optional<finding> check_onsite_intensity(const std::vector<std::optional<modelio::annual_record>>& production,
                                              const std::vector<std::optional<modelio::annual_record>>& onsite,
                                              const std::string& onsite_file) {
  double co2e = 0.0;
  double megajoules = 0.0;
  long years = 0;
  for (std::size_t i = 0; i < production.size() && i < onsite.size(); ++i) {
    if (!production[i] || !onsite[i]) continue;
    const modelio::annual_record& p = *production[i];
    const modelio::annual_record& o = *onsite[i];
    co2e += static_cast<double>(o.value1) + 25.0 * static_cast<double>(o.value2) + 298.0 * static_cast<double>(o.value3);
    megajoules += (5800.0 * static_cast<double>(p.value1) + 1028.0 * static_cast<double>(p.value2) +
                   18495.0 * static_cast<double>(p.value3)) *
                  mj_per_thousand_btu;
    ++years;
  }
  if (!(co2e > 0.0) || !(megajoules > 0.0)) return std::nullopt;
  const double intensity = co2e * grams_per_tonne / megajoules;
  const plausible_range& r = onsite_intensity_range;
  if (!far_outside(intensity, r)) return std::nullopt;
  const bool low = intensity < r.low;
  return make_finding(kinds::onsite_intensity, location{onsite_file, 1, 1},
                      std::string(r.what) + " is " + plain(intensity) + " " + std::string(r.unit) + " over " +
                          counted(years, "year") + " (the onsite emissions taken as tonnes), far outside " +
                          range_text(r) + ": " +
                          (low ? "are the onsite emissions in kt instead of t, or the production 1000 times too large?"
                               : "are the onsite emissions in kg instead of t, or the production 1000 times too small?"),
                      program_scope::ghgtally);
}

std::vector<finding> check_year_jumps(const std::vector<std::optional<modelio::annual_record>>& records,
                                      std::span<const std::string_view> fields, const std::string& file) {
  std::vector<finding> found;
  static constexpr std::array<int, 3> columns{5, 18, 31};
  const auto value = [&](std::size_t i, std::size_t column) {
    const modelio::annual_record& r = *records[i];
    return static_cast<double>(column == 0   ? r.value1
                               : column == 1 ? r.value2
                                             : r.value3);
  };
  for (std::size_t i = 1; i + 1 < records.size(); ++i) {
    if (!records[i - 1] || !records[i] || !records[i + 1]) continue;
    for (std::size_t column = 0; column < columns.size(); ++column) {
      const double before = value(i - 1, column);
      const double here = value(i, column);
      const double after = value(i + 1, column);
      // Zeros and negative values are what a modeller writes on purpose (no
      // production that year); only positive neighbours are compared.
      if (!(before > 0.0 && here > 0.0 && after > 0.0)) continue;
      const bool above = here > year_ratio * before && here > year_ratio * after;
      const bool below = here * year_ratio < before && here * year_ratio < after;
      if (!above && !below) continue;
      const auto year = [&](std::size_t k) { return quoted(records[k]->year.view()); };
      const std::string_view name = column + 1 < fields.size() ? fields[column + 1] : "value";
      found.push_back(make_finding(
          kinds::year_jump, location{file, static_cast<long>(i) + 1, columns[column]},
          std::string(name) + ": " + shortest(static_cast<float>(here)) + " in year " + year(i) + " is " +
              (above ? "more than " + plain(year_ratio) + " times" : "under 1/" + plain(year_ratio) + " of") +
              " the years before and after it (" +
              shortest(static_cast<float>(before)) + " in " + year(i - 1) + ", " +
              shortest(static_cast<float>(after)) + " in " + year(i + 1) +
              "), where a year is expected within " + plain(year_ratio) +
              " times its neighbours: a digit too many or too few, " +
              "or another unit?"));
    }
  }
  return found;
}

}  // namespace ghgcheck::detail
