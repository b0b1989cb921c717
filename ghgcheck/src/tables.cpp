// The parameter tables: ghgtally's midstream parameters and factor tables,
// fuelswap's substitution rates. Each is read with its program's layout;
// once it reads without a fault it is read again by the program's own
// reader, so that the in-memory runs start from exactly what the program
// would hold, and the values that would spoil results are looked at.

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "checks.hpp"
#include "plausibility.hpp"
#include "fuelswap/rates.hpp"
#include "accounting/factor_tables.hpp"
#include "accounting/midstream.hpp"
#include "modelio/error.hpp"
#include "modelio/records.hpp"

namespace ghgcheck::detail {
namespace {

// The order is shared with modelio::fuels, with the row counts in check_factor_tables and with the
// percentage columns of the rate table. Reordering these names alone would put the wrong fuel into
// the messages.
constexpr std::array<std::string_view, 3> fuel_names{"oil", "natural gas", "coal"};

// The first column of field `i` as the layout places it.
int column_of(const modelio::record_layout& layout, std::size_t i) {
  // Columns count from 1, so the widths of the fields before `i` are added to 1. In a factor table
  // with a 22-column label and a 7-column consumption field, field 2 starts at 1 + 22 + 7 = 30.
  int column = 1;
  for (std::size_t f = 0; f < i; ++f) column += layout.fields[f].width;
  return column;
}

// Both +0 and -0 count as zero, and NaN does not.
bool is_zero(float v) noexcept { return std::fpclassify(v) == FP_ZERO; }

// A table that has just read without a fault, read again by its program's
// own reader; a failure now means the file changed while it was checked.
template <class Read>
auto read_again(const location& at, std::vector<finding>& found, Read read)
    -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const modelio::model_error& e) {
    // Running out of resources says nothing about the file, so this error goes on to the caller
    // instead of becoming a finding.
    if (modelio::ran_out_of_resources(e.error_number())) throw;
    add_finding(found, kinds::changed_while_checked, at, std::string("changed while it was checked: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace

// The first pass only looks for faults, and the floats it reads are thrown away. The values judged
// afterwards come from accounting::read_overall_parameters, through c.midstream.
void check_midstream_parameters(check_state& c) {
  if (!c.checks_for(program_scope::ghgtally)) return;
  const modelio::record_layout& layout = modelio::layout_of<modelio::overall_format>();
  const location at{std::string(modelio::overall_parameters_path), 1, 1};
  std::vector<finding> found;
  input_file file(modelio::overall_parameters_path, "midstream parameter file", at, found, c.out);
  bool clean = file.is_open();
  const record_need need{3, "ghgtally reads 3, oil, natural gas and coal"};
  for (std::size_t r = 0; r < fuel_names.size() && file.is_open(); ++r) {
    const auto& name_views = modelio::midstream_record_of(modelio::fuels[r]).names();
    std::array<float, 5> v{};
    const std::array<modelio::item_target, 5> items{modelio::item(v[0]), modelio::item(v[1]),
                                                    modelio::item(v[2]), modelio::item(v[3]),
                                                    modelio::item(v[4])};
    const auto outcome = file.read(layout, items, name_views, need, found, fuel_names[r]);
    if (outcome != read_outcome::read) clean = false;
    // A missing record means the file has ended, so one finding is enough and the loop stops. A
    // record with a bad field only clears `clean`, and the records after it are still read and
    // reported.
    if (outcome == read_outcome::missing) break;
  }
  merge_by_line(found, file.survey_findings());
  file.close();
  if (clean) c.midstream = read_again(at, found, [] { return accounting::read_overall_parameters(); });
  if (c.midstream) {
    const std::array<int, 4> columns{column_of(layout, 0), column_of(layout, 1), column_of(layout, 2),
                                     column_of(layout, 3)};
    const std::vector<finding> intensities = check_midstream_intensities(*c.midstream, at.file, columns);
    // The intensities were checked for the whole table at once. Handing them out by line here
    // keeps the findings of one record together: zero output, then excluded share, then
    // intensities.
    for (std::size_t r = 0; r < fuel_names.size(); ++r) {
      const accounting::overall_record& rec = (*c.midstream)[r];
      const long line = static_cast<long>(r) + 1;
      if (is_zero(rec.national_output)) {
        add_finding(found, kinds::zero_output, location{at.file, line, column_of(layout, 3)},
                    "national output of " + std::string(fuel_names[r]) +
                        " is 0: its midstream intensities become infinite or NaN");
      }
      // The range is tested in negated form so that NaN, which fails both comparisons, is reported
      // too. The limits 0 and 1 themselves pass.
      if (!(rec.excluded_share >= 0.0f && rec.excluded_share <= 1.0f)) {
        add_finding(found, kinds::share_out_of_range, location{at.file, line, column_of(layout, 4)},
                    "excluded share of " + std::string(fuel_names[r]) + " is " +
                        shortest(rec.excluded_share) + ", expected 0 to 1");
      }
      for (const finding& f : intensities)
        if (f.where.line == line) found.push_back(f);
    }
  }
  c.add(found, program_scope::ghgtally);
}

void check_substitution_rates(check_state& c) {
  if (!c.checks_for(program_scope::fuelswap)) return;
  const modelio::record_layout& header_layout = modelio::layout_of<modelio::rates_header_format>();
  const modelio::record_layout& line_layout = modelio::layout_of<modelio::rates_line_format>();
  const auto& header_field = modelio::rates_header_record.names();
  const auto& fields = modelio::rates_line_record.names();
  const location at{std::string(modelio::substitution_rates_path), 1, 1};
  std::vector<finding> found;
  input_file file(modelio::substitution_rates_path, "substitution rate table", at, found, c.out);
  if (!file.is_open()) c.fuelswap_stops_at(at);
  bool clean = file.is_open();
  const record_need need{6, "fuelswap reads 6, a header and 5 data lines"};
  // The percentages as read, data line by data line.
  std::array<std::array<float, 3>, 5> percent{};
  // Header and data lines both go through this call, so that an outcome other than a full read
  // clears `clean` in one place.
  const auto read_one = [&](const modelio::record_layout& layout, std::span<const modelio::item_target> items,
                            std::span<const std::string_view> names, const std::string& record_name) {
    const read_outcome outcome = read_stopping(c, file, layout, items, names, need, found, record_name);
    if (outcome != read_outcome::read) clean = false;
    return outcome;
  };
  if (file.is_open()) {
    modelio::text49 header;
    const std::array<modelio::item_target, 1> header_items{modelio::item(header)};
    // If even the header is missing, the file has ended and asking for data lines would only
    // repeat the finding. A header that is present but faulty still lets the data lines be
    // checked.
    if (read_one(header_layout, header_items, header_field, "header") != read_outcome::missing) {
      for (std::size_t r = 0; r < percent.size(); ++r) {
        modelio::text13 label;
        auto& p = percent[r];
        const std::array<modelio::item_target, 4> items{modelio::item(label), modelio::item(p[0]),
                                                        modelio::item(p[1]), modelio::item(p[2])};
        const std::string record_name = "data line " + std::to_string(r + 1);
        if (read_one(line_layout, items, fields, record_name) == read_outcome::missing) break;
      }
    }
  }
  merge_by_line(found, file.survey_findings());
  file.close();
  if (clean) {
    c.rates = read_again(at, found, [] { return fuelswap::read_substitution_rates(); });
    if (!c.rates) c.fuelswap_stops_at(at);
  }
  if (c.rates) {
    // Each produced fuel's energy is shared out over the five data lines:
    // its percentages, in file order, should make 100 (to half a unit of
    // the last of the two decimals the field holds).
    for (std::size_t f = 0; f < 3; ++f) {
      float sum = 0.0f;
      for (const auto& line : percent) sum = sum + line[f];
      // NaN is caught as well, because the comparison is negated. Oil percentages of 90, 5, 0, 5
      // and 0 make 100 and pass; with 10 in the fourth line they make 105 and are reported.
      if (!(std::fabs(sum - 100.0f) <= 0.005f)) {
        add_finding(found, kinds::rates_not_100, location{at.file, 2, column_of(line_layout, f + 1)},
                    "the " + std::string(fuel_names[f]) + " percentages of data lines 1 to 5 sum to " +
                        shortest(sum) + ", not 100");
      }
    }
  }
  c.add(found, program_scope::fuelswap);
}

// Each fuel is handled on its own, with its own findings, so a fault in one table does not keep
// the others from being checked. How many rows to read comes from the counts already held in the
// state.
void check_factor_tables(check_state& c) {
  if (!c.checks_for(program_scope::ghgtally)) return;
  constexpr const auto& fuels = modelio::fuels;
  const std::array<const std::optional<std::int16_t>*, 3> rows_of{&c.numoils, &c.numngas, &c.numcoal};
  for (std::size_t t = 0; t < fuels.size(); ++t) {
    const modelio::factor_table_file source = modelio::factor_table_of(fuels[t]);
    // The layout is built inside the loop because each table brings its own format text.
    const modelio::record_layout layout = modelio::layout(source.format.text());
    const location at{std::string(source.path), 1, 1};
    std::vector<finding> found;
    input_file file(source.path, std::string(fuel_names[t]) + " factor table", at, found, c.out);
    const std::optional<std::int16_t>& rows = *rows_of[t];
    // Without a row count the table cannot be read to its end, so it is not read again either.
    bool clean = file.is_open() && rows.has_value();
    if (file.is_open() && rows) {
      // The counts stand one to a line in fuel order, so table `t` has its count on line t + 1.
      const location count_at{std::string(modelio::fuel_parameters_path), static_cast<long>(t) + 1, 1};
      const record_need need{*rows, place(count_at) + " gives " + counted(*rows, "row") + " for the " +
                                        std::string(fuel_names[t]) + " factor table"};
      for (std::int16_t r = 0; r < *rows; ++r) {
        modelio::text22 label;
        std::array<float, 4> v{};
        const std::array<modelio::item_target, 5> items{modelio::item(label), modelio::item(v[0]),
                                                        modelio::item(v[1]), modelio::item(v[2]),
                                                        modelio::item(v[3])};
        const auto outcome = file.read(layout, items, source.fields.names(), need, found);
        if (outcome != read_outcome::read) clean = false;
        // v[0] is the consumption, so the factor of `gas` is v[gas + 1]. The label takes one more
        // field, which puts that factor in layout field gas + 2. Records that did not read fully
        // are left out, as their values mean nothing.
        for (std::size_t gas = 0; gas < 3 && outcome == read_outcome::read; ++gas) {
          const location where{at.file, file.line(), column_of(layout, gas + 2)};
          if (auto f = check_factor(t, gas, v[gas + 1], where)) found.push_back(std::move(*f));
        }
        if (outcome == read_outcome::missing) break;
      }
      merge_by_line(found, file.survey_findings());
      // ghgtally reads as many rows as the count gives and no more.
      const input_file::rest rest = file.read_rest();
      // The proposed count adds the unread lines to the present one: 1 row read and 1 line left
      // over give 2. A negative count gets no such advice.
      if (rest.lines > 0 && *rows >= 0) {
        add_finding(found, kinds::longer_than_count, location{at.file, rest.first_line, 1},
                    "the table goes on past its " + counted(*rows, "row") + " (" + place(count_at) + " gives " +
                        std::to_string(*rows) + "): ghgtally ignores " + counted(rest.lines, "more line") +
                        " from here on; make the count " + std::to_string(*rows + rest.lines) +
                        ", or remove the lines");
      }
    }
    file.close();
    if (clean) {
      c.tables[t] = read_again(at, found, [&] {
        return accounting::read_factor_table(fuels[t], *rows);
      });
    }
    // A table without rows also sums to 0 but has no share to spoil, so it is left out.
    if (c.tables[t] && c.tables[t]->rows() > 0 && is_zero(c.tables[t]->column_total)) {
      add_finding(found, kinds::zero_consumption, location{at.file, 1, column_of(layout, 1)},
                  "the consumption column of the " + std::string(fuel_names[t]) +
                      " factor table sums to 0 over " +
                      counted(static_cast<long>(c.tables[t]->rows()), "row") +
                      ": every share becomes NaN or infinite");
    }
    c.add(found, program_scope::ghgtally);
  }
}

}  // namespace ghgcheck::detail
