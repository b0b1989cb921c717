/*
 * Judges whether numbers that read correctly are also believable, and words a finding that guesses
 * the likely slip, such as a wrong unit or a moved decimal point. Emission factors and intensities
 * are held against catalogue ranges, while yearly series are held against their own neighbouring
 * years. The intensity checks first bring masses, outputs and energies to common units, since the
 * files use different scales. Each check stands alone, keeps no state between calls and returns
 * its findings to the caller. Zero, negative or NaN quantities are mostly passed over instead of
 * reported, because ratios and logarithmic medians need values above zero.
 */
#include "plausibility.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "accounting/accounting.hpp"
#include "fuelswap/substitution.hpp"
#include "ghgcheck/catalogue.hpp"
#include "ghgcheck/codes.hpp"
#include "input_file.hpp"
#include "wording.hpp"

namespace ghgcheck::detail {
namespace {

// The margin widens the range by a factor at both ends: a range of 2 to 10 with margin 2 flags
// values below 1 or above 20. A margin of 1 tests the range itself. The limits themselves count as
// inside, and so does NaN, since both comparisons are then false.
bool outside(double value, const catalogue_entry& e, double margin) {
  return value < e.low / margin || value > e.high * margin;
}

std::string range_words(const catalogue_entry& e) {
  return plain(e.low) + " to " + plain(e.high) + " " + std::string(e.unit);
}

// "flagged below 3.375 or above 17.57"
std::string flagged_words(const catalogue_entry& e, double margin) {
  return "flagged below " + plain(e.low / margin) + " or above " + plain(e.high * margin);
}

// The first unit of `e`'s slips that turns `value` into its range.
const unit_slip* likely_slip(double value, const catalogue_entry& e) {
  // The order of the slips matters when several would fit, as the first one wins. The converted
  // value must land in the range without any margin. The pointer returned refers to an element of
  // the entry's own slips and is null when none fits.
  for (const unit_slip& s : e.slips) {
    const double converted = value * s.into_field;
    if (converted >= e.low && converted <= e.high) return &s;
  }
  return nullptr;
}

// One Btu is 1055.056 joules, so a thousand of them are 1.055056 MJ.
constexpr double mj_per_thousand_btu = 1.055056;
constexpr double grams_per_tonne = 1e6;
constexpr double kg_per_tonne = 1000.0;

// The value of column `column` (0-2) of a record.
float value_of(const modelio::annual_record& r, std::size_t column) {
  // Any column past 1 gives the third value, so callers must keep to 0-2.
  return column == 0 ? r.value1 : column == 1 ? r.value2
                                              : r.value3;
}

// The columns that findings point at, one for each value of an annual record. Its size also sets
// how many columns check_series walks, so it must match what value_of can return.
constexpr std::array<int, 3> annual_columns{5, 18, 31};

// The median of `values` (not empty) in logarithms: the middle value, or
// the geometric mean of the middle two.
double log_median(std::vector<double> values) {
  // Sorts its own copy, so the caller's values stay in year order. For 1, 2, 8, 100 the middle two
  // give sqrt(2 * 8) = 4, where an arithmetic mean would give 5; values must be above zero for
  // this to make sense.
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  if (n % 2 == 1) return values[n / 2];
  return std::sqrt(values[n / 2 - 1] * values[n / 2]);
}

// How many times `a` is above `b`, or under it, as a factor of at least 1.
double times_off(double a, double b) { return a >= b ? a / b : b / a; }

}  // namespace

// Gives at most one finding for a factor. The published margin decides whether there is one at
// all; the far margin then picks the graver kind, the wording and the limits quoted.
std::optional<finding> check_factor(std::size_t table, std::size_t gas, float value, const location& where) {
  const catalogue_entry& e = factor_entry(table, gas);
  // The range is tested on the magnitude, so a negative factor is judged by its size alone, while
  // the message below still shows it as written, with its sign.
  const double v = std::fabs(static_cast<double>(value));
  if (std::fpclassify(v) == FP_ZERO || !outside(v, e, published_margin)) return std::nullopt;
  const bool far = outside(v, e, far_margin);
  const double margin = far ? far_margin : published_margin;
  const std::string what = std::string(e.field) + " " + shortest(value);
  const std::string range = range_words(e) + " (" + std::string(e.citation) + "; " + flagged_words(e, margin) + ")";
  std::string message;
  // A unit that explains the value replaces the general wording, but the kind of finding still
  // depends on how far off the value is.
  if (const unit_slip* s = likely_slip(v, e)) {
    message = what + " looks like " + std::string(s->unit) + ", " + plain(v * s->into_field) + " " +
              std::string(e.unit) + "; this column is " + std::string(e.unit) + ", published range " + range;
  } else {
    message = what + " lies " + (far ? "far outside" : "outside") + " the published range for this column, " + range +
              (far ? ": is its decimal point missing, or is it in another unit?" : ": is it in another unit?");
  }
  return make_finding(far ? kinds::factor_out_of_range : kinds::factor_off_range, where, std::move(message));
}

// Expects one record per fuel, in the order oil, natural gas, coal, with a record's index plus one
// as its line. `columns` needs four entries: the three gases in order, then the national output at
// index 3.
std::vector<finding> check_midstream_intensities(const accounting::overall_parameters& records,
                                                 const std::string& file, std::span<const int> columns) {
  std::vector<finding> found;
  constexpr std::array<std::string_view, 3> fuels{"oil", "natural gas", "coal"};
  constexpr std::array<std::string_view, 3> gases{"CO2", "CH4", "N2O"};
  constexpr std::array<std::string_view, 3> outputs{"thousands of barrels", "thousands of Mcf",
                                                    "thousands of short tons"};
  for (std::size_t f = 0; f < records.size(); ++f) {
    const accounting::overall_record& r = records[f];
    const long line = static_cast<long>(f) + 1;
    const double output = static_cast<double>(r.national_output);
    // The negated comparison also skips NaN, which `output <= 0.0` would let through to the
    // division.
    if (!(output > 0.0) || !std::isfinite(output)) continue;  // a zero output is GC402's
    // Brings the masses to tonnes: CO2 and CH4 are written in millions of tonnes, N2O in
    // thousands.
    const std::array<double, 3> mass{static_cast<double>(r.process_co2) * 1e6, static_cast<double>(r.process_ch4) * 1e6,
                                     static_cast<double>(r.process_n2o) * 1e3};
    struct judged {
      std::size_t gas;
      double intensity;  // kg per unit of output
      bool high;
    };
    std::vector<judged> off;
    int judged_count = 0;
    for (std::size_t g = 0; g < gases.size(); ++g) {
      const catalogue_entry& e = midstream_entry(f, g);
      // A gas without a band, or without a mass above zero, is not judged and does not count in
      // judged_count, so it cannot stop the others from agreeing below.
      if (e.basis == range_basis::none || !(mass[g] > 0.0)) continue;
      ++judged_count;
      // The output is in thousands, hence the factor 1000. A CO2 of 3 (3e6 tonnes) over an output
      // of 2000 gives 3e9 kg / 2e6 units = 1500 kg per unit.
      const double intensity = mass[g] * kg_per_tonne / (output * 1000.0);
      if (intensity < e.low || intensity > e.high) off.push_back({g, intensity, intensity > e.high});
    }
    if (off.empty()) continue;
    const auto quote = [&](const judged& j) {
      const catalogue_entry& e = midstream_entry(f, j.gas);
      return std::string(gases[j.gas]) + " " + plain(j.intensity) + " " + std::string(e.unit) + " (band " +
             range_words(e) + ")";
    };
    // All gases of a fuel share one divisor, so when every judged gas is off the same way the
    // output is the likelier culprit: written in millions instead of thousands it is 1000 times
    // too small and lifts all intensities together. A single judged gas cannot show this and is
    // reported on its own.
    const bool one_way = std::ssize(off) == judged_count && judged_count > 1 &&
                         std::all_of(off.begin(), off.end(), [&](const judged& j) { return j.high == off[0].high; });
    if (one_way) {
      std::string gives;
      for (std::size_t i = 0; i < off.size(); ++i) gives += (i == 0 ? "" : ", ") + quote(off[i]);
      // One finding at the output's column stands for all the gases; the `continue` after it keeps
      // them from being reported again one by one.
      found.push_back(make_finding(
          kinds::midstream_intensity, location{file, line, columns[3]},
          "national output of " + std::string(fuels[f]) + " " + shortest(r.national_output) + " (" +
              std::string(outputs[f]) + ") gives midstream " + gives + ", every one " +
              (off[0].high ? "above" : "below") + " its band (" + std::string(midstream_entry(f, 0).citation) +
              "): is the output in " + (off[0].high ? "millions instead of thousands" : "units instead of thousands") +
              ", or its decimal point moved?",
          program_scope::ghgtally));
      continue;
    }
    for (const judged& j : off) {
      const catalogue_entry& e = midstream_entry(f, j.gas);
      // The geometric mean is the band's middle in ratios: a band of 1 to 100 has its centre at
      // 10, so an intensity of 200 is 20 times above it.
      const double centre = std::sqrt(e.low * e.high);
      const double factor = times_off(j.intensity, centre);
      const std::string mass_unit = j.gas == 2 ? "thousands of tonnes" : "millions of tonnes";
      const float written = j.gas == 0 ? r.process_co2 : j.gas == 1 ? r.process_ch4
                                                                    : r.process_n2o;
      found.push_back(make_finding(
          kinds::midstream_intensity, location{file, line, columns[j.gas]},
          "midstream " + std::string(gases[j.gas]) + " of " + std::string(fuels[f]) + " " + shortest(written) + " (" +
              mass_unit + ") over national output " + shortest(r.national_output) + " gives " + quote(j) + ", " +
              plain(factor) + " times " + (j.high ? "above" : "below") + " the band's centre (" +
              std::string(e.citation) + "): " +
              (j.high ? std::string("is it in ") +
                            (j.gas == 2 ? "tonnes instead of thousands of tonnes" : "thousands of tonnes instead of millions") +
                            ", or its decimal point moved?"
                      : std::string("is its decimal point moved, or is it in another unit?")),
          program_scope::ghgtally));
    }
  }
  return found;
}

// Compares onsite emissions with the energy produced, summed over the whole period so that single
// odd years weigh less. The two lists are matched by position, not by the year written in the
// records.
std::vector<finding> check_onsite_intensity(const std::vector<std::optional<modelio::annual_record>>& production,
                                            const std::vector<std::optional<modelio::annual_record>>& onsite,
                                            const std::string& onsite_file) {
  std::array<double, 3> tonnes{};
  double megajoules = 0.0;
  long years = 0;
  for (std::size_t i = 0; i < production.size() && i < onsite.size(); ++i) {
    // A year missing from either list is left out of both sums; otherwise emissions would be
    // divided by energy from other years.
    if (!production[i] || !onsite[i]) continue;
    const modelio::annual_record& p = *production[i];
    const modelio::annual_record& o = *onsite[i];
    for (std::size_t g = 0; g < tonnes.size(); ++g) tonnes[g] += static_cast<double>(value_of(o, g));
    megajoules += (static_cast<double>(fuelswap::oils_energy_factor) * static_cast<double>(p.value1) +
                   static_cast<double>(fuelswap::ngas_energy_factor) * static_cast<double>(p.value2) +
                   static_cast<double>(fuelswap::coal_energy_factor) * static_cast<double>(p.value3)) *
                  mj_per_thousand_btu;
    ++years;
  }
  std::vector<finding> found;
  // Nothing to divide by when no year could be paired or nothing was produced.
  if (!(megajoules > 0.0)) return found;
  const double co2e = tonnes[0] + static_cast<double>(accounting::co2e_weight_ch4) * tonnes[1] +
                      static_cast<double>(accounting::co2e_weight_n2o) * tonnes[2];
  const location where{onsite_file, 1, 1};
  const std::string over = " over " + counted(years, "year") + " (the onsite emissions taken as tonnes)";
  if (co2e > 0.0) {
    const double intensity = co2e * grams_per_tonne / megajoules;
    // Entry 3 is the range of the CO2-equivalent total; entries 0 to 2 are the single gases. The
    // total is flagged only beyond the far margin, the gases as soon as they leave their range.
    const catalogue_entry& e = onsite_entry(3);
    if (outside(intensity, e, far_margin)) {
      const bool low = intensity < e.low;
      found.push_back(make_finding(
          kinds::onsite_intensity, where,
          std::string(e.field) + " is " + plain(intensity) + " " + std::string(e.unit) + over + ", far outside " +
              range_words(e) + " for " + std::string(e.citation) + " (" + flagged_words(e, far_margin) + "): " +
              (low ? "are the onsite emissions in kt instead of t, or the production 1000 times too large?"
                   : "are the onsite emissions in kg instead of t, or the production 1000 times too small?"),
          program_scope::ghgtally));
      return found;  // the gases one by one would only say it again
    }
  }
  constexpr std::array<std::string_view, 3> gases{"CO2", "CH4", "N2O"};
  for (std::size_t g = 0; g < gases.size(); ++g) {
    if (!(tonnes[g] > 0.0)) continue;  // none reported
    const double intensity = tonnes[g] * grams_per_tonne / megajoules;
    const catalogue_entry& e = onsite_entry(g);
    if (!outside(intensity, e, 1.0)) continue;
    const bool low = intensity < e.low;
    found.push_back(make_finding(
        kinds::onsite_gas_intensity, location{onsite_file, 1, annual_columns[g]},
        std::string(e.field) + " is " + plain(intensity) + " " + std::string(e.unit) + over + ", outside " +
            range_words(e) + ", " + std::string(e.citation) + ": is the " + std::string(gases[g]) + " column " +
            (low ? "in kt instead of t?" : "in kg instead of t?"),
        program_scope::ghgtally));
  }
  return found;
}

// Looks for two faults in each value column: spikes of a year or two, then lasting changes of
// level. Spikes are found first and taken out, so that they cannot pass for steps. A record's
// index plus one is its line, so unread lines must stay in `records` as empty entries.
std::vector<finding> check_series(const std::vector<std::optional<modelio::annual_record>>& records,
                                  std::span<const std::string_view> fields, const std::string& file) {
  std::vector<finding> found;
  // Dereferences without a test, so it may be given only indices kept in `at`, whose records are
  // known to be there.
  const auto year = [&](std::size_t i) { return quoted(records[i]->year.view()); };
  for (std::size_t column = 0; column < annual_columns.size(); ++column) {
    // The first name in `fields` belongs to the year, so the values' names start at index 1.
    const std::string name(column + 1 < fields.size() ? fields[column + 1] : "value");
    const location at_column{file, 0, annual_columns[column]};
    // The series: the positions read whose value is above zero.
    std::vector<std::size_t> at;
    // Runs parallel to `at`: v[k] is the value of records[at[k]]. Indices below count within `v`
    // and must go through `at` to reach a line or a year.
    std::vector<double> v;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (!records[i]) continue;
      const double x = static_cast<double>(value_of(*records[i], column));
      if (!(x > 0.0) || !std::isfinite(x)) continue;
      at.push_back(i);
      v.push_back(x);
    }
    const std::size_t n = v.size();
    if (n < 3) continue;
    // Each value against the running median of the five values nearest it
    // (the window moved inside the series at its ends, so that the first
    // and the last years are judged like the others).
    const std::size_t w = std::min<std::size_t>(5, n);
    std::vector<double> median(n);
    std::vector<std::size_t> from(n);
    std::vector<int> off(n, 0);  // +1 above, -1 below, 0 within
    for (std::size_t k = 0; k < n; ++k) {
      // With ten values, k = 5 takes 3 to 7, k = 0 takes 0 to 4 and k = 9 takes 5 to 9. The value
      // judged is in its own window, but a median of five is not carried off by one or two
      // outliers.
      from[k] = std::min(k >= 2 ? k - 2 : 0, n - w);
      median[k] = log_median(std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(from[k]),
                                                 v.begin() + static_cast<std::ptrdiff_t>(from[k] + w)));
      if (v[k] >= series_ratio * median[k]) off[k] = 1;
      else if (v[k] * series_ratio <= median[k]) off[k] = -1;
    }
    // A run of one or two years off the same way with years on each side,
    // or one first or last year, is a spike; a longer run at an end is a
    // change of level, which the steps below tell.
    std::vector<bool> spike(n, false);
    for (std::size_t s = 0; s < n;) {
      if (off[s] == 0) {
        ++s;
        continue;
      }
      std::size_t e = s;
      while (e + 1 < n && off[e + 1] == off[s]) ++e;
      const std::size_t length = e - s + 1;
      // Of ten values, 4 and 5 off together are a spike, as is 0 alone; 8 and 9 together are not,
      // since the series may have settled at a new level. A high run followed directly by a low
      // one counts as two runs.
      const bool at_end = s == 0 || e + 1 == n;
      if ((!at_end && length <= 2) || (at_end && length == 1))
        for (std::size_t k = s; k <= e; ++k) spike[k] = true;
      s = e + 1;
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (!spike[k]) continue;
      const bool above = off[k] > 0;
      const std::size_t first = at[from[k]], last = at[from[k] + w - 1];
      found.push_back(make_finding(
          kinds::year_jump, location{file, static_cast<long>(at[k]) + 1, at_column.column},
          name + ": " + shortest(static_cast<float>(v[k])) + " in year " + year(at[k]) + " is " +
              (above ? plain(v[k] / median[k]) + " times" : "1/" + plain(median[k] / v[k]) + " of") +
              " the median of its series around it (" + plain(median[k]) + ", years " + year(first) + " to " +
              year(last) + "), where a year is expected within " + plain(series_ratio) +
              " times of it: a digit too many or too few, or another unit?"));
    }
    // Lasting steps, among the years that are no spike: a change of 5 times
    // or more from one year to the next that the medians of up to three
    // years before and after it keep.
    std::vector<std::size_t> rest;
    // Holds indices into `v`, so a year is reached as at[rest[j]]. Neighbours here may have a
    // spike or an unread year between them.
    for (std::size_t k = 0; k < n; ++k)
      if (!spike[k]) rest.push_back(k);
    // Leaves at least two years on each side of the step; the bound is written as a sum because
    // rest.size() - 2 would wrap around for short lists.
    for (std::size_t j = 2; j + 2 <= rest.size(); ++j) {
      const double before_year = v[rest[j - 1]], after_year = v[rest[j]];
      if (times_off(after_year, before_year) < series_ratio) continue;
      std::vector<double> before, after;
      for (std::size_t b = j >= 3 ? j - 3 : 0; b < j; ++b) before.push_back(v[rest[b]]);
      for (std::size_t a = j; a < std::min(rest.size(), j + 3); ++a) after.push_back(v[rest[a]]);
      const double mb = log_median(before), ma = log_median(after);
      const bool up = after_year > before_year;
      // The medians must move the same way as the two years and by as much. In 10, 11, 12, 100,
      // 110, 120 with a ratio of 5, only 12 to 100 qualifies: the medians are 11 and 110, so the
      // fourth year is reported as 10 times those before.
      if ((ma > mb) != up || times_off(ma, mb) < series_ratio) continue;
      found.push_back(make_finding(
          kinds::series_step, location{file, static_cast<long>(at[rest[j]]) + 1, at_column.column},
          name + ": from year " + year(at[rest[j]]) + " on, the values are " +
              (up ? plain(ma / mb) + " times" : "1/" + plain(mb / ma) + " of") + " those before (" +
              shortest(static_cast<float>(before_year)) + " in " + year(at[rest[j - 1]]) + ", " +
              shortest(static_cast<float>(after_year)) + " in " + year(at[rest[j]]) + "; medians " + plain(mb) +
              " before, " + plain(ma) + " after): has the unit changed part-way through the file? A real " +
              (up ? "ramp-up" : "fall") + " may be accepted"));
    }
  }
  // Findings were gathered column by column, spikes before steps; this puts them in the order of
  // the file.
  std::stable_sort(found.begin(), found.end(), [](const finding& a, const finding& b) {
    return a.where.line != b.where.line ? a.where.line < b.where.line : a.where.column < b.where.column;
  });
  return found;
}

}  // namespace ghgcheck::detail
